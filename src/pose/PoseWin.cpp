/*
 * Builds and runs the pose window: one fixed-size content widget holding a check box, slider,
 * angle label and arrow pair for each servo, plus the command buttons, move-time box, neck
 * controls, robot canvas and two one-shot timers. At most one window is held at a time, in
 * gPoseWin; Get creates and shows it and IfOpen returns it or null. The constructor runs a fixed
 * sequence in which OpenControls needs every control already made and Event_Open registers the
 * outside hand-offs last. A slider stores 1500 + angle × direction, so each servo's direction from
 * the globals is read whenever an angle and a slider value are converted.
 */
#include "pose/PoseWin.h"

#include "common/Common.h"
#include "common/Limbs.h"
#include "common/Localize.h"
#include "pose/LeaderLines.h"
#include "pose/MoveTime.h"
#include "pose/PoseAngleLabel.h"
#include "pose/PoseLimits.h"
#include "pose/PoseMath.h"
#include "pose/PoseUpDown.h"
#include "pose/RobotCanvas.h"
#include "pose/SaveHomeButton.h"
#include "readout/ServoReturnWin.h"
#include "shell/MenuBar1.h"
#include "shell/MessageText.h"
#include "shell/ScreenPlace.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A QPointer clears itself when the window is deleted on close; Event_Close clears it even
// earlier.
QPointer<PoseWin> gPoseWin;

// Function-local, so a partner may install itself before main runs.
PoseWin::PoseTextSink &WritePoseSink()
{
    // Empty until SetWritePoseSink installs one; SetMovePB_Action checks before calling.
    static PoseWin::PoseTextSink sink;
    return sink;
}

PoseWin::ClosePartner &Partner()
{
    // Two optional callbacks: mayClose can veto a close, and closed runs after a close has gone
    // through.
    static PoseWin::ClosePartner partner;
    return partner;
}

// One servo row: positions of its check box, slider, arrows and label, and
// the keyboard order of check box, slider, label, arrows.
struct RowPlace
{
    int cbLeft, cbTop, slLeft, slTop, udLeft, udTop, lvLeft, lvTop;
    int tabCB, tabSL, tabLV, tabUD;
};

// Indexed by servo ID - 1; all positions are pixels inside the content widget.
constexpr std::array<RowPlace, Common::kServoCount> kRows = {{
    {30, 554, 70, 554, 200, 554, 225, 554, 4, 0, 2, 6},
    {30, 305, 70, 305, 200, 305, 225, 307, 5, 1, 3, 7},
    {30, 340, 70, 340, 200, 340, 225, 342, 10, 8, 9, 11},
    {30, 375, 70, 375, 200, 375, 225, 377, 14, 12, 13, 15},
    {30, 410, 70, 410, 200, 410, 225, 412, 17, 19, 18, 16},
    {30, 445, 70, 445, 200, 445, 225, 447, 22, 20, 21, 23},
    {595, 305, 640, 305, 770, 305, 795, 307, 25, 27, 26, 24},
    {595, 340, 640, 340, 770, 340, 795, 342, 30, 28, 29, 31},
    {595, 375, 640, 375, 770, 375, 795, 377, 33, 35, 34, 32},
    {595, 410, 640, 410, 770, 410, 795, 412, 38, 36, 37, 39},
    {595, 445, 640, 445, 770, 445, 795, 447, 41, 43, 42, 40},
    {595, 265, 640, 265, 770, 265, 795, 267, 46, 44, 45, 47},
    {595, 70, 640, 70, 770, 70, 795, 72, 51, 48, 50, 54},
    {30, 70, 70, 70, 200, 71, 225, 70, 53, 49, 52, 55},
    {30, 106, 70, 106, 200, 106, 225, 108, 58, 56, 57, 59},
    {30, 155, 70, 155, 200, 155, 225, 157, 62, 60, 61, 63},
    {30, 190, 70, 190, 200, 190, 225, 192, 65, 67, 66, 64},
    {30, 225, 70, 225, 200, 225, 225, 227, 70, 68, 69, 71},
    {595, 155, 640, 155, 770, 155, 795, 157, 73, 75, 74, 72},
    {595, 190, 640, 190, 770, 190, 795, 192, 78, 76, 77, 79},
    {595, 225, 640, 225, 770, 225, 795, 227, 81, 83, 82, 80},
    {308, 522, 353, 522, 483, 522, 508, 524, 86, 84, 85, 87},
    {308, 557, 353, 557, 483, 557, 508, 559, 89, 91, 90, 88},
    {595, 554, 640, 554, 770, 554, 795, 556, 94, 92, 93, 95},
}};

