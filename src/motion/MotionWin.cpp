/*
 * Builds the motion window and keeps it as the single open instance, reached through Get and
 * IfOpen and shared with the pose window through hooks installed at startup. The constructor
 * creates the content area, then the controls, and only then the tab order and the handlers,
 * because each of these uses the controls made before it. Each control sits at a fixed rectangle
 * of a 750 x 420 design and is moved or stretched by its anchor whenever the content is resized. A
 * close can be refused while work is unsaved, and a close that goes ahead also closes the pose
 * window. The text area stops wrapping as soon as it holds a line too long to wrap quickly.
 */
#include "motion/MotionWin.h"

#include "common/Common.h"
#include "common/Localize.h"
#include "motion/ScriptFile.h"
#include "pose/PoseWin.h"
#include "shell/MenuBar1.h"
#include "shell/MessageText.h"
#include "shell/ScreenPlace.h"

#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A QPointer, so it turns null by itself once the window, deleted on close, is destroyed; Get then
// builds a new window.
QPointer<MotionWin> gMotionWin;

// Installed before main runs: "Write Pose" reaches the motion window even
// while it is closed, and the two windows close together.
const bool gPoseHooks = [] {
    // Get builds and shows a window with a fresh untitled script when none is open, so the written
    // pose lands in that window.
    PoseWin::SetWritePoseSink([](const QString &text) { MotionWin::Get()->DoReadPose(text); });
    // The first function decides whether the pose window may close: it may when no motion window
    // is open or when that window agrees. The second function then closes the motion window.
    PoseWin::SetClosePartner({[] {
                                  MotionWin *motion = MotionWin::IfOpen();
                                  return !motion || motion->MayClose();
                              },
        [] {
            if (MotionWin *motion = MotionWin::IfOpen())
                motion->close();
        }});
    return true;
}();

constexpr int kButtonPixels = 11;
constexpr int kFileLabelPixels = 10;

// Bit flags that are combined with "|": for example, kGrow | kBottom is 6 and stretches a control
// both ways, while kLeftTop (0) keeps both its position and its size.
enum Anchor { kLeftTop = 0, kRight = 1, kBottom = 2, kGrow = 4 };

// Where each control stands in the 750 x 420 content and which edges it keeps
// its distance to: kRight follows the right edge, kBottom grows with the
// height, kGrow also grows with the width.
struct Place
{
    const char *name;
    QRect rect;
    int anchor;
};

// The names must match the object names set in CreateControls0, since PlaceControls looks each
// control up by name. Example: with content of 850 x 520, dx and dy are both 100, so mEF grows
// from 595 x 340 to 695 x 440.
constexpr std::array<Place, 16> kPlaces = {{
    {"TorquePB(1)", {222, 5, 40, 20}, kLeftTop},
    {"TorquePB(0)", {222, 32, 40, 20}, kLeftTop},
    {"PosePB", {278, 17, 100, 20}, kLeftTop},
    {"mEF", {155, 60, 595, 340}, kGrow | kBottom},
    {"StartPB", {650, 5, 80, 20}, kRight},
    {"PosePB1", {541, 17, 90, 20}, kRight},
    {"TrqLv", {155, 17, 59, 20}, kLeftTop},
    {"flb", {0, 60, 145, 340}, kBottom},
    {"TrqLv1", {5, 3, 43, 20}, kLeftTop},
    {"BevelButton2", {50, 24, 40, 22}, kLeftTop},
    {"BevelButton1", {5, 24, 40, 22}, kLeftTop},
    {"SaveBB", {95, 24, 40, 22}, kLeftTop},
    {"filenamelv", {53, 2, 100, 20}, kLeftTop},
    {"StopPB", {650, 32, 80, 20}, kRight},
    {"SoundPB", {390, 17, 70, 20}, kLeftTop},
    {"ExportLv", {278, 40, 362, 18}, kGrow},
}};

// Changes only the pixel size and the weight of the widget's font and gives the font back, so the
// font's other properties stay as they were.
void SetPixels(QWidget *widget, int pixels, bool bold = false)
{
    QFont font = widget->font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    widget->setFont(font);
}

