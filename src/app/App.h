#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

// The application object: starts the program's windows, enables the Window
// menu's tool entries, opens documents handed to the program and carries servo
// replies to the read-out window.
class App : public QObject
{
    Q_OBJECT
public:
    static App *Get();
    // The program's run, once the application object exists: the end signals
    // are watched, `documents` opened as Launch opens them, and once the event
    // loop ends every window is closed and every write still running off the
    // window thread has finished (an abandoned one has removed its
    // temporaries). Returns the event loop's status.
    static int Run(const QStringList &documents);
    // Closes every window and drops the application object, the shared menus
    // and the held pictures; called after the event loop, before QApplication goes.
    static void Release();

    static QString kFileQuit();

    // Event_Open, then each argument opened as the system's open-document
    // request would open it; the arguments that name no program are said in
    // one message.
    void Launch(const QStringList &documents);

    void Event_Open();
    void Event_EnableMenuItems();
    void Event_OpenDocument(const QString &path);

    bool WinMotionItem_Action();
    bool WinRecWrdItem_Action();
    bool WinPoseItem_Action();
    bool WinMemMapItem_Action();
    bool WinStartUpItem_Action();
    bool WinServoItem_Action();
    bool WinRoruCharItem_Action();
    bool WinToolItem_Action();

    // One checked servo reply, handed on to the read-out window.
    void GetReturn(int code, const QByteArray &data);

    // Closes the palette, which quits: every other window is asked to close
    // first, and one that refuses (unsaved work the user keeps) stops the quit.
    void Quit();
    // Closes every window but the palette once every window with unsaved
    // work has had its question answered; false when one is cancelled (no
    // window closes then) or a window refuses to close.
    bool CloseOtherWindows();
    // Ends the run as Quit does, but asks nothing: unsaved work is dropped,
    // any dialog that is up is closed, and the run ends even where a window
    // would not close (it is closed with the others when the loop is over).
    // What the end signals do; called again while ending, it does nothing.
    void EndWithoutQuestions();

signals:
    // The run should end; main() ends the event loop on it.
    void QuitRequested();

protected:
    // The system's own open-document request, where the platform sends one.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    App();
    void AddMenuHandlers();
    // Closes the dialogs that are up and tries again once their own event
    // loops have returned; with none up, quits.
    void EndOnceNoDialogIsUp();

    bool mEnding = false;
};