constexpr int kTextPixels = 11;

// MemberName("ServoCB", 3) gives "ServoCB(3)", the object name of ID 4's check box.
QString MemberName(const char *array, int index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(array)).arg(index);
}

template <typename T>
T *At(const std::array<T *, Common::kServoCount> &members, int index)
{
    // An index outside the array gives null rather than an out-of-bounds read.
    return index >= 0 && index < Common::kServoCount ? members[size_t(index)] : nullptr;
}

void SetTextSize(QWidget *widget)
{
    QFont font = widget->font();
    font.setPixelSize(kTextPixels);
    widget->setFont(font);
}

QPushButton *MakeButton(
    QWidget *parent, const QString &name, const QString &caption, QRect geometry)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    SetTextSize(button);
    button->setGeometry(geometry);
    return button;
}

// The window's timers are one-shot: armed, they fire once.
QTimer *MakeTimer(QObject *owner, const QString &name, int ms)
{
    auto *timer = new QTimer(owner);
    timer->setObjectName(name);
    timer->setSingleShot(true);
    timer->setInterval(ms);
    return timer;
}

} // namespace

PoseWin *PoseWin::Get()
{
    // A new window is made on the first call and after the previous one has closed; an open window
    // is returned as it is, without being raised.
    if (!gPoseWin) {
        gPoseWin = new PoseWin;
        gPoseWin->show();
    }
    return gPoseWin;
}

PoseWin *PoseWin::IfOpen()
{
    return gPoseWin;
}

void PoseWin::SetWritePoseSink(PoseTextSink sink)
{
    WritePoseSink() = std::move(sink);
}

void PoseWin::SetClosePartner(ClosePartner partner)
{
    Partner() = std::move(partner);
}

void PoseWin::SetMovePB_Action()
{
    // With no sink installed, the button does nothing.
    if (WritePoseSink())
        WritePoseSink()(MakeTextPoseData());
}

PoseWin::PoseWin()
    : QWidget(nullptr)
{
    // Deletion on close is what makes gPoseWin go null, so the next Get builds a fresh window.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("PoseWin"));
    // The steps below must keep this order: the tab chain and the open pass use controls created
    // before them.
    ScreenPlace::Keep(this);
    Layout();
    CreateControls();
    SetTabOrder();
    AddMenuHandlers();
    OpenControls();
    Event_Open();
}

PoseWin::~PoseWin() = default;