// The object name is what kPlaces uses to find the button.
QPushButton *MakeButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    SetPixels(button, kButtonPixels);
    button->setAutoDefault(false);
    return button;
}

// A small bevel button: a plain push button that takes no focus.
QToolButton *MakeBevel(QWidget *parent, const QString &name, const QString &caption)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setFocusPolicy(Qt::NoFocus);
    SetPixels(button, kButtonPixels);
    return button;
}

// The horizontal alignment given is always combined with vertical centring.
QLabel *MakeLabel(QWidget *parent, const QString &name, const QString &text, int pixels, bool bold,
    Qt::Alignment alignment)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    SetPixels(label, pixels, bold);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

// Steps fall due on a schedule; a precise timer keeps each within a millisecond.
QTimer *MakeTimer(QObject *owner, const QString &name, int ms)
{
    auto *timer = new QTimer(owner);
    timer->setObjectName(name);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(ms);
    return timer;
}

// How often the export's progress line is brought up to date while it writes.
constexpr int kExportProgressMs = 100;

// Far beyond any script line (a pose line is some 150 characters), yet short
// enough that the text area wraps it without a noticeable wait: wrapping a
// line costs it time that grows with the square of the line's length.
constexpr qsizetype kLongestWrappedLine = 10000;

// Counts the characters since the last CR or LF, so a CR LF pair counts as one break. Example: for
// "ab\ncd" with a longest of 1, the count reaches 2 at "b" and the function returns true without
// reading further.
bool HasLineLongerThan(const QString &text, qsizetype longest)
{
    qsizetype run = 0;
    for (const QChar c : text) {
        run = (c == QLatin1Char('\n') || c == QLatin1Char('\r')) ? 0 : run + 1;
        if (run > longest)
            return true;
    }
    return false;
}

} // namespace

// A new window starts with one untitled script, because its constructor ends in Event_Open.
MotionWin *MotionWin::Get()
{
    if (!gMotionWin) {
        gMotionWin = new MotionWin;
        gMotionWin->show();
    }
    return gMotionWin;
}

MotionWin *MotionWin::IfOpen()
{
    return gMotionWin;
}

MotionWin::MotionWin()
    : QWidget(nullptr)
{
    (void)gPoseHooks;
    // Closing the window deletes it, which runs the destructor and clears gMotionWin.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("MotionWin"));
    ScreenPlace::Keep(this);
    Layout();
    CreateControls();
    SetTabOrder();
    ConnectHandlers();
    AddMenuHandlers();
    Event_Open();
}

MotionWin::~MotionWin()
{
    // A start still reading its sounds stops decoding them, an export writing
    // the card stops at its next report.
    AbandonSoundRead();
    LetGoOfExports();
}

// The controls live in mContent below the menu bar. Adding the bar's height to the window size
// leaves the content exactly 750 x 420, the design size in kPlaces.
void MotionWin::Layout()
{
    setWindowTitle(Localize::kVizodiduzeMOTION());
    // Only the title, close and minimize hints are given, so the frame shows no maximize button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    setMinimumSize(64, 64);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mContent = new QWidget(this);
    mContent->setObjectName(QStringLiteral("MotionWinContent"));
    mContent->installEventFilter(this);
    layout->addWidget(mContent);
    QMenuBar *bar = MenuBar1::Get()->InstallOn(this);
    resize(kWidth, kHeight + bar->sizeHint().height());
}

// Creation comes before placing because PlaceControls finds the controls by their names.
void MotionWin::CreateControls()
{
    CreateControls0();
    PlaceControls();
}

