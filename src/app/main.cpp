#include "app/App.h"
#include "app/CommandLine.h"
#include "app/EndSignals.h"
#include "common/Common.h"

#include <QApplication>
#include <QByteArray>
#include <QStringList>

#include <cstdio>
#include <vector>

int main(int argc, char *argv[])
{
    // First, so that a signal while the program starts ends it in order too.
    EndSignals::Catch();
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = CommandLine::Read(arguments);
    if (line.action != CommandLine::Action::Run) {
        std::fputs(line.text.toLocal8Bit().constData(),
            line.action == CommandLine::Action::Print ? stdout : stderr);
        return line.status;
    }

    Common::KeepLargeBuffersInHeap();
    Common::ResetGlobals();
    // Qt sees its own options only: a file name after "--" is never taken
    // for one of them.
    std::vector<QByteArray> qtArguments {QByteArray(argv[0])};
    for (const QString &option : line.qtOptions)
        qtArguments.push_back(option.toLocal8Bit());
    std::vector<char *> qtArgv;
    for (QByteArray &argument : qtArguments)
        qtArgv.push_back(argument.data());
    qtArgv.push_back(nullptr);
    int qtArgc = int(qtArguments.size());
    QApplication application(qtArgc, qtArgv.data());
    QApplication::setApplicationName(QStringLiteral("roru"));
    QApplication::setApplicationVersion(CommandLine::Version());
    // The palette's close quits, whatever other windows are open; windows
    // closing on their own never do.
    QApplication::setQuitOnLastWindowClosed(false);
    return App::Run(line.documents);
}