void PoseWin::Layout()
{
    setWindowTitle(Localize::kVizodiduzePOSE());
    setWindowFlags(
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window takes the content's fixed kWidth × kHeight size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    mContent = new QWidget(this);
    mContent->setObjectName(QStringLiteral("PoseWinContent"));
    mContent->setFixedSize(kWidth, kHeight);
    layout->addWidget(mContent);
    MenuBar1::Get()->InstallOn(this);
}

void PoseWin::CreateControls()
{
    CreateControls0();
    CreateControls1();
    CreateControls2();
    CreateControls3();
    // A control ignores a right-click it has no use for, and Qt would then pass
    // it on to the background, whose right-click opens the mirror menu.
    for (QWidget *control : mContent->findChildren<QWidget *>()) {
        // Labels and arrows are left out, so a right click they ignore still reaches the
        // background.
        if (qobject_cast<QAbstractButton *>(control) || qobject_cast<QAbstractSlider *>(control)
            || qobject_cast<QComboBox *>(control))
            control->setAttribute(Qt::WA_NoMousePropagation);
    }
}

// Across the four CreateControls passes, each index's check box, slider, label and arrows are
// created exactly once; creation order decides which sibling is drawn on top where they overlap.
void PoseWin::CreateControls0()
{
    for (int i = 0; i <= 16; ++i)
        CreateServoCB(i);
    for (int i = 12; i <= 15; ++i) {
        CreateServoSL(i);
        CreateServoLV(i);
    }
    for (int i = 12; i <= 16; ++i)
        CreateServoUD(i);
}

void PoseWin::CreateControls1()
{
    for (int i = 17; i <= 23; ++i)
        CreateServoCB(i);
    for (int i = 16; i <= 23; ++i) {
        CreateServoSL(i);
        CreateServoLV(i);
    }
    for (int i = 17; i <= 23; ++i)
        CreateServoUD(i);
}

void PoseWin::CreateServoCB(int index)
{
    const RowPlace &place = kRows[size_t(index)];
    auto *box = new QCheckBox(QString::number(index + 1), mContent);
    box->setObjectName(MemberName("ServoCB", index));
    SetTextSize(box);
    box->setGeometry(place.cbLeft, place.cbTop, 40, 20);
    const int id = index + 1;
    // Starts checked when Common::InLimb holds for the ID.
    box->setChecked(Common::InLimb(id));
    mServoCB[size_t(index)] = box;
}

void PoseWin::CreateServoSL(int index)
{
    const RowPlace &place = kRows[size_t(index)];
    auto *slider = new QSlider(Qt::Horizontal, mContent);
    slider->setObjectName(MemberName("ServoSL", index));
    slider->setGeometry(place.slLeft, place.slTop, 120, 23);
    // The full travel is set first; ServoSL_Open later narrows it to the joint's limits.
    slider->setRange(PoseMath::kSliderMin, PoseMath::kSliderMax);
    slider->setValue(PoseMath::kSliderCenter);
    slider->setSingleStep(1);
    slider->setPageStep(10);
    slider->setTracking(true);
    slider->setTickPosition(QSlider::NoTicks);
    // valueChanged also fires on setValue from code, so values set by the program reach the same
    // handler as drags.
    connect(slider, &QSlider::valueChanged, this, [this, index] { ServoSL_ValueChanged(index); });
    mServoSL[size_t(index)] = slider;
}

void PoseWin::CreateServoLV(int index)
{
    const RowPlace &place = kRows[size_t(index)];
    auto *label = new PoseAngleLabel(mContent);
    label->setObjectName(MemberName("ServoLV", index));
    SetTextSize(label);
    label->setText(QStringLiteral("0"));
    label->setGeometry(place.lvLeft, place.lvTop, 35, 20);
    connect(
        label, &PoseAngleLabel::ContextClicked, this, [this, index] { ServoLV_MouseDown(index); });
    mServoLV[size_t(index)] = label;
}

void PoseWin::CreateServoUD(int index)
{
    const RowPlace &place = kRows[size_t(index)];
    auto *arrows = new PoseUpDown(mContent);
    arrows->setObjectName(MemberName("ServoUD", index));
    arrows->setGeometry(place.udLeft, place.udTop, 13, 23);
    // The modifiers held during the press are passed on with the index.
    connect(arrows, &PoseUpDown::Up, this,
        [this, index](Qt::KeyboardModifiers m) { ServoUD_Up(index, m); });
    connect(arrows, &PoseUpDown::Down, this,
        [this, index](Qt::KeyboardModifiers m) { ServoUD_Down(index, m); });
    mServoUD[size_t(index)] = arrows;
}

void PoseWin::CreateControls2()
{
    mAutoApply = new QCheckBox(Localize::kAuto(), mContent);
    mAutoApply->setObjectName(QStringLiteral("AutoApply"));
    SetTextSize(mAutoApply);
    mAutoApply->setGeometry(16, 33, 55, 20);
    // clicked fires only on user activation, not when the box is checked from code.
    connect(mAutoApply, &QCheckBox::clicked, this, &PoseWin::AutoApply_Action);

    mApplyPB = MakeButton(mContent, QStringLiteral("ApplyPB"), Localize::kApply(), {15, 7, 60, 20});
    mApplyPB->setToolTip(Localize::kApplyPoseHelpTag());
    connect(mApplyPB, &QPushButton::clicked, this, &PoseWin::ApplyPB_Action);

    mLabel1 = new QLabel(QStringLiteral("milisec"), mContent);
    mLabel1->setObjectName(QStringLiteral("Label1"));
    SetTextSize(mLabel1);
    mLabel1->setGeometry(447, 33, 50, 20);

    // Index 1 is ON and index 0 is OFF; TorquePB_Action receives that index.
    mTorquePB[1]
        = MakeButton(mContent, MemberName("TorquePB", 1), QStringLiteral("ON"), {786, 7, 50, 20});
    mTorquePB[0]
        = MakeButton(mContent, MemberName("TorquePB", 0), QStringLiteral("OFF"), {786, 32, 50, 20});
    for (int i = 0; i < 2; ++i)
        connect(
            mTorquePB[size_t(i)], &QPushButton::clicked, this, [this, i] { TorquePB_Action(i); });

    mLine1 = new QFrame(mContent);
    mLine1->setObjectName(QStringLiteral("Line1"));
    mLine1->setFrameShape(QFrame::HLine);
    mLine1->setGeometry(0, 60, kWidth, 1);
    mLine1->hide();

    mTimer1 = MakeTimer(this, QStringLiteral("Timer1"), 10);
    // It paces live sending, so it fires on time rather than up to 5 % late.
    mTimer1->setTimerType(Qt::PreciseTimer);
    connect(mTimer1, &QTimer::timeout, this, &PoseWin::Timer1_Action);

    mReadAnglePB = MakeButton(
        mContent, QStringLiteral("ReadAnglePB"), Localize::kReadPose(), {286, 7, 90, 20});
    mReadAnglePB->setToolTip(Localize::kReadPoseHelpTag());
    connect(mReadAnglePB, &QPushButton::clicked, this, &PoseWin::ReadAnglePB_Action);

    mSetMovePB = MakeButton(
        mContent, QStringLiteral("SetMovePB"), Localize::kWritePose(), {286, 32, 90, 20});
    mSetMovePB->setToolTip(Localize::kWritePoseHelpTag());
    connect(mSetMovePB, &QPushButton::clicked, this, &PoseWin::SetMovePB_Action);

    mRbcv = new RobotCanvas(mContent);
    mRbcv->setObjectName(QStringLiteral("rbcv"));
    mRbcv->setGeometry(260, 72, 300, 400);
    // The canvas draws nothing of its own; each paint calls rbcv_Paint with the canvas's painter.
    mRbcv->SetPainter([this](QPainter &painter) { rbcv_Paint(painter); });

    for (int i = 11; i >= 6; --i) {
        CreateServoSL(i);
        CreateServoLV(i);
        CreateServoUD(i);
    }
    CreateServoUD(5);
    CreateServoLV(5);
}

void PoseWin::CreateControls3()
{
    CreateServoSL(5);
    for (int i = 4; i >= 0; --i) {
        CreateServoSL(i);
        CreateServoLV(i);
        CreateServoUD(i);
    }

    mTrqLv = new QLabel(mContent);
    mTrqLv->setObjectName(QStringLiteral("TrqLv"));
    SetTextSize(mTrqLv);
    QFont bold = mTrqLv->font();
    bold.setBold(true);
    mTrqLv->setFont(bold);
    mTrqLv->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mTrqLv->setGeometry(691, 20, 82, 20);
    // Sets the torque label's first text before any torque action has run.
    WriteTorqueLabel(0);

    mHomePB[0] = MakeButton(mContent, MemberName("HomePB", 0), Localize::kHome(), {149, 7, 70, 20});
    connect(mHomePB[0], &QPushButton::clicked, this, &PoseWin::HomePB_Action);

    mSaveHomeBB = new SaveHomeButton(mContent);
    mSaveHomeBB->setObjectName(QStringLiteral("SaveHomeBB"));
    mSaveHomeBB->setGeometry(225, 6, 22, 22);
    connect(mSaveHomeBB, &SaveHomeButton::MouseDown, this, &PoseWin::SaveHomeBB_MouseDown);
    // The free band under the robot and the side columns, above the bottom rows.
    mSaveHomeLB = new QLabel(mContent);
    mSaveHomeLB->setObjectName(QStringLiteral("SaveHomeLB"));
    SetTextSize(mSaveHomeLB);
    mSaveHomeLB->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mSaveHomeLB->setWordWrap(true);
    // Plain text, so a message is never read as markup.
    mSaveHomeLB->setTextFormat(Qt::PlainText);
    mSaveHomeLB->setGeometry(30, 484, 790, 34);

    CreateMoveTimeBox();

    mSitdownPB = MakeButton(
        mContent, QStringLiteral("SitdownPB"), Localize::kSitdown(), {149, 32, 70, 20});
    connect(mSitdownPB, &QPushButton::clicked, this, &PoseWin::SitdownPB_Action);

    CreateNeckControls();

    mTimer2 = MakeTimer(this, QStringLiteral("Timer2"), 100);
    connect(mTimer2, &QTimer::timeout, this, &PoseWin::Timer2_Action);
}

void PoseWin::CreateMoveTimeBox()
{
    mMvtEF = new QComboBox(mContent);
    mMvtEF->setObjectName(QStringLiteral("mvtEF"));
    SetTextSize(mMvtEF);
    mMvtEF->setEditable(true);
    // Without a completer, typed digits are not completed into a preset.
    mMvtEF->setCompleter(nullptr);
    // Pressing Enter does not add the typed value to the list of presets.
    mMvtEF->setInsertPolicy(QComboBox::NoInsert);
    // Presets 100 to 1000 in steps of 100; the current index 3 selects 400.
    for (int ms = 100; ms <= 1000; ms += 100)
        mMvtEF->addItem(QString::number(ms));
    mMvtEF->setCurrentIndex(3);
    mMvtEF->setGeometry(384, 32, 60, 20);
    // Digits only: a comma or bracket would break the pose text, a sign a move
    // time. (A number validator would let a locale's group separator through.)
    mMvtEF->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), mMvtEF));
    // Starts as the preset text, "400".
    mLastMoveTime = mMvtEF->currentText();
    // editingFinished fires on Enter or when the box loses focus.
    connect(mMvtEF->lineEdit(), &QLineEdit::editingFinished, this, &PoseWin::RememberMoveTime);
}

