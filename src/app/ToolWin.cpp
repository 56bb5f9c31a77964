/*
 * Builds the tool palette: one window of fixed size whose ten buttons are placed by hand at pixel
 * offsets. Each button opens a tool window through ToolWindows, opens or creates a DO4 document,
 * or closes the palette. Get keeps a single palette. Closing it first has App close the other
 * windows, then emits App's QuitRequested, which ends the run. The open button also takes a DO4
 * file dragged onto it.
 */
#include "app/ToolWin.h"

#include "app/App.h"
#include "app/DO4Documents.h"
#include "app/ToolWindows.h"
#include "common/Localize.h"
#include "shell/MenuBar1.h"
#include "shell/ScreenPlace.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLayout>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

namespace {
// Left 5 plus width 150 stays inside the 160-pixel-wide content.
constexpr int kButtonLeft = 5;
constexpr int kButtonWidth = 150;
constexpr int kButtonHeight = 22;

// The first dragged item as a local file path; empty for anything else.
QString FirstLocalFile(const QMimeData *mime)
{
    // Only the first URL of a drag counts; the others are ignored.
    if (!mime || !mime->hasUrls() || mime->urls().isEmpty())
        return QString();
    const QUrl first = mime->urls().first();
    return first.isLocalFile() ? first.toLocalFile() : QString();
}
} // namespace

DropButton::DropButton(QWidget *parent)
    : QPushButton(parent)
{
    // Without this the button gets no drag events at all.
    setAcceptDrops(true);
}

void DropButton::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag is refused unless it carries a local file. The DO4 name is only checked after the
    // drop, so any local file may be dropped here but is then ignored.
    if (!FirstLocalFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void DropButton::dropEvent(QDropEvent *event)
{
    const QString path = FirstLocalFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    emit FileDropped(path);
}

ToolWin *ToolWin::Get()
{
    // QPointer turns null if the palette is destroyed, so a later Get builds a new one instead of
    // returning a dangling pointer.
    static QPointer<ToolWin> palette;
    if (!palette)
        palette = new ToolWin;
    return palette;
}

// The hints ask for a title bar with only a minimize button.
ToolWin::ToolWin()
    : QMainWindow(nullptr,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("ToolWin"));
    ScreenPlace::Keep(this);
    Layout();
    CreateControls();
}

void ToolWin::Layout()
{
    setWindowTitle(Localize::kTool());
    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("Content"));
    content->setFixedSize(kContentWidth, kContentHeight);
    setCentralWidget(content);
    MenuBar1::Get()->InstallOn(this);
    // The window takes the fixed size of its content (160 by 332 plus the menu bar), so the user
    // cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// Returns the same button so that one line can create, set up and store it. For the DropButton the
// result is dropped, because the field has the derived type.
QPushButton *ToolWin::MakeButton(
    QPushButton *button, const char *name, const QString &caption, int top)
{
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setGeometry(kButtonLeft, top, kButtonWidth, kButtonHeight);
    // The buttons never take keyboard focus and never become the default button, so Enter clicks
    // none of them.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    return button;
}