// Index 1 of mTorquePB is ON and index 0 is OFF, matching the value that TorquePB_Action receives.
// Save and Stop start disabled. The timers belong to the window itself, not to the content area.
void MotionWin::CreateControls0()
{
    QWidget *c = mContent;
    mTorquePB[1] = MakeButton(c, QStringLiteral("TorquePB(1)"), QStringLiteral("ON"));
    mTorquePB[0] = MakeButton(c, QStringLiteral("TorquePB(0)"), QStringLiteral("OFF"));
    mPosePB = MakeButton(c, QStringLiteral("PosePB"), Localize::kPoseRead());
    mPosePB->setToolTip(Localize::kPoseReadHelpTag());
    mEditField = new QPlainTextEdit(c);
    mEditField->setObjectName(QStringLiteral("mEF"));
    // Tab moves the focus on instead of typing a tab character, which keeps the chain set in
    // SetTabOrder working.
    mEditField->setTabChangesFocus(true);
    mEditField->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mEditField->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mStartPB = MakeButton(c, QStringLiteral("StartPB"), Localize::kExecute());
    mTimer1 = MakeTimer(this, QStringLiteral("Timer1"), MotionStepper::kStartDelayMs);
    mTimer2 = MakeTimer(this, QStringLiteral("Timer2"), MotionStepper::kFirstPeriodMs);
    mPosePB1 = MakeButton(c, QStringLiteral("PosePB1"), Localize::kPoseApply());
    mPosePB1->setToolTip(Localize::kPoseApplyHelpTag());
    mTrqLv = MakeLabel(
        c, QStringLiteral("TrqLv"), Localize::kTorqueC(), kButtonPixels, true, Qt::AlignHCenter);
    mFlb = new QListWidget(c);
    mFlb->setObjectName(QStringLiteral("flb"));
    mFlb->setSelectionMode(QAbstractItemView::SingleSelection);
    mFlb->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Drops on the list's viewport go through eventFilter to FileDropEvent.
    mFlb->viewport()->setAcceptDrops(true);
    mFlb->viewport()->installEventFilter(this);
    mTrqLv1 = MakeLabel(
        c, QStringLiteral("TrqLv1"), Localize::kFileC(), kFileLabelPixels, true, Qt::AlignLeft);
    mBevelButton2 = MakeBevel(c, QStringLiteral("BevelButton2"), Localize::kOpen());
    mBevelButton1 = MakeBevel(c, QStringLiteral("BevelButton1"), Localize::kNew());
    mSaveBB = MakeBevel(c, QStringLiteral("SaveBB"), Localize::kSave());
    mSaveBB->setEnabled(false);
    mFilenamelv = MakeLabel(c, QStringLiteral("filenamelv"), Localize::kUntitled(),
        kFileLabelPixels, false, Qt::AlignLeft);
    mStopPB = MakeButton(c, QStringLiteral("StopPB"), Localize::kStop());
    mStopPB->setEnabled(false);
    mSoundPB = MakeButton(c, QStringLiteral("SoundPB"), Localize::kSound());
    mSoundPB->setToolTip(QStringLiteral("Insert a line that plays a sound file…"));
    mExportLv
        = MakeLabel(c, QStringLiteral("ExportLv"), QString(), kButtonPixels, false, Qt::AlignLeft);
    mExportLv->hide();
    // Not single-shot: the timer repeats every 100 ms for as long as it runs.
    mExportTimer = new QTimer(this);
    mExportTimer->setObjectName(QStringLiteral("ExportTimer"));
    mExportTimer->setInterval(kExportProgressMs);
}

// dx and dy are negative when the content is smaller than the design size; stretched sizes are
// then held at 0 rather than turned negative. A name with no matching control is skipped.
void MotionWin::PlaceControls()
{
    const int dx = mContent->width() - kWidth;
    const int dy = mContent->height() - kHeight;
    for (const Place &place : kPlaces) {
        auto *widget = mContent->findChild<QWidget *>(QLatin1String(place.name));
        if (!widget)
            continue;
        QRect r = place.rect;
        if (place.anchor & kRight)
            r.translate(dx, 0);
        if (place.anchor & kGrow)
            r.setWidth(std::max(0, r.width() + dx));
        if (place.anchor & kBottom)
            r.setHeight(std::max(0, r.height() + dy));
        widget->setGeometry(r);
    }
    // A name on the export line gives way to the line's new width.
    ShowExportLine();
}