void PoseWin::CreateNeckControls()
{
    mNeckUDSL = new QSlider(Qt::Horizontal, mContent);
    mNeckUDSL->setObjectName(QStringLiteral("NeckUDSL"));
    mNeckUDSL->setGeometry(640, 108, 120, 23);
    // The neck slider counts in its own units from -80 to 220, not in the 0 to 3000 servo slider
    // units.
    mNeckUDSL->setRange(-80, 220);
    mNeckUDSL->setValue(0);
    mNeckUDSL->setSingleStep(1);
    mNeckUDSL->setPageStep(1);
    mNeckUDSL->setTracking(true);
    connect(mNeckUDSL, &QSlider::valueChanged, this, &PoseWin::NeckUDSL_ValueChanged);

    mNeckUDUD = new PoseUpDown(mContent);
    mNeckUDUD->setObjectName(QStringLiteral("NeckUDUD"));
    mNeckUDUD->setGeometry(770, 105, 13, 23);
    connect(mNeckUDUD, &PoseUpDown::Down, this, &PoseWin::NeckUDUD_Down);
    connect(mNeckUDUD, &PoseUpDown::Up, this, &PoseWin::NeckUDUD_Up);

    mNeckUDPB = MakeButton(
        mContent, QStringLiteral("NeckUDPB"), QStringLiteral("U/D"), {583, 107, 46, 20});
    connect(mNeckUDPB, &QPushButton::clicked, this, &PoseWin::NeckUDPB_Action);
}

