#include "app/App.h"
#include "common/Common.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>

int main(int argc, char *argv[])
{
    Common::KeepLargeBuffersInHeap();
    Common::ResetGlobals();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("roru"));
    // The palette's close quits, whatever other windows are open; windows
    // closing on their own never do.
    QApplication::setQuitOnLastWindowClosed(false);

    App *app = App::Get();
    QObject::connect(
        app, &App::QuitRequested, &application, &QCoreApplication::quit, Qt::QueuedConnection);

    // Files named on the command line (as a file manager passes them) are
    // opened as the system's open-document requests, once the run has begun.
    const QStringList documents = application.arguments().mid(1);
    QTimer::singleShot(0, app, [app, documents] { app->Launch(documents); });

    const int status = QApplication::exec();
    App::Release();
    return status;
}
