#include "app/App.h"
#include "app/EndSignals.h"
#include "common/Common.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char *argv[])
{
    // First, so that a signal while the program starts ends it in order too.
    EndSignals::Catch();
    Common::KeepLargeBuffersInHeap();
    Common::ResetGlobals();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("roru"));
    // The palette's close quits, whatever other windows are open; windows
    // closing on their own never do.
    QApplication::setQuitOnLastWindowClosed(false);
    return App::Run(application.arguments().mid(1));
}