// Sorts every check box and slider by its kRows tab number, then appends the other controls in a
// fixed order and links each neighbour pair. Rows 1 to 4 give ID 1's slider (0), ID 2's slider
// (1), ID 1's box (4), ID 2's box (5), ID 3's slider (8), ID 3's box (10) and so on.
void PoseWin::SetTabOrder()
{
    std::vector<std::pair<int, QWidget *>> order;
    for (int i = 0; i < Common::kServoCount; ++i) {
        const RowPlace &place = kRows[size_t(i)];
        order.emplace_back(place.tabCB, mServoCB[size_t(i)]);
        order.emplace_back(place.tabSL, mServoSL[size_t(i)]);
    }
    std::sort(
        order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<QWidget *> chain;
    for (const auto &entry : order)
        chain.append(entry.second);
    chain << mAutoApply << mApplyPB << mTorquePB[1] << mTorquePB[0] << mReadAnglePB << mSetMovePB
          << mHomePB[0] << mSaveHomeBB << mMvtEF << mSitdownPB << mNeckUDSL << mNeckUDPB;
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

// The open pass runs once every control exists: captions, then every range
// (ID 14's from ID 15's home angle), and only then the home values.
void PoseWin::OpenControls()
{
    for (int i = 0; i < Common::kServoCount; ++i)
        ServoCB_Open(i);
    for (int i = 0; i < Common::kServoCount; ++i)
        ServoSL_Open(i);
    const Common::Globals &g = Common::G();
    // ID 14's limits follow ID 15's angle, so its range is set from ID 15's home angle before any
    // value is placed.
    UpdateNeckRange(g.HomePosition[PoseMath::kNeck15]);
    for (int i = 0; i < Common::kServoCount; ++i)
        SetServoValue(i + 1, g.HomePosition[size_t(i)]);
}

void PoseWin::ServoCB_Open(int index)
{
    mServoCB[size_t(index)]->setText(QString::number(index + 1));
}

void PoseWin::ServoSL_Open(int index)
{
    const int id = index + 1;
    std::optional<PoseLimits::AngleLimits> limits = PoseLimits::JointLimits(id);
    // ID 14 takes the limits LowLimitFor(0) and HighLimitFor(0) instead of a table row.
    if (index == PoseMath::kNeck14)
        limits = PoseLimits::AngleLimits {Common::LowLimitFor(0), Common::HighLimitFor(0)};
    // IDs 1 and 22 to 24 have no limits and keep the full 0 to 3000 travel.
    if (!limits)
        return;
    // ID 4's limits -320 to 1150 at direction 1 give the range 1180 to 2650.
    const PoseLimits::SliderRange range = PoseLimits::SliderRangeFor(*limits, Direction(index));
    mServoSL[size_t(index)]->setRange(range.min, range.max);
}

void PoseWin::Event_Open()
{
    Common::G().PoseWinOpen = true;
    // The hand-off looks the window up when it runs rather than capturing this, so an angle
    // arriving after the window has closed is dropped.
    ServoReturnWin::SetAngleHandOff([](int id, int angle) {
        PoseWin *window = PoseWin::IfOpen();
        if (!window)
            return;
        window->DoReadAngle(id, angle);
        window->show();
        window->raise();
    });
    // Paste is enabled only while the clipboard holds a pose, so each clipboard change asks the
    // menu bar to re-check.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
        [] { MenuBar1::Get()->RefreshSoon(); });
    MenuBar1::Get()->RefreshSoon();
}

void PoseWin::closeEvent(QCloseEvent *event)
{
    // An ignored close event keeps the window open, and Event_Close does not run.
    if (Partner().mayClose && !Partner().mayClose()) {
        event->ignore();
        return;
    }
    Event_Close();
    QWidget::closeEvent(event);
    // Runs after the base handler has accepted the close.
    if (Partner().closed)
        Partner().closed();
}

void PoseWin::Event_Close()
{
    // From here on the accessor builds a new window rather than hand out this closing one.
    if (gPoseWin == this)
        gPoseWin = nullptr;
    // Stopping both timers keeps a pending tick from running on a closing window.
    mTimer1->stop();
    mTimer2->stop();
    StopReadBack();
    Common::G().PoseWinOpen = false;
    MenuBar1::Get()->RefreshSoon();
}

void PoseWin::AddMenuHandlers()
{
    MenuBar1 *bar = MenuBar1::Get();
    // Each handler is registered with this window as owner and reports through its return value.
    bar->AddMenuHandler(this, QStringLiteral("FileClose"), [this] { return FileClose_Action(); });
    bar->AddMenuHandler(this, QStringLiteral("EditCopy"), [this] { return EditCopy_Action(); });
    bar->AddMenuHandler(this, QStringLiteral("EditPaste"), [this] { return EditPaste_Action(); });
    bar->SetEnableMenuItems(this, [this] { Event_EnableMenuItems(); });
}

void PoseWin::Event_EnableMenuItems()
{
    MenuBar1 *bar = MenuBar1::Get();
    bar->FileClose()->setEnabled(true);
    bar->EditCopy()->setEnabled(true);
    // Paste is offered only when the clipboard holds a pose.
    bar->EditPaste()->setEnabled(ClipboardHoldsPose());
}

bool PoseWin::FileClose_Action()
{
    // close() goes through closeEvent, so the partner can still keep the window open; true is
    // returned either way.
    close();
    return true;
}

void PoseWin::mousePressEvent(QMouseEvent *event)
{
    // A contextual click on the background opens the mirror menu for no servo (index -1); the
    // press then still goes to the base handler.
    if (PoseAngleLabel::IsContextualClick(event))
        DoLeftRightServoValue(-1);
    QWidget::mousePressEvent(event);
}

QCheckBox *PoseWin::ServoCB(int index) const
{
    return At(mServoCB, index);
}

QSlider *PoseWin::ServoSL(int index) const
{
    return At(mServoSL, index);
}

QLabel *PoseWin::ServoLV(int index) const
{
    return At(mServoLV, index);
}

PoseUpDown *PoseWin::ServoUD(int index) const
{
    return At(mServoUD, index);
}

QPushButton *PoseWin::TorquePB(int index) const
{
    // Index 0 is OFF and 1 is ON; any other index gives null.
    return index >= 0 && index < 2 ? mTorquePB[size_t(index)] : nullptr;
}

QPushButton *PoseWin::HomePB(int index) const
{
    // Only index 0 exists; any other index gives null.
    return index == 0 ? mHomePB[0] : nullptr;
}

int PoseWin::Direction(int index) const
{
    const int d = Common::G().ServoDirection[size_t(index)];
    // Any negative stored value counts as -1 and anything else, 0 included, as 1, so multiplying
    // by the direction never zeroes an angle.
    return d < 0 ? -1 : 1;
}

int PoseWin::AngleOf(int index) const
{
    // Slider 1480 at direction -1 reads back as angle 20.
    return PoseMath::AngleFromSlider(mServoSL[size_t(index)]->value(), Direction(index));
}

std::array<int, Common::kServoCount> PoseWin::Angles() const
{
    std::array<int, Common::kServoCount> angles {};
    for (int i = 0; i < Common::kServoCount; ++i)
        angles[size_t(i)] = AngleOf(i);
    return angles;
}

void PoseWin::ShowNote(const QString &objectName, const QString &text)
{
    // A note already up takes the new text: a drag while unconnected must not stack boxes.
    if (auto *shown = findChild<QMessageBox *>(objectName, Qt::FindDirectChildrenOnly)) {
        MessageText::Set(shown, text);
        return;
    }
    auto *box = new QMessageBox(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
    // The object name lets a later call find this box and update its text.
    box->setObjectName(objectName);
    MessageText::Fit(box);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Non-modal and deleted on close, so once the box is dismissed the next note opens a new one.
    box->setWindowModality(Qt::NonModal);
    box->show();
}