// Labels and the bevel buttons are left out of the chain; the bevel buttons take no focus in any
// case.
void MotionWin::SetTabOrder()
{
    const std::array<QWidget *, 9> order = {mTorquePB[1], mTorquePB[0], mPosePB, mEditField,
        mStartPB, mPosePB1, mFlb, mStopPB, mSoundPB};
    for (size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void MotionWin::ConnectHandlers()
{
    connect(mTorquePB[1], &QPushButton::clicked, this, [this] { TorquePB_Action(1); });
    connect(mTorquePB[0], &QPushButton::clicked, this, [this] { TorquePB_Action(0); });
    connect(mPosePB, &QPushButton::clicked, this, &MotionWin::PosePB_Action);
    connect(mStartPB, &QPushButton::clicked, this, &MotionWin::StartPB_Action);
    connect(mTimer1, &QTimer::timeout, this, &MotionWin::Timer1_Action);
    connect(mTimer2, &QTimer::timeout, this, &MotionWin::Timer2_Action);
    connect(mPosePB1, &QPushButton::clicked, this, &MotionWin::PosePB1_Action);
    connect(mFlb, &QListWidget::itemSelectionChanged, this, &MotionWin::flb_Change);
    connect(mBevelButton2, &QToolButton::clicked, this, &MotionWin::BevelButton2_Action);
    connect(mBevelButton1, &QToolButton::clicked, this, &MotionWin::BevelButton1_Action);
    connect(mSaveBB, &QToolButton::clicked, this, &MotionWin::SaveBB_Action);
    connect(mStopPB, &QPushButton::clicked, this, &MotionWin::StopPB_Action);
    connect(mSoundPB, &QPushButton::clicked, this, &MotionWin::SoundPB_Action);
    connect(mExportTimer, &QTimer::timeout, this, &MotionWin::ShowExportProgress);
    // Any edit drops the highlight set by ShowLine. It also refreshes the menu, because whether
    // Export is enabled depends on the text area being empty or not.
    connect(mEditField, &QPlainTextEdit::textChanged, this, [this] {
        mEditField->setExtraSelections({});
        MenuBar1::Get()->RefreshSoon();
    });
    // Heard before the text area lays the change out.
    connect(mEditField->document(), &QTextDocument::contentsChange, this,
        [this](int position, int, int added) { UnwrapLongLines(position, added); });
}

// Any index other than 0 or 1 gives null, and the index is cast only after it has been checked.
QPushButton *MotionWin::TorquePB(int index) const
{
    return index == 0 || index == 1 ? mTorquePB[size_t(index)] : nullptr;
}

void MotionWin::AddMenuHandlers()
{
    MenuBar1 *bar = MenuBar1::Get();
    bar->AddMenuHandler(this, QStringLiteral("FileNew"), [this] { return FileNew_Action(); });
    bar->AddMenuHandler(this, QStringLiteral("FileOpen"), [this] { return FileOpen_Action(); });
    bar->AddMenuHandler(this, QStringLiteral("FileClose"), [this] { return FileClose_Action(); });
    bar->AddMenuHandler(this, QStringLiteral("FileSave"), [this] { return FileSave_Action(); });
    bar->AddMenuHandler(
        this, QStringLiteral("FileExportAsTest"), [this] { return FileExportAsTest_Action(); });
    bar->SetEnableMenuItems(this, [this] { Event_EnableMenuItems(); });
}

// Close and New are always enabled, Save follows the Save button, and Export as Test is enabled
// only while the script area holds text.
void MotionWin::Event_EnableMenuItems()
{
    MenuBar1 *bar = MenuBar1::Get();
    bar->FileClose()->setEnabled(true);
    bar->Item(QStringLiteral("FileNew"))->setEnabled(true);
    bar->Item(QStringLiteral("FileSave"))->setEnabled(mSaveBB->isEnabled());
    bar->Item(QStringLiteral("FileExportAsTest"))->setEnabled(!mEditField->document()->isEmpty());
}

bool MotionWin::FileClose_Action()
{
    close();
    return true;
}

bool MotionWin::FileNew_Action()
{
    MakeNewData();
    return true;
}

bool MotionWin::FileOpen_Action()
{
    OpenData(QString());
    return true;
}

bool MotionWin::FileSave_Action()
{
    SaveData();
    return true;
}

bool MotionWin::FileExportAsTest_Action()
{
    MakeTempSdMotion();
    return true;
}

// The PoseWinOpen flag set here is cleared again in Event_Close.
void MotionWin::Event_Open()
{
    Common::G().PoseWinOpen = true;
    MakeNewData();
    MenuBar1::Get()->RefreshSoon();
}

// mCloseAgreed lets a close go through without asking again; when MayClose refuses, the event is
// ignored and the window stays open.
void MotionWin::closeEvent(QCloseEvent *event)
{
    if (!mCloseAgreed && !MayClose()) {
        event->ignore();
        return;
    }
    Event_Close();
    QWidget::closeEvent(event);
}

// The steps run in a fixed order: playback ends and exports are released before the pose window is
// told to close. By then IfOpen already returns null, so the pose window's partner hook does not
// call back into this window.
void MotionWin::Event_Close()
{
    // From here on the accessor builds a new window rather than hand out this
    // closing one, and the pose window's close finds no partner to close.
    if (gMotionWin == this)
        gMotionWin = nullptr;
    mClosing = true;
    EndPlayback();
    // The window goes before an abandoned export could say how it ended.
    LetGoOfExports();
    Common::G().PoseWinOpen = false;
    if (PoseWin *pose = PoseWin::IfOpen())
        pose->close();
    MenuBar1::Get()->RefreshSoon();
}

// A resize is not consumed: after the controls are placed, the content still receives it. On the
// list's viewport, only the events that FileDropEvent takes are kept from the list.
bool MotionWin::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mContent && event->type() == QEvent::Resize)
        PlaceControls();
    if (mFlb && watched == mFlb->viewport())
        return FileDropEvent(event) || QWidget::eventFilter(watched, event);
    return QWidget::eventFilter(watched, event);
}

