/*
 * The voice player window: a single instance kept in a file-level pointer, built and shown by Get
 * and cleared again when it closes or is destroyed. The constructor runs Layout, then
 * CreateControls, then the menu hooks, then Event_Open, which loads the two tables and fills the
 * word list. The category and table radio buttons each belong to one exclusive button group. A
 * toggle sets mType or mVType and refills the list through SelectTypeRB, which ends in wlb_Change
 * so the sound follows the selection. Controls sit at fixed pixel positions inside mContent, and
 * its fixed size decides the window's size.
 */
#include "voice/RecWrdPlyWin.h"

#include "common/Common.h"
#include "common/Localize.h"
#include "shell/MenuBar1.h"
#include "shell/NoticeLine.h"
#include "shell/ScreenPlace.h"
#include "voice/SoundPlayer.h"
#include "voice/VoiceCategories.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The open window or null; Get sets it, while Event_Close and the destructor reset it when it is
// this window.
RecWrdPlyWin *gRecWrdPlyWin = nullptr;

constexpr int kTextPixels = 11;
constexpr int kSmallTextPixels = 10;

// Category buttons: members 0-9 in the first box, 10-20 in the second, 21 and
// 22 in the third, each 20 pixels below the one before.
constexpr int kBox1Last = 9;
constexpr int kBox2Last = 20;

// Only the pixel size of a copy of the widget's font changes, so family and style stay as
// inherited.
void SetTextSize(QWidget *widget, int pixels = kTextPixels)
{
    QFont font = widget->font();
    font.setPixelSize(pixels);
    widget->setFont(font);
}

// Returns the widget as the type passed in, so callers can go on using QListWidget or QSlider
// members without a cast.
template <typename T>
T *Place(T *widget, const QString &name, QRect geometry, int pixels = kTextPixels)
{
    widget->setObjectName(name);
    SetTextSize(widget, pixels);
    widget->setGeometry(geometry);
    return widget;
}

QPushButton *MakeButton(QWidget *parent, const QString &name, const QString &caption,
    QRect geometry, int pixels = kTextPixels)
{
    return Place(new QPushButton(caption, parent), name, geometry, pixels);
}

QLabel *MakeLabel(QWidget *parent, const QString &name, const QString &text, QRect geometry,
    Qt::Alignment alignment)
{
    auto *label = Place(new QLabel(text, parent), name, geometry);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

QGroupBox *MakeBox(QWidget *parent, const QString &name, const QString &caption, QRect geometry)
{
    return Place(new QGroupBox(caption, parent), name, geometry);
}

} // namespace

// Only the first call after a close creates and shows a window; later calls hand back the same one
// without raising it.
RecWrdPlyWin *RecWrdPlyWin::Get()
{
    if (!gRecWrdPlyWin) {
        gRecWrdPlyWin = new RecWrdPlyWin;
        gRecWrdPlyWin->show();
    }
    return gRecWrdPlyWin;
}

RecWrdPlyWin *RecWrdPlyWin::IfOpen()
{
    return gRecWrdPlyWin;
}

RecWrdPlyWin::RecWrdPlyWin()
    : QWidget(nullptr)
{
    // Closing deletes the window, so every reopening builds fresh controls and reloads both
    // tables.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("RecWrdPlyWin"));
    ScreenPlace::Keep(this);
    Layout();
    CreateControls();
    AddMenuHandlers();
    // Must run last: it fills the list and relabels category buttons, which all exist only after
    // CreateControls.
    Event_Open();
}

RecWrdPlyWin::~RecWrdPlyWin()
{
    if (gRecWrdPlyWin == this)
        gRecWrdPlyWin = nullptr;
}

// An index outside 0..22 gives null rather than reading past the array, e.g. WrdTypRB(23) returns
// nullptr.
QRadioButton *RecWrdPlyWin::WrdTypRB(int index) const
{
    return index >= 0 && index < kCategoryCount ? mWrdTypRB[size_t(index)] : nullptr;
}

QRadioButton *RecWrdPlyWin::VoiceTypeRB(int index) const
{
    return index >= 0 && index < kTableButtonCount ? mVoiceTypeRB[size_t(index)] : nullptr;
}