void ToolWin::CreateControls()
{
    QWidget *c = centralWidget();
    // The tops are not in creation order. From the top down: 5 servo, 32 pose, 74 new, 99 open,
    // 135 search (hidden), 176 character, 201 start-up, 239 voice, 264 memory map and 303 quit,
    // whose bottom edge is 325 of the 332.
    mBevelButton1 = MakeButton(new QPushButton(c), "BevelButton1", Localize::kServoTester(), 5);
    mBevelButton2 = MakeButton(new QPushButton(c), "BevelButton2", Localize::kPoseAndMotion(), 32);
    mBevelButton3 = MakeButton(new QPushButton(c), "BevelButton3", Localize::kQuit(), 303);
    mBevelButton4
        = MakeButton(new QPushButton(c), "BevelButton4", Localize::kStartUpSetting(), 201);
    mBevelButton5 = new DropButton(c);
    MakeButton(mBevelButton5, "BevelButton5", Localize::kOpenDO4File(), 99);
    mBevelButton6 = MakeButton(new QPushButton(c), "BevelButton6", Localize::kRoruChar(), 176);
    mBevelButton7 = MakeButton(new QPushButton(c), "BevelButton7", Localize::kMemoryMap(), 264);
    mBevelButton8 = MakeButton(new QPushButton(c), "BevelButton8", Localize::kVoicePlayer(), 239);
    mBevelButton9 = MakeButton(new QPushButton(c), "BevelButton9", QStringLiteral("検索"), 135);
    mBevelButton9->setVisible(false);
    mBevelButton10 = MakeButton(new QPushButton(c), "BevelButton10", Localize::kNewDO4File(), 74);

    connect(mBevelButton1, &QPushButton::clicked, this, &ToolWin::BevelButton1_Action);
    connect(mBevelButton2, &QPushButton::clicked, this, &ToolWin::BevelButton2_Action);
    connect(mBevelButton3, &QPushButton::clicked, this, &ToolWin::BevelButton3_Action);
    connect(mBevelButton4, &QPushButton::clicked, this, &ToolWin::BevelButton4_Action);
    connect(mBevelButton5, &QPushButton::clicked, this, &ToolWin::BevelButton5_Action);
    connect(mBevelButton5, &DropButton::FileDropped, this, &ToolWin::BevelButton5_DropObject);
    connect(mBevelButton6, &QPushButton::clicked, this, &ToolWin::BevelButton6_Action);
    connect(mBevelButton7, &QPushButton::clicked, this, &ToolWin::BevelButton7_Action);
    connect(mBevelButton8, &QPushButton::clicked, this, &ToolWin::BevelButton8_Action);
    connect(mBevelButton9, &QPushButton::clicked, this, &ToolWin::BevelButton9_Action);
    connect(mBevelButton10, &QPushButton::clicked, this, &ToolWin::BevelButton10_Action);

    // A tool whose window the program does not have yet keeps its button
    // disabled; ToolWindows.cpp is where a window makes itself available.
    mBevelButton1->setEnabled(ToolWindows::Available(Tool::Servo));
    // One button serves both windows, so it is enabled when either one exists.
    mBevelButton2->setEnabled(
        ToolWindows::Available(Tool::Pose) || ToolWindows::Available(Tool::Motion));
    mBevelButton4->setEnabled(ToolWindows::Available(Tool::StartupEditor));
    mBevelButton6->setEnabled(ToolWindows::Available(Tool::RoruChar));
    mBevelButton7->setEnabled(ToolWindows::Available(Tool::MemMap));
    mBevelButton8->setEnabled(ToolWindows::Available(Tool::RecWrdPly));
    mBevelButton9->setEnabled(ToolWindows::Available(Tool::DebugFind));
}

void ToolWin::BevelButton1_Action()
{
    ToolWindows::Open(Tool::Servo);
}

void ToolWin::BevelButton2_Action()
{
    // Motion is shown first and Pose last, so Pose ends up in front.
    ToolWindows::Open(Tool::Motion);
    ToolWindows::Open(Tool::Pose);
}

void ToolWin::BevelButton3_Action()
{
    // Goes through closeEvent, the same path as closing the window any other way.
    close();
}

void ToolWin::BevelButton4_Action()
{
    ToolWindows::Open(Tool::StartupEditor);
}

void ToolWin::BevelButton5_Action()
{
    // The empty path makes OpenDO4File ask the user for a file.
    OpenDO4File();
}

void ToolWin::BevelButton5_DropObject(const QString &path)
{
    const QFileInfo info(path);
    // A dropped folder, or a file not ending in .DO4 in any letter case, is ignored without a
    // message.
    if (info.isDir() || !IsDO4Name(info.fileName()))
        return;
    OpenDO4File(path);
}

void ToolWin::BevelButton6_Action()
{
    ToolWindows::Open(Tool::RoruChar);
}

void ToolWin::BevelButton7_Action()
{
    ToolWindows::Open(Tool::MemMap);
}

void ToolWin::BevelButton8_Action()
{
    ToolWindows::Open(Tool::RecWrdPly);
}

void ToolWin::BevelButton9_Action()
{
    ToolWindows::Open(Tool::DebugFind);
}

void ToolWin::BevelButton10_Action()
{
    NewDO4File();
}

void ToolWin::closeEvent(QCloseEvent *event)
{
    // Unsaved work elsewhere gets its question first; a "Cancel" keeps the run going.
    if (!App::Get()->CloseOtherWindows()) {
        // The palette stays open and the run goes on.
        event->ignore();
        return;
    }
    event->accept();
    // Quitting only follows an accepted close. Because main turns off quit-on-last-window, the
    // palette closing alone would not end the loop.
    Event_Close();
}

void ToolWin::Event_Close()
{
    // The palette emits the application object's signal itself, and main ends the event loop on
    // it.
    emit App::Get()->QuitRequested();
}
