/*
 * Implements the single servo tester window. Get creates it on demand, and gOpenWindow tracks it
 * until close or deletion. The constructor starts the tick clock and creates the serial link and
 * the LineArbiter that shares it. It then paints the board picture and builds four groups: the
 * visible board controls, a hidden panel of one-shot servo commands, three hidden controls outside
 * the board, and the single-shot sequence timers. The menu bar is installed next, its height known
 * only after, so the content is placed and the window fixed after it. Every control and timer
 * signal is then wired to a handler, and the controls get their start state. Closing clears the
 * open flag, stops sequences and timers, releases the line and closes the port.
 */
#include "link/ServoWin.h"

#include "common/Common.h"
#include "common/Localize.h"
#include "link/PictureButton.h"
#include "link/ServoLink.h"
#include "link/ServoPacket.h"
#include "link/ServoWinNeighbours.h"
#include "link/ledcv.h"
#include "shell/ScreenPlace.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>

namespace {

// A QPointer becomes null by itself when the window is deleted; closeEvent and the destructor also
// clear it, so Get opens a new window after any close.
QPointer<ServoWin> gOpenWindow;

// X positions of the nine unit LEDs, leda1 to leda9, at index i-1. The tens LEDs use the first and
// a nearby x of this row.
constexpr std::array<int, 9> kUnitLeft = {51, 92, 133, 173, 213, 253, 294, 334, 375};
constexpr int kUnitTop = 364;
constexpr int kTensTop = 284;
constexpr int kCheckIdLeft = 224;

// Sizes text in pixels to match the fixed pixel layout of the board picture. Bold defaults to
// false, so every call also sets the weight.
void SetTextSize(QWidget *widget, int pixels, bool bold = false)
{
    QFont font = widget->font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    widget->setFont(font);
}

// Every widget made here starts with 11 px text. Callers that want another size call SetTextSize
// again afterwards, as the title labels do.
template <typename T>
T *Make(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    auto *widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(left, top, width, height);
    SetTextSize(widget, 11);
    return widget;
}

// The colour goes into the WindowText role only. The label keeps no background of its own, so the
// board picture shows through behind the text.
QLabel *BoardLabel(
    QWidget *parent, const char *name, const QString &text, QRect place, QColor colour)
{
    auto *label = Make<QLabel>(parent, name, place.x(), place.y(), place.width(), place.height());
    label->setText(text);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// Unlike board labels, a panel label fills its own background with the palette's window colour.
QLabel *PanelLabel(QWidget *parent, const char *name, const QString &text, QRect place)
{
    auto *label = Make<QLabel>(parent, name, place.x(), place.y(), place.width(), place.height());
    label->setText(text);
    label->setAutoFillBackground(true);
    return label;
}

QPushButton *PanelButton(QWidget *parent, const char *name, const QString &text, QRect place)
{
    auto *button
        = Make<QPushButton>(parent, name, place.x(), place.y(), place.width(), place.height());
    button->setText(text);
    // The panel is never on screen: nothing in it may be reached by the keyboard.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Passing -1 leaves no row current; the port and ID-to lists start empty and are filled later.
QComboBox *Popup(
    QWidget *parent, const char *name, QRect place, const QStringList &rows, int selected)
{
    auto *popup
        = Make<QComboBox>(parent, name, place.x(), place.y(), place.width(), place.height());
    popup->addItems(rows);
    popup->setCurrentIndex(selected);
    return popup;
}

// Both ends are included: Numbers(1, 3) gives "1", "2", "3".
QStringList Numbers(int from, int to)
{
    QStringList rows;
    for (int n = from; n <= to; ++n)
        rows.append(QString::number(n));
    return rows;
}

// Three groups of ten, for ± then + then -, with a single "-" row between groups, which makes 32
// rows. Row 2 is "±30", the board's start choice. A separator row reads "-", the same text as the
// minus sign.
QStringList AngleRows()
{
    static const QList<int> angles = {10, 20, 30, 40, 50, 60, 90, 100, 120, 150};
    QStringList rows;
    for (const QString &sign :
        {QStringLiteral("\u00B1"), QStringLiteral("+"), QStringLiteral("-")}) {
        if (!rows.isEmpty())
            rows.append(QStringLiteral("-"));
        for (int angle : angles)
            rows.append(sign + QString::number(angle));
    }
    return rows;
}

} // namespace

// Only creates and shows the window when none is open. An open window is returned as it is,
// without being raised or shown again.
ServoWin *ServoWin::Get()
{
    if (!gOpenWindow) {
        gOpenWindow = new ServoWin();
        gOpenWindow->show();
    }
    return gOpenWindow;
}

// Never creates a window; null when none is open or the last one has started closing.
ServoWin *ServoWin::IfOpen()
{
    return gOpenWindow;
}

// The construction steps follow a fixed order. The clock starts first so Ticks is valid from the
// start. mContent must exist before PaintBoard and the builders, which parent everything to it.
// The content geometry and fixed size wait for the menu bar's height. Handlers are connected
// before OpenControls, so any signal raised while setting the start state reaches its handler.
ServoWin::ServoWin()
    : QWidget(nullptr,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
            | Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("ServoWin"));
    ScreenPlace::Keep(this);
    // Closing deletes the window, which nulls gOpenWindow and deletes the link and arbiter, which
    // are children of the window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Localize::kServoTester());
    mClock.start();
    mMySerial = new ServoLink(this);
    mLine = new LineArbiter(mMySerial, this);
    resize(kContentWidth, kContentHeight);
    mContent = new QWidget(this);
    mContent->setObjectName(QStringLiteral("Content"));
    PaintBoard();
    BuildControls();
    const int barHeight = ServoWinNeighbours::InstallMenuBar(this);
    mContent->setGeometry(0, barHeight, kContentWidth, kContentHeight);
    setFixedSize(kContentWidth, kContentHeight + barHeight);
    ConnectHandlers();
    OpenControls();
    Event_Open();
}

ServoWin::~ServoWin()
{
    // Only clears the pointer if it still names this window; closeEvent may already have cleared
    // it, or a newer window may hold it.
    if (gOpenWindow == this)
        gOpenWindow = nullptr;
}

void ServoWin::BuildControls()
{
    // ConnectHandlers and OpenControls rely on every control and timer made here existing.
    BuildBoard();
    BuildPanel();
    BuildOutside();
    BuildTimers();
}

void ServoWin::BuildBoard()
{
    QWidget *board = mContent;
    const QColor yellow(0xFD, 0xFF, 0xDE);
    const QColor green(0xD6, 0xFF, 0xE0);
    // Everything on the board is parented to mContent, so its positions are below the menu bar.
    mStaticText1
        = BoardLabel(board, "StaticText1", Localize::kPortC(), QRect(58, 47, 79, 20), yellow);
    SetTextSize(mStaticText1, 14, true);
    mPortPM = Popup(board, "PortPM", QRect(144, 47, 180, 20), {}, -1);
    mConnectBtn = Make<QPushButton>(board, "ConnectBtn", 331, 48, 80, 20);
    mConnectBtn->setText(Localize::kConnect());
    mPushButton11 = Make<QPushButton>(board, "PushButton11", 418, 48, 60, 20);
    mPushButton11->setText(Localize::kScan());
    mStaticText112
        = BoardLabel(board, "StaticText112", Localize::kCnctExpl(), QRect(96, 69, 293, 179), green);
    mStaticText112->setWordWrap(true);
    mStaticText112->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Check ID and its note sit in the middle of the free plate between the
    // tens LED window (to x 197) and the Up key's socket (from x 433).
    mPushButton12 = Make<QPushButton>(board, "PushButton12", kCheckIdLeft, 264, 80, 20);
    mPushButton12->setText(Localize::kCheckID());
    mStaticText1122 = BoardLabel(board, "StaticText1122", Localize::kIDcanbeknow(),
        QRect(kCheckIdLeft, 288, 182, 27), green);
    mStaticText1122->setWordWrap(true);
    // The object name set in Make is replaced with the numbered one, so each unit LED ends up as
    // leda1 to leda9.
    for (int i = 1; i <= 9; ++i) {
        mLeda[i] = Make<ledcv>(board, "leda", kUnitLeft[i - 1], kUnitTop, 10, 15);
        mLeda[i]->setObjectName(QStringLiteral("leda%1").arg(i));
    }
    mLedb[1] = Make<ledcv>(board, "ledb1", 51, kTensTop, 10, 15);
    mLedb[2] = Make<ledcv>(board, "ledb2", 132, kTensTop, 10, 15);
    // Index 0 of both LED arrays is a real widget, placed off the board and hidden. Loops over
    // whole arrays, as in OpenControls, therefore never meet a null element.
    mLeda[0] = Make<ledcv>(board, "leda0", -24, kUnitTop, 10, 15);
    mLedb[0] = Make<ledcv>(board, "ledb0", -24, kTensTop, 10, 15);
    mLeda[0]->hide();
    mLedb[0]->hide();
    mUpDwBtn[0] = Make<PictureButton>(board, "UpDwBtn0", 437, 265, 33, 45);
    mUpDwBtn[1] = Make<PictureButton>(board, "UpDwBtn1", 437, 348, 33, 45);
    mTestBtn = Make<PictureButton>(board, "testBtn", 231, 428, 33, 45);
    // Starts on row 2, "±30".
    mAngPM = Popup(board, "AngPM", QRect(294, 431, 80, 20), AngleRows(), 2);
    mAllMoveCB = Make<QCheckBox>(board, "AllMoveCB", 294, 462, 22, 20);
    mStaticText11221 = BoardLabel(
        board, "StaticText11221", Localize::kAllServos(), QRect(320, 467, 160, 20), green);
    mStaticText1121
        = BoardLabel(board, "StaticText1121", QString(), QRect(26, 462, 183, 17), green);
    // The label has no text yet and acts as a link: its mouse events go to this window's event
    // filter. ShowRobotPage runs last, after every board control exists.
    mStaticText1121->setCursor(Qt::PointingHandCursor);
    mStaticText1121->installEventFilter(this);
    ShowRobotPage();
}

void ServoWin::BuildPanel()
{
    // Beyond the board's right edge, so never on screen: hidden outright, it
    // keeps its state and its signals but cannot be reached by the keyboard.
    mPagePanel1 = Make<QStackedWidget>(mContent, "PagePanel1", 519, 78, 500, 403);
    // Two pages, the second empty, with page 0 current. All panel controls live on page 0.
    auto *page = new QWidget(mPagePanel1);
    page->setObjectName(QStringLiteral("PagePanel1Page0"));
    mPagePanel1->addWidget(page);
    auto *emptyPage = new QWidget(mPagePanel1);
    emptyPage->setObjectName(QStringLiteral("PagePanel1Page1"));
    mPagePanel1->addWidget(emptyPage);
    mPagePanel1->setCurrentIndex(0);
    mPagePanel1->setEnabled(false);
    mPagePanel1->hide();
    // Places below are in board coordinates; the page starts at 519, 78.
    auto at = [](int left, int top, int width, int height) {
        return QRect(left - 519, top - 78, width, height);
    };
    const QString steps
        = QStringLiteral("Step for change setting...\n1: Change\n2: Write to ROM\n3: Restart");
    mStaticText111 = PanelLabel(page, "StaticText111", "Servo ID:  ", at(519, 93, 70, 20));
    mServoIdCB = Popup(page, "ServoIdCB", at(591, 89, 100, 20), Numbers(1, Common::kServoCount), 0);
    // Editable with no completer and no insertion: typed text stays in the edit field, reaches
    // ServoIdCB_TextChanged, and never becomes a new row.
    mServoIdCB->setEditable(true);
    mServoIdCB->setCompleter(nullptr);
    mServoIdCB->setInsertPolicy(QComboBox::NoInsert);
    mServoIdCB->setFocusPolicy(Qt::NoFocus);
    mStaticText1111 = PanelLabel(page, "StaticText1111", "ID To:  ", at(716, 93, 49, 20));
    mToIdPM = Popup(page, "ToIdPM", at(767, 89, 64, 20), {}, -1);
    mShortPB03 = PanelButton(page, "ShortPB03", "Change", at(838, 89, 70, 20));
    mShortPB03->setToolTip(steps);
    mShortPB01 = PanelButton(page, "ShortPB01", "Restart", at(555, 121, 100, 20));
    mStaticText11111 = PanelLabel(page, "StaticText11111", "Dir To:  ", at(675, 126, 57, 20));
    // Starts on row 1, "Reverse".
    mDirPM = Popup(page, "DirPM", at(734, 122, 97, 20), {"Forword", "Reverse"}, 1);
    mShortPB04 = PanelButton(page, "ShortPB04", "Change", at(838, 121, 70, 20));
    mShortPB04->setToolTip(steps);
    mShortPB02 = PanelButton(page, "ShortPB02", "Initialization", at(555, 153, 100, 20));
    mStaticText1112 = PanelLabel(page, "StaticText1112", "Baud To: ", at(661, 157, 66, 20));
    mBaud2PM = Popup(page, "Baud2PM", at(731, 153, 100, 20), ServoPacket::BaudRows(),
        ServoPacket::kDefaultBaudRow);
    mShortPB05 = PanelButton(page, "ShortPB05", "Change", at(838, 153, 70, 20));
    mShortPB05->setToolTip(steps);
    mShortPB06 = PanelButton(page, "ShortPB06", "Write to ROM", at(798, 185, 110, 20));
    // The separators are placed in page coordinates directly, not through at().
    mSeparator1 = Make<QFrame>(page, "Separator1", 5, 213 - 78, 390, 4);
    mSeparator1->setFrameShape(QFrame::HLine);
    mStaticText11112 = PanelLabel(page, "StaticText11112", "Free Packet:  ", at(529, 222, 114, 20));
    const QRect packetPlace = at(529, 240, 309, 22);
    mPacketEF = Make<QLineEdit>(page, "PacketEF", packetPlace.x(), packetPlace.y(),
        packetPlace.width(), packetPlace.height());
    // The default packet is a short goal-position write to ID 1. It uses address 1E, length 2 and
    // count 1 with data C2 01 (450). DF is the XOR of the bytes from 01 to the last data byte.
    mPacketEF->setText(QStringLiteral("FA AF 01 00 1E 02 01 C2 01 DF"));
    mPacketEF->setFocusPolicy(Qt::NoFocus);
    mShortPB08 = PanelButton(page, "ShortPB08", "Send", at(848, 239, 60, 20));
    mPushButton1 = PanelButton(page, "PushButton1", "Torque ON", at(614, 274, 90, 20));
    mPushButton2 = PanelButton(page, "PushButton2", "Torque OFF", at(739, 274, 90, 20));
    const QRect sliderPlace = at(559, 304, 320, 23);
    mSlider1 = Make<QSlider>(page, "Slider1", sliderPlace.x(), sliderPlace.y(), sliderPlace.width(),
        sliderPlace.height());
    mSlider1->setOrientation(Qt::Horizontal);
    // Tracking is on, so valueChanged reaches Slider1_ValueChanged on every step of a drag, not
    // only on release.
    mSlider1->setRange(0, 280);
    mSlider1->setSingleStep(1);
    mSlider1->setPageStep(20);
    mSlider1->setTracking(true);
    mSlider1->setValue(kSliderCentre);
    mSlider1->setFocusPolicy(Qt::NoFocus);
    mSliderST = PanelLabel(page, "SliderST", "0", at(675, 332, 90, 20));
    mPushButton9 = PanelButton(page, "PushButton9", "-100", at(583, 351, 60, 20));
    mPushButton10 = PanelButton(page, "PushButton10", "0", at(690, 351, 60, 20));
    mPushButton3 = PanelButton(page, "PushButton3", "100", at(798, 351, 60, 20));
    mSeparator2 = Make<QFrame>(page, "Separator2", 5, 382 - 78, 390, 4);
    mSeparator2->setFrameShape(QFrame::HLine);
    mLabel1 = PanelLabel(page, "Label1", "Return: ", at(580, 401, 62, 20));
    // The row order matches RequestFlagForRow, so row n's label names the flag that row sends.
    mRequestPM = Popup(page, "RequestPM", at(647, 398, 171, 20),
        {"ROM 0 to 29 (flag=3)", "RAM 30 to 59 (flag=5)", "ROM 20 to 29 (flag=7)",
            "RAM 42 to 59 (flag=9)", "RAM 30 to 41 (flag=B)"},
        0);
    mShortPB07 = PanelButton(page, "ShortPB07", "Request", at(828, 398, 80, 20));
    // Covers the children that PanelButton did not make: the labels, separators, line edit and
    // every popup.
    for (QWidget *child : page->findChildren<QWidget *>())
        child->setFocusPolicy(Qt::NoFocus);
}

void ServoWin::BuildOutside()
{
    // These three sit outside the panel; mServoIdPMx is placed above the content's top edge. All
    // are hidden and take no focus, but their signals stay connected.
    mStaticText11 = PanelLabel(mContent, "StaticText11", "Baud Rate: ", QRect(536, 5, 90, 20));
    SetTextSize(mStaticText11, 14, true);
    mBaudPM = Popup(mContent, "BaudPM", QRect(632, 3, 100, 20), ServoPacket::BaudRows(),
        ServoPacket::kDefaultBaudRow);
    mServoIdPMx = Popup(
        mContent, "ServoIdPMx", QRect(635, -56, 64, 20), Numbers(1, Common::kServoCount), 0);
    for (QWidget *hidden : std::initializer_list<QWidget *> {mStaticText11, mBaudPM, mServoIdPMx}) {
        hidden->setFocusPolicy(Qt::NoFocus);
        hidden->hide();
    }
}

void ServoWin::BuildTimers()
{
    // Single-shot timers fire once for each start. A handler wanting another step must start its
    // timer again. The interval set here is the first step's.
    auto timer = [this](const char *name, int periodMs) {
        auto *t = new QTimer(this);
        t->setObjectName(QLatin1String(name));
        t->setSingleShot(true);
        // Sequence steps are timed to the millisecond, not to a coarse 5 %.
        t->setTimerType(Qt::PreciseTimer);
        t->setInterval(periodMs);
        return t;
    };
    mConnectedTimer = timer("ConnectedTimer", kConnectDelayMs);
    mIDChangeTimer = timer("IDChangeTimer", kIdChangeDelayMs);
    mTestTimer = timer("TestTimer", TesterSequencer::kFirstTestStepMs);
    mSetIDTimer = timer("SetIDTimer", TesterSequencer::kFirstSetIdStepMs);
}

void ServoWin::ConnectHandlers()
{
    // mPortPM is connected on currentIndexChanged, so changes made in code count too. The ID
    // popups use activated, which only a user's choice raises.
    connect(mPortPM, &QComboBox::currentIndexChanged, this, &ServoWin::PortPM_Change);
    connect(mConnectBtn, &QPushButton::clicked, this, &ServoWin::ConnectBtn_Action);
    connect(mPushButton11, &QPushButton::clicked, this, &ServoWin::PushButton11_Action);
    connect(mConnectedTimer, &QTimer::timeout, this, &ServoWin::ConnectedTimer_Action);
    connect(mMySerial, &ServoLink::DeviceLost, this, &ServoWin::MySerial_DeviceLost);

    connect(mPushButton1, &QPushButton::clicked, this, &ServoWin::PushButton1_Action);
    connect(mPushButton2, &QPushButton::clicked, this, &ServoWin::PushButton2_Action);
    connect(mShortPB01, &QPushButton::clicked, this, &ServoWin::ShortPB01_Action);
    connect(mShortPB02, &QPushButton::clicked, this, &ServoWin::ShortPB02_Action);
    connect(mShortPB03, &QPushButton::clicked, this, &ServoWin::ShortPB03_Action);
    connect(mShortPB04, &QPushButton::clicked, this, &ServoWin::ShortPB04_Action);
    connect(mShortPB05, &QPushButton::clicked, this, &ServoWin::ShortPB05_Action);
    connect(mShortPB06, &QPushButton::clicked, this, &ServoWin::ShortPB06_Action);
    connect(mShortPB07, &QPushButton::clicked, this, &ServoWin::ShortPB07_Action);
    connect(mShortPB08, &QPushButton::clicked, this, &ServoWin::ShortPB08_Action);
    connect(mPushButton3, &QPushButton::clicked, this, &ServoWin::PushButton3_Action);
    connect(mPushButton9, &QPushButton::clicked, this, &ServoWin::PushButton9_Action);
    connect(mPushButton10, &QPushButton::clicked, this, &ServoWin::PushButton10_Action);
    connect(mSlider1, &QSlider::valueChanged, this, &ServoWin::Slider1_ValueChanged);
    connect(mServoIdCB, &QComboBox::editTextChanged, this, &ServoWin::ServoIdCB_TextChanged);
    connect(mServoIdCB, &QComboBox::activated, this, &ServoWin::ServoIdCB_Change);
    connect(mIDChangeTimer, &QTimer::timeout, this, &ServoWin::IDChangeTimer_Action);
    connect(mServoIdPMx, &QComboBox::activated, this, &ServoWin::ServoIdPMx_Change);

    // Index 0 is the up key and 1 the down key. The lambda captures the index so one handler
    // serves both.
    for (int i = 0; i < 2; ++i) {
        connect(mUpDwBtn[i], &PictureButton::Pressed, this, [this, i] { UpDwBtn_MouseDown(i); });
        connect(mUpDwBtn[i], &PictureButton::Released, this, [this, i] { UpDwBtn_MouseUp(i); });
    }
    connect(mTestBtn, &PictureButton::Pressed, this, &ServoWin::testBtn_MouseDown);
    connect(mTestBtn, &PictureButton::Held, this, &ServoWin::testBtn_MouseDrag);
    connect(mTestBtn, &PictureButton::Released, this, &ServoWin::testBtn_MouseUp);
    connect(mPushButton12, &QPushButton::clicked, this, &ServoWin::PushButton12_Action);
    connect(mTestTimer, &QTimer::timeout, this, &ServoWin::TestTimer_Action);
    connect(mSetIDTimer, &QTimer::timeout, this, &ServoWin::SetIDTimer_Action);
}

// The start state that the controls' open events give a new window.
void ServoWin::OpenControls()
{
    // mToIdPM holds "1" to "127" and starts on row 1, "2". mSid 1 matches leda1, the one LED
    // switched on.
    MakeSerialPortPopupMenu();
    mToIdPM->clear();
    mToIdPM->addItems(Numbers(1, 127));
    mToIdPM->setCurrentIndex(1);
    mSid = 1;
    mLeda[1]->SetOn(true);
    // Every LED, including the hidden ones at index 0, is drawn in its current on or off state.
    for (ledcv *led : mLeda)
        led->ShowLight(led->On());
    for (ledcv *led : mLedb)
        led->ShowLight(led->On());
    mTestBtn->SetBackdrop(ServoWinNeighbours::Picture("tsb.png"));
    // The fallback texts stand in for a picture that cannot be loaded.
    mTestBtn->SetFallbackText(QStringLiteral("TEST\nSET"));
    mUpDwBtn[0]->SetFallbackText(QStringLiteral("\u25B2"));
    mUpDwBtn[1]->SetFallbackText(QStringLiteral("\u25BC"));
    mUpDwBtn[0]->SetBackdrop(ServoWinNeighbours::Picture("upb.png"));
    mUpDwBtn[1]->SetBackdrop(ServoWinNeighbours::Picture("dwb.png"));
}

void ServoWin::Event_Open()
{
    // The flag is set before MenusChanged so the menus read the new state.
    Common::G().ServoWinOpen = true;
    ServoWinNeighbours::MenusChanged();
}

void ServoWin::Event_Close()
{
    Common::G().ServoWinOpen = false;
    // Sequences and timers stop before the line is released and the port closes, so no timed step
    // fires afterwards against a closed link.
    StopSequences();
    mConnectedTimer->stop();
    mIDChangeTimer->stop();
    // The port goes with the window, so a new window can open it again; a
    // run that holds the line hears that it is gone.
    mLine->SetConnected(false);
    mMySerial->Close();
    ServoWinNeighbours::CloseReadOut();
    ServoWinNeighbours::MenusChanged();
}

void ServoWin::closeEvent(QCloseEvent *event)
{
    // A closing window is gone for every caller, even before it is deleted.
    if (gOpenWindow == this)
        gOpenWindow = nullptr;
    // The clean-up runs while the window still exists, before the close is accepted and the window
    // deleted.
    Event_Close();
    event->accept();
}

void ServoWin::PaintBoard()
{
    QPalette palette = mContent->palette();
    // When the picture is missing, a plain colour fills the window. Otherwise the picture is
    // scaled to the content size with its aspect ratio ignored.
    const QPixmap board = ServoWinNeighbours::Picture(QStringLiteral("IMG_3109.png"));
    if (board.isNull())
        palette.setColor(QPalette::Window, QColor(0x2E, 0x4A, 0x3A));
    else
        palette.setBrush(QPalette::Window, QBrush(board.scaled(kContentWidth, kContentHeight)));
    mContent->setPalette(palette);
    mContent->setAutoFillBackground(true);
}

int ServoWin::Ticks() const
{
    // Uses the injected clock mNowMs when one is set, otherwise the clock started in the
    // constructor. The count runs at 60 ticks a second, truncated: 1000 ms gives 60, 250 ms gives
    // 15, and 16 ms gives 0.
    const qint64 nowMs = mNowMs ? mNowMs() : mClock.elapsed();
    return static_cast<int>(nowMs * 60 / 1000);
}
