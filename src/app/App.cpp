#include "app/App.h"

#include "app/DO4Documents.h"
#include "app/EndSignals.h"
#include "app/ToolWin.h"
#include "app/ToolWindows.h"
#include "common/Common.h"
#include "common/Localize.h"
#include "link/ServoWinNeighbours.h"
#include "shell/MenuBar1.h"
#include "shell/MessageText.h"
#include "shell/Pictures.h"
#include "shell/UnsavedWork.h"
#include "shell/WindowFront.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QMessageBox>
#include <QPointer>
#include <QThreadPool>
#include <QWidget>

namespace {
App *gApp = nullptr;
const QString kDO4FileMenuTag = QStringLiteral("DO4FileMenu");

// Why a file named at start-up cannot open as a program; "" when it can be tried.
QString LaunchProblem(const QString &path)
{
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(info.absoluteFilePath());
    if (!info.exists())
        return QStringLiteral("\"%1\" was not opened: there is no such file.").arg(shown);
    if (info.isDir() || !IsDO4Name(info.fileName()))
        return QStringLiteral("\"%1\" was not opened: it is not a DO4 program (a file whose name "
                              "ends in \".DO4\").")
            .arg(shown);
    if (!info.isReadable())
        return QStringLiteral("\"%1\" was not opened: it cannot be read.").arg(shown);
    return {};
}

} // namespace

App *App::Get()
{
    if (!gApp)
        gApp = new App;
    return gApp;
}