void RecWrdPlyWin::Layout()
{
    setWindowTitle(Localize::kVoicePlayer());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window takes the layout's size hint and cannot be resized by hand; its width is that of
    // mContent and its height grows only through ReserveNote.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    mContent = new QWidget(this);
    mContent->setObjectName(QStringLiteral("RecWrdPlyWinContent"));
    mContent->setFixedWidth(kContentWidth);
    layout->addWidget(mContent);
    MenuBar1::Get()->InstallOn(this);
}

void RecWrdPlyWin::CreateControls()
{
    CreateControls0();
    CreateControls1();
}

// The word list and the category boxes.
void RecWrdPlyWin::CreateControls0()
{
    QWidget *c = mContent;
    // Each row keeps its file tag under Qt::UserRole, where SetSoundFile reads it back.
    mWlb = Place(new QListWidget(c), QStringLiteral("wlb"), QRect(10, 44, 160, 557));
    mWlb->setSelectionMode(QAbstractItemView::SingleSelection);
    mWlb->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mWlb->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mWlb->setDragDropMode(QAbstractItemView::NoDragDrop);
    connect(mWlb, &QListWidget::itemSelectionChanged, this, &RecWrdPlyWin::wlb_Change);

    // One exclusive group across the three boxes keeps a single category on.
    mWrdTypGroup = new QButtonGroup(this);
    mWrdTypGroup->setObjectName(QStringLiteral("WrdTypGroup"));
    mGroupBox1 = MakeBox(
        c, QStringLiteral("GroupBox1"), QStringLiteral("Standard Mode"), QRect(183, 40, 160, 230));
    for (int i = 0; i <= kBox1Last; ++i)
        AddCategory(i, mGroupBox1, 60 + 20 * i);
    // Checked before idToggled is connected below, so no refill runs during construction;
    // Event_Open does the first one.
    mWrdTypRB[0]->setChecked(true);
    mGroupBox2 = MakeBox(
        c, QStringLiteral("GroupBox2"), QStringLiteral("Special Mode"), QRect(183, 280, 160, 249));
    for (int i = kBox1Last + 1; i <= kBox2Last; ++i)
        AddCategory(i, mGroupBox2, 300 + 20 * (i - kBox1Last - 1));
    connect(mWrdTypGroup, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            WrdTypRB_Action(id);
    });
}

void RecWrdPlyWin::AddCategory(int index, QGroupBox *box, int windowTop)
{
    // Positions are given in content coordinates and made relative to the box by subtracting its
    // position; index 0 in GroupBox1 at (183, 40) with windowTop 60 lands at (9, 20).
    const QPoint at = QPoint(index <= kBox1Last ? 192 : 193, windowTop) - box->pos();
    auto *button = Place(new QRadioButton(VoiceCategories::CreationCaption(index), box),
        QStringLiteral("WrdTypRB%1").arg(index), QRect(at, QSize(150, 20)));
    mWrdTypRB[size_t(index)] = button;
    // The button's id is its category index, which idToggled hands to WrdTypRB_Action.
    mWrdTypGroup->addButton(button, index);
}