// open() shows the box as window-modal and returns at once; the box deletes itself when it is
// closed.
void MotionWin::ShowNote(const QString &objectName, const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
    box->setObjectName(objectName);
    MessageText::Fit(box);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// A horizontal scroll bar is needed only while lines are not wrapped.
void MotionWin::SetUnwrapped(bool unwrapped)
{
    mEditField->setLineWrapMode(unwrapped ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    mEditField->setHorizontalScrollBarPolicy(
        unwrapped ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

// The wrap mode is switched only when the new script needs a different one. Example: the old
// script had a 20000-character line and the new one is short, so the area is cleared, wrapping is
// turned on, and the text is then set.
void MotionWin::ShowScript(const QString &text)
{
    const QString shown = ScriptFile::ForTextArea(text);
    const bool unwrapped = HasLineLongerThan(shown, kLongestWrappedLine);
    if ((mEditField->lineWrapMode() == QPlainTextEdit::NoWrap) != unwrapped) {
        // Changing the mode lays out the text shown now again: a long line
        // from the previous script would be wrapped, in quadratic time.
        mEditField->clear();
        SetUnwrapped(unwrapped);
    }
    mEditField->setPlainText(shown);
}

// block.length() counts the block's line break, hence the -1. Example: pasting 12000 characters
// into one line makes 12000 > 10000, so wrapping turns off. Nothing here turns wrapping back on;
// only ShowScript does that.
void MotionWin::UnwrapLongLines(int position, int added)
{
    if (mEditField->lineWrapMode() == QPlainTextEdit::NoWrap)
        return;
    const QTextDocument *document = mEditField->document();
    const QTextBlock last = document->findBlock(position + added);
    for (QTextBlock block = document->findBlock(position); block.isValid(); block = block.next()) {
        if (block.length() - 1 > kLongestWrappedLine) {
            SetUnwrapped(true);
            return;
        }
        // Only the blocks from the change's start to the block that holds its end are checked.
        if (block == last)
            return;
    }
}