int App::Run(const QStringList &documents)
{
    App *app = Get();
    connect(app, &App::QuitRequested, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    EndSignals::Watch(app, [app] { app->EndWithoutQuestions(); });
    // Files named on the command line (as a file manager passes them) are
    // opened as the system's open-document requests, once the run has begun.
    QMetaObject::invokeMethod(
        app, [app, documents] { app->Launch(documents); }, Qt::QueuedConnection);
    const int status = QApplication::exec();
    Release();
    // An export abandoned as its window closed removes its temporary files on
    // the thread pool: the program ends only once they are gone, whatever
    // ended the run.
    QThreadPool::globalInstance()->waitForDone();
    return status;
}

void App::Release()
{
    QList<QPointer<QWidget>> windows;
    const QWidgetList topLevels = QApplication::topLevelWidgets();
    for (QWidget *w : topLevels) {
        if (!w->inherits("QMenu"))
            windows.append(w);
    }
    for (const QPointer<QWidget> &w : std::as_const(windows))
        delete w.data();
    MenuBar1::Release();
    Pictures::Release();
    delete gApp;
    gApp = nullptr;
    Common::ResetGlobals();
}

QString App::kFileQuit()
{
    return Localize::Lookup("App.kFileQuit", u"Quit");
}

App::App()
{
    setObjectName(QStringLiteral("App"));
    AddMenuHandlers();
    if (qApp)
        qApp->installEventFilter(this);
}

bool App::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::FileOpen) {
        Event_OpenDocument(static_cast<QFileOpenEvent *>(event)->file());
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void App::AddMenuHandlers()
{
    MenuBar1 *bar = MenuBar1::Get();
    bar->AddMenuHandler(
        nullptr, QStringLiteral("WinMotionItem"), [this] { return WinMotionItem_Action(); });
    bar->AddMenuHandler(
        nullptr, QStringLiteral("WinRecWrdItem"), [this] { return WinRecWrdItem_Action(); });
    bar->AddMenuHandler(
        nullptr, QStringLiteral("WinPoseItem"), [this] { return WinPoseItem_Action(); });
    bar->AddMenuHandler(
        nullptr, QStringLiteral("WinMemMapItem"), [this] { return WinMemMapItem_Action(); });
    bar->AddMenuHandler(
        nullptr, QStringLiteral("WinStartUpItem"), [this] { return WinStartUpItem_Action(); });
    bar->AddMenuHandler(
        nullptr, QStringLiteral("WinServoItem"), [this] { return WinServoItem_Action(); });
    bar->AddMenuHandler(
        nullptr, QStringLiteral("WinRoruCharItem"), [this] { return WinRoruCharItem_Action(); });
    bar->AddMenuHandler(
        nullptr, QStringLiteral("WinToolItem"), [this] { return WinToolItem_Action(); });
    bar->SetEnableMenuItems(nullptr, [this] { Event_EnableMenuItems(); });
    // The shell owns the menus but not the quit text or what quitting does.
    bar->Item(QStringLiteral("FileQuit"))->setText(kFileQuit());
    connect(bar, &MenuBar1::QuitChosen, this, &App::Quit);
}

void App::Launch(const QStringList &documents)
{
    Event_Open();
    // A name the user gave that opens nothing is said, unlike a request of
    // the system, which is ignored without a word.
    QStringList problems;
    for (const QString &name : documents) {
        // A relative name is taken from the folder the program was started in.
        const QString path = QFileInfo(name).absoluteFilePath();
        const QString problem = LaunchProblem(path);
        if (problem.isEmpty())
            Event_OpenDocument(path);
        else
            problems << problem;
    }
    if (problems.isEmpty())
        return;
    auto *box = new QMessageBox(
        QMessageBox::Warning, QString(), problems.join(u'\n'), QMessageBox::Ok, ToolWin::Get());
    box->setObjectName(QStringLiteral("LaunchProblems"));
    MessageText::Fit(box);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void App::Event_Open()
{
    MenuBar1::Get()->WinSepDO4Item()->setData(kDO4FileMenuTag);
    Common::InitGlobals();
    WindowFront::Show(ToolWin::Get());
    MenuBar1::Get()->Refresh();
}

void App::Event_EnableMenuItems()
{
    const Common::Globals &g = Common::G();
    MenuBar1 *bar = MenuBar1::Get();
    bar->WinToolItem()->setEnabled(true);
    bar->WinServoItem()->setEnabled(g.ServoWinOpen);
    bar->WinPoseItem()->setEnabled(g.PoseWinOpen);
    bar->WinMotionItem()->setEnabled(g.PoseWinOpen);
    bar->WinRoruCharItem()->setEnabled(g.RoruCharWinOpen);
    bar->WinStartUpItem()->setEnabled(g.StartupEditorOpen);
    bar->WinRecWrdItem()->setEnabled(g.RecWrdPlyWinOpen);
    bar->WinMemMapItem()->setEnabled(g.MemMapWinOpen);
}

void App::Event_OpenDocument(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir() || !IsDO4Name(info.fileName()))
        return;
    OpenDO4File(path);
}

bool App::WinMotionItem_Action()
{
    ToolWindows::Open(Tool::Motion);
    return true;
}

bool App::WinRecWrdItem_Action()
{
    ToolWindows::Open(Tool::RecWrdPly);
    return true;
}

bool App::WinPoseItem_Action()
{
    ToolWindows::Open(Tool::Pose);
    return true;
}

bool App::WinMemMapItem_Action()
{
    ToolWindows::Open(Tool::MemMap);
    return true;
}

bool App::WinStartUpItem_Action()
{
    ToolWindows::Open(Tool::StartupEditor);
    return true;
}

bool App::WinServoItem_Action()
{
    ToolWindows::Open(Tool::Servo);
    return true;
}

bool App::WinRoruCharItem_Action()
{
    ToolWindows::Open(Tool::RoruChar);
    return true;
}

bool App::WinToolItem_Action()
{
    WindowFront::Show(ToolWin::Get());
    return true;
}

// The servo window hands its replies on by the same route.
void App::GetReturn(int code, const QByteArray &data)
{
    ServoWinNeighbours::HandOnReply(code, data);
}

void App::Quit()
{
    ToolWin::Get()->close();
}

void App::EndWithoutQuestions()
{
    // A second signal while the run ends changes nothing: what the first
    // began is carried through.
    if (mEnding)
        return;
    mEnding = true;
    UnsavedWork::DiscardWithoutAsking();
    EndOnceNoDialogIsUp();
}

// A signal is read on the window thread, between events: a save there runs
// from start to end within one event, so the signal is read after it has
// finished or failed, never in its middle. A dialog's own event loop reads it
// too, so the dialog is closed first (each answer that closing gives is "do
// not": no save, no choice) and the windows are closed once its loop has
// returned to the code that opened it.
void App::EndOnceNoDialogIsUp()
{
    // One that stays up is left to the end of the loop, which ends its loop too.
    bool closed = false;
    while (QWidget *popup = QApplication::activePopupWidget()) {
        popup->close();
        if (QApplication::activePopupWidget() == popup)
            break;
        closed = true;
    }
    while (QWidget *modal = QApplication::activeModalWidget()) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        if (QApplication::activeModalWidget() == modal)
            break;
        closed = true;
    }
    if (closed) {
        QMetaObject::invokeMethod(this, &App::EndOnceNoDialogIsUp, Qt::QueuedConnection);
        return;
    }
    Quit();
    // A window that still refused to close is closed with the rest once the
    // event loop is over.
    emit QuitRequested();
}

bool App::CloseOtherWindows()
{
    QList<QPointer<QWidget>> windows;
    const QWidgetList topLevels = QApplication::topLevelWidgets();
    for (QWidget *w : topLevels) {
        if (w->isVisible() && w != ToolWin::Get() && !w->inherits("QMenu"))
            windows.append(w);
    }
    // Every question comes before any window closes, so a Cancel at the last
    // one still finds every window as it was; the windows that agreed take
    // their agreement back and ask again at their next close.
    const auto keepAll = [&windows] {
        for (const QPointer<QWidget> &w : std::as_const(windows)) {
            if (UnsavedWork *work = UnsavedWork::Of(w))
                work->CancelClose();
        }
    };
    for (const QPointer<QWidget> &w : std::as_const(windows)) {
        UnsavedWork *work = UnsavedWork::Of(w);
        if (work && !work->MayClose()) {
            keepAll();
            return false;
        }
    }
    for (const QPointer<QWidget> &w : std::as_const(windows)) {
        if (w && w->isVisible() && !w->close()) {
            keepAll();
            return false;
        }
    }
    return true;
}