// The playback column, the card root row, the hidden continuous-play set and
// the third category box.
void RecWrdPlyWin::CreateControls1()
{
    QWidget *c = mContent;
    mPlayBB
        = MakeButton(c, QStringLiteral("PlayBB"), QStringLiteral("Play"), QRect(366, 133, 70, 50));
    connect(mPlayBB, &QPushButton::clicked, this, &RecWrdPlyWin::PlayBB_Action);

    mVolSld
        = Place(new QSlider(Qt::Vertical, c), QStringLiteral("VolSld"), QRect(390, 233, 24, 160));
    mVolSld->setRange(0, 100);
    // Starts from mVol (50) so the slider, VolLB and any new sound's volume agree.
    mVolSld->setValue(mVol);
    mVolSld->setSingleStep(1);
    mVolSld->setPageStep(20);
    mVolSld->setTracking(true);
    mVolSld->setTickPosition(QSlider::NoTicks);
    connect(mVolSld, &QSlider::valueChanged, this, &RecWrdPlyWin::VolSld_ValueChanged);

    mLabel1 = MakeLabel(c, QStringLiteral("Label1"), QStringLiteral("Volume"),
        QRect(366, 188, 70, 20), Qt::AlignHCenter);

    mFolderBB
        = MakeButton(c, QStringLiteral("FolderBB"), Localize::kSelectHart(), QRect(368, 7, 70, 26));
    connect(mFolderBB, &QPushButton::clicked, this, &RecWrdPlyWin::FolderBB_Action);

    mRecEF = Place(new QLineEdit(c), QStringLiteral("RecEF"), QRect(10, 8, 346, 22));
    mRecEF->setReadOnly(true);
    mRecEF->setPlaceholderText(Localize::kSelectRoruhartfolder());

    // The continuous and random play set is laid out but never shown or used.
    mFolderBB1 = MakeButton(
        c, QStringLiteral("FolderBB1"), QStringLiteral("連続再生"), QRect(366, 408, 70, 26));
    mFolderBB1->setCheckable(true);
    mFolderBB1->hide();
    mFolderBB11 = MakeButton(c, QStringLiteral("FolderBB11"), QStringLiteral("ランダム再生"),
        QRect(366, 446, 70, 26), kSmallTextPixels);
    mFolderBB11->setCheckable(true);
    mFolderBB11->hide();
    mLabel2 = MakeLabel(c, QStringLiteral("Label2"), QStringLiteral("再生間隔"),
        QRect(366, 484, 70, 20), Qt::AlignLeft);
    mLabel2->hide();
    mComboBox1 = Place(new QComboBox(c), QStringLiteral("ComboBox1"), QRect(366, 507, 70, 20));
    mComboBox1->addItems({QStringLiteral("0.5秒"), QStringLiteral("1秒"), QStringLiteral("3秒"),
        QStringLiteral("5秒"), QStringLiteral("10秒"), QStringLiteral("15秒"),
        QStringLiteral("30秒"), QStringLiteral("60秒")});
    mComboBox1->setCurrentIndex(2);
    mComboBox1->hide();
    mPlayInterval = new QTimer(this);
    mPlayInterval->setObjectName(QStringLiteral("PlayInterval"));
    mPlayInterval->setInterval(kPlayIntervalMs);

    mPlayTimer = new QTimer(this);
    mPlayTimer->setObjectName(QStringLiteral("PlayTimer"));
    mPlayTimer->setInterval(kPlayTimerMs);
    connect(mPlayTimer, &QTimer::timeout, this, &RecWrdPlyWin::PlayTimer_Action);
    // Runs for the window's whole life every 200 ms, updating loading progress and the Play
    // caption.
    mPlayTimer->start();

    mVolLB = MakeLabel(c, QStringLiteral("VolLB"), QString::number(mVol), QRect(366, 209, 70, 20),
        Qt::AlignHCenter);

    mVoiceTypeGroup = new QButtonGroup(this);
    mVoiceTypeGroup->setObjectName(QStringLiteral("VoiceTypeGroup"));
    const QString tableCaptions[kTableButtonCount]
        = {QStringLiteral("認識語"), QStringLiteral("ロル"), QStringLiteral("ロル本体")};
    const int tableTops[kTableButtonCount] = {55, 79, 103};
    for (int i = 0; i < kTableButtonCount; ++i) {
        auto *button = Place(new QRadioButton(tableCaptions[i], c),
            QStringLiteral("VoiceTypeRB%1").arg(i), QRect(366, tableTops[i], 70, 20));
        mVoiceTypeRB[size_t(i)] = button;
        mVoiceTypeGroup->addButton(button, i);
    }
    mVoiceTypeRB[0]->setChecked(true);
    // Hidden but still in the group, so VoiceTypeRB(2) returns it and it takes part in
    // exclusivity.
    mVoiceTypeRB[2]->hide();
    connect(mVoiceTypeGroup, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            VoiceTypeRB_Action(id);
    });

    // The third box comes after the table choice, and in it "all" before
    // "other" above it: keyboard focus follows this creation order.
    mGroupBox3 = MakeBox(c, QStringLiteral("GroupBox3"), QString(), QRect(183, 541, 160, 60));
    AddCategory(VoiceCategories::kAll, mGroupBox3, 571);
    AddCategory(VoiceCategories::kOther, mGroupBox3, 551);

    mCopyBB = MakeButton(c, QStringLiteral("CopyBB"), Localize::kCopy(), QRect(366, 578, 70, 22));
    // Stays disabled until SetSoundFile finds a regular file for a row that can be written as a
    // PLAY line.
    mCopyBB->setEnabled(false);
    connect(mCopyBB, &QPushButton::clicked, this, &RecWrdPlyWin::CopyBB_Action);

    // Below the columns: a sound that cannot be played says why here.
    mNoteLB = MakeLabel(c, QStringLiteral("NoteLB"), QString(), QRect(10, kNoteTop, 430, 0),
        Qt::AlignLeft | Qt::AlignTop);
    mNoteLB->setWordWrap(true);
    mNoteLB->setContentsMargins(0, kNotePadding, 0, 0);
    // As high as a note broken into that many lines.
    const QStringList lines(kNoteLines, QStringLiteral("X"));
    ReserveNote(NoticeLine::Break(lines.join(QLatin1Char(' ')), mNoteLB->font(), 1).height
        + 2 * kNotePadding);
}

void RecWrdPlyWin::Event_Open()
{
    // The card root comes from the remembered HartFolder, and the read-only field shows its
    // displayed form.
    mCard.SetUpFromRoot(Common::G().HartFolder);
    mRecEF->setText(mCard.ShownRoot());
    mNData = VoiceTables::LoadTable(VoiceTables::RecognitionWordTable());
    mVData = VoiceTables::LoadTable(VoiceTables::VoiceTable());
    // Zero matches the buttons checked at construction: the first category and the
    // recognition-word table.
    mType = 0;
    mVType = 0;
    // Captions are set for the table before the list is filled, so buttons and rows describe the
    // same table.
    VoiceKindName();
    SelectTypeRB();
    // The shared flag and the menu refresh let the menu bar reflect that the player is open.
    Common::G().RecWrdPlyWinOpen = true;
    MenuBar1::Get()->RefreshSoon();
}

void RecWrdPlyWin::closeEvent(QCloseEvent *event)
{
    Event_Close();
    // The base handler accepts the event; with WA_DeleteOnClose the window is then deleted.
    QWidget::closeEvent(event);
}

void RecWrdPlyWin::Event_Close()
{
    // From here on the accessor builds a new window rather than hand out this closing one.
    if (gRecWrdPlyWin == this)
        gRecWrdPlyWin = nullptr;
    // Cleared before deletion so the menu bar no longer treats the player as open.
    Common::G().RecWrdPlyWinOpen = false;
    MenuBar1::Get()->RefreshSoon();
}

void RecWrdPlyWin::WrdTypRB_Action(int index)
{
    // The button group has already switched the previous category off.
    mType = index;
    // Only the category changes; the table choice in mVType stays.
    SelectTypeRB();
}

void RecWrdPlyWin::VoiceTypeRB_Action(int index)
{
    // The category stays selected while its caption and rows switch to the other table.
    mVType = index;
    VoiceKindName();
    SelectTypeRB();
}

void RecWrdPlyWin::wlb_Change()
{
    SetSoundFile();
}

void RecWrdPlyWin::SelectTypeRB()
{
    // Without the blocker, clearing and adding rows could fire wlb_Change repeatedly; one explicit
    // call follows instead.
    const QSignalBlocker quiet(mWlb);
    mWlb->clear();
    // A value of 0 reads the recognition-word table; any other value reads the voice table.
    const VoiceTables::TextGrid &table = mVType == 0 ? mNData : mVData;
    for (const VoiceCategories::ListRow &row : VoiceCategories::SelectRows(table, mVType, mType)) {
        auto *item = new QListWidgetItem(row.text, mWlb);
        // The tag, not the shown text, is what SetSoundFile passes to the card to find the file.
        item->setData(Qt::UserRole, row.tag);
    }
    // The refill leaves no row selected; the sound follows as for any change.
    wlb_Change();
}

void RecWrdPlyWin::VoiceKindName()
{
    // Only the listed members are relabeled for the table; the remaining buttons keep their
    // creation captions.
    for (const int member : VoiceCategories::kTableCaptionMembers)
        mWrdTypRB[size_t(member)]->setText(VoiceCategories::TableCaption(member, mVType));
}
