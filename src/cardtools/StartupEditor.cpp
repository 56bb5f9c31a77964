#include "cardtools/StartupEditor.h"

#include "cardtools/CardFile.h"
#include "cardtools/ChooseFile.h"
#include "cardtools/FileNameLine.h"
#include "cardtools/OffsetArrows.h"
#include "cardtools/StartupTemplate.h"
#include "cardtools/StatusLine.h"
#include "cardtools/ToolFrame.h"
#include "common/AtomicSave.h"
#include "common/CardText.h"
#include "common/Common.h"
#include "common/Limbs.h"
#include "common/Localize.h"
#include "shell/ChangedFileQuestion.h"
#include "shell/MenuBar1.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {

QPointer<StartupEditor> gWindow;

constexpr int kContentWidth = 777;
constexpr int kContentHeight = 448;
constexpr int kDefaultRightGap = 20; // DefaultPB keeps this distance to the right edge
constexpr QRect kDefaultPlace(668, 14, 89, 20);

// Help texts of the arrows, member 1 (servo ID 2) first: the sign convention of each joint.
const char *const kArrowHelp[StartupSettings::kLastOffset] = {
    "＋:内転、ー：外転",
    "＋:股屈曲、ー：股伸展",
    "＋:膝伸展、ー：膝屈曲",
    "＋:底屈、ー：背屈",
    "＋:外反、ー：内反",
    "＋:股外転、ー：股内転",
    "＋:股伸展、ー：股屈曲",
    "",
    "＋:足背屈、ー：底屈",
    "＋:外反、ー：内反",
    "＋:右回旋、ー：左回旋",
    "＋:右回旋、ー：左回旋",
    "＋:右屈、ー：左屈",
    "＋:後屈、ー：前屈",
    "＋:肩屈曲、ー：肩伸展",
    "＋:内転、ー：外転",
    "＋:肘屈曲、ー：伸展",
    "＋:伸展、ー：屈曲",
    "＋:外転、ー：内転",
    "＋:伸展、ー：屈曲",
};

// The grid of offset fields by body area: each row's caption, top and limb.
struct GridRow
{
    QString (*caption)();
    int top;
    Common::Limb limb;
};

const GridRow kGridRows[] = {
    {&Localize::kHead, 230, Common::Limb::Head},
    {&Localize::kArmR, 265, Common::Limb::RightArm},
    {&Localize::kArmL, 300, Common::Limb::LeftArm},
    {&Localize::kWaist, 335, Common::Limb::Waist},
    {&Localize::kLegR, 370, Common::Limb::RightLeg},
    {&Localize::kLegL, 405, Common::Limb::LeftLeg},
};
constexpr int kColumnStep = 140;

} // namespace

StartupEditor *StartupEditor::Get()
{
    return ToolFrame::Shown(gWindow, [] { return new StartupEditor; });
}

StartupEditor *StartupEditor::IfOpen()
{
    return gWindow;
}

StartupEditor::StartupEditor()
{
    Layout();
    CreateControls();
    // The line is sized against the content area, which the frame's layout
    // gives its size only once laid out: before that the line would grow the
    // window for want of room.
    layout()->activate();
    UpdateSave(); // says why Save is off before any Load
    Event_Open();
}

StartupEditor::~StartupEditor() = default;

void StartupEditor::Layout()
{
    mContent = ToolFrame::Build(this, QStringLiteral("StartupEditor"), Localize::kSTARTUPEDITOR(),
        {kContentWidth, kContentHeight});
    mContent->installEventFilter(this);
}

QLabel *StartupEditor::AddLabel(const QString &name, const QString &text, QRect place)
{
    auto *label = new QLabel(text, mContent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QPushButton *StartupEditor::AddButton(const QString &name, const QString &text, QRect place)
{
    auto *button = new QPushButton(text, mContent);
    button->setObjectName(name);
    button->setGeometry(place);
    button->setAutoDefault(false);
    return button;
}

QLineEdit *StartupEditor::AddField(const QString &name, const QString &text, QRect place)
{
    auto *field = new QLineEdit(text, mContent);
    field->setObjectName(name);
    field->setGeometry(place);
    return field;
}

void StartupEditor::CreateControls()
{
    CreateControls0();
    CreateControls1();
    CreateControls2();
    SetTabOrder();
}

// The buttons and the settings above the grid.
void StartupEditor::CreateControls0()
{
    OpenPB = AddButton(QStringLiteral("OpenPB"), Localize::kLoad(), {134, 14, 80, 20});
    SavePB = AddButton(QStringLiteral("SavePB"), Localize::kSaveB(), {235, 14, 80, 20});
    SavePB->setEnabled(false);
    DefaultPB = AddButton(QStringLiteral("DefaultPB"), Localize::kDefault(), kDefaultPlace);
    RbNameLv = AddLabel(QStringLiteral("RbNameLv"), Localize::kRoboNameC(), {20, 55, 100, 20});
    FqLv = AddLabel(QStringLiteral("FqLv"), Localize::kBasiccontrolcycleC(), {20, 87, 100, 20});
    RbNameEf = AddField(QStringLiteral("RbNameEf"), QStringLiteral("dedad4"), {154, 54, 121, 22});
    VolLv = AddLabel(QStringLiteral("VolLv"), Localize::kVoiceAttenuatorC(), {20, 120, 100, 20});
    VolPm = new QComboBox(mContent);
    VolPm->setObjectName(QStringLiteral("VolPm"));
    VolPm->setGeometry(154, 119, 80, 20);
    for (int position = 0; position < StartupSettings::kAttenuatorPositions; ++position)
        VolPm->addItem(QString::number(position));
    VolPm->setCurrentIndex(0);
    FqEf = AddField(QStringLiteral("FqEf"), QStringLiteral("16667"), {154, 86, 121, 22});

    connect(OpenPB, &QPushButton::clicked, this, &StartupEditor::OpenPB_Action);
    connect(SavePB, &QPushButton::clicked, this, &StartupEditor::SavePB_Action);
    connect(DefaultPB, &QPushButton::clicked, this, &StartupEditor::DefaultPB_Action);
    connect(RbNameEf, &QLineEdit::textChanged, this, &StartupEditor::UpdateSave);
    connect(FqEf, &QLineEdit::textChanged, this, &StartupEditor::UpdateSave);
    connect(VolPm, &QComboBox::currentIndexChanged, this, &StartupEditor::UpdateSave);
}

// The offset grid, a row per body area.
void StartupEditor::CreateControls1()
{
    for (std::size_t row = 0; row < std::size(kGridRows); ++row) {
        const GridRow &r = kGridRows[row];
        AreaLv[row]
            = AddLabel(QStringLiteral("AreaLv(%1)").arg(row), r.caption(), {5, r.top, 54, 20});
        const Common::LimbServos servos = Common::ServosOf(r.limb);
        for (int id = servos.firstId; id <= servos.lastId; ++id)
            CreateGridMember(id - 1, r.top, id - servos.firstId);
    }
}

void StartupEditor::CreateGridMember(int index, int top, int column)
{
    const int left = kColumnStep * column;
    SvLv[index] = AddLabel(QStringLiteral("SvLv(%1)").arg(index),
        QStringLiteral("ID%1:").arg(index + 1), {71 + left, top + 1, 40, 20});
    SvEf[index] = AddField(
        QStringLiteral("SvEf(%1)").arg(index), QStringLiteral("0"), {116 + left, top, 40, 22});
    SvEf[index]->setAlignment(Qt::AlignRight);
    SvUd[index] = new OffsetArrows(mContent);
    SvUd[index]->setObjectName(QStringLiteral("SvUd(%1)").arg(index));
    SvUd[index]->setGeometry(160 + left, top, 13, 23);
    SvUd[index]->setToolTip(QString::fromUtf8(kArrowHelp[index - 1]));
    connect(SvEf[index], &QLineEdit::textChanged, this, [this, index] { SvEf_TextChange(index); });
    connect(SvUd[index], &OffsetArrows::Down, this, [this, index] { SvUd_Down(index); });
    connect(SvUd[index], &OffsetArrows::Up, this, [this, index] { SvUd_Up(index); });
}

// The grid heading, the initial motion and the status line.
void StartupEditor::CreateControls2()
{
    VolLv1 = AddLabel(QStringLiteral("VolLv1"), Localize::kOffset(), {12, 200, 100, 20});
    VolLv1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont underlined = VolLv1->font();
    underlined.setUnderline(true);
    VolLv1->setFont(underlined);
    InitFilePB = AddButton(QStringLiteral("InitFilePB"), Localize::kRefer(), {540, 153, 70, 20});
    InitFilePB->setEnabled(false);
    InitFileEf = AddField(QStringLiteral("InitFileEf"),
        QString::fromUtf8("main5_InitFlag確認補完無し_シーン1固定0415_test2.DO4"),
        {154, 152, 380, 22});
    FqLv1 = AddLabel(QStringLiteral("FqLv1"), Localize::kInitialMotionC(), {20, 153, 100, 20});
    RbNameLv1
        = AddLabel(QStringLiteral("RbNameLv1"), QStringLiteral("STARTUP.XML"), {20, 14, 100, 20});
    FileLv = new FileNameLine(mContent, QStringLiteral("FileLv"), {330, 14, 320, 20});
    // Why Save is disabled, why the last Load, Save or Refer failed, or what
    // the last Save wrote: in the free band right of the settings, whose eight
    // lines hold a message with two long card paths at the window's own size.
    StatusLv = new StatusLine(mContent, QStringLiteral("StatusLv"), {290, 44, 467, 16}, 104);

    connect(InitFilePB, &QPushButton::clicked, this, &StartupEditor::InitFilePB_Action);
    connect(InitFileEf, &QLineEdit::textChanged, this, &StartupEditor::UpdateSave);
}

void StartupEditor::SetTabOrder()
{
    QList<QWidget *> order = {OpenPB, SavePB, DefaultPB, RbNameEf, VolPm, FqEf};
    for (int i = StartupSettings::kFirstOffset; i <= StartupSettings::kLastOffset; ++i)
        order.append(SvEf[i]);
    order << InitFilePB << InitFileEf;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

bool StartupEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Only Default follows the right edge; everything else keeps its place.
    if (watched == mContent && event->type() == QEvent::Resize)
        DefaultPB->move(
            mContent->width() - kDefaultRightGap - kDefaultPlace.width(), kDefaultPlace.top());
    return QWidget::eventFilter(watched, event);
}

void StartupEditor::Event_Open()
{
    Common::G().StartupEditorOpen = true;
    MenuBar1::Get()->RefreshSoon();
}

void StartupEditor::Event_Close()
{
    Common::G().StartupEditorOpen = false;
    MenuBar1::Get()->RefreshSoon();
}

void StartupEditor::closeEvent(QCloseEvent *event)
{
    if (!MayClose()) {
        event->ignore();
        return;
    }
    // A closing window is gone for every caller, even before it is deleted.
    if (gWindow == this)
        gWindow = nullptr;
    Event_Close();
    event->accept();
}

bool StartupEditor::MayClose()
{
    if (!mCloseAgreed)
        mCloseAgreed = MayDropChanges(QStringLiteral("closing"));
    return mCloseAgreed;
}

void StartupEditor::CancelClose()
{
    mCloseAgreed = false;
}

bool StartupEditor::Changed() const
{
    return !mStartUpFile.isEmpty() && CurrentFields() != mKeptFields;
}

bool StartupEditor::MayDropChanges(const QString &moment)
{
    if (!Changed())
        return true;
    const QString file = QDir::toNativeSeparators(mStartUpFile);
    // Save is offered only where it can write: one that is refused writes
    // nothing and leaves the window as it was, the question answered for nothing.
    const QString problem = mStartUpData.Check(CurrentFields()).problem;
    if (!problem.isEmpty())
        return UnsavedWork::AskToDiscard(this,
            QStringLiteral("The changes to \"%1\" cannot be saved. %2\n\nDiscard them before %3?")
                .arg(file, problem, moment));
    const QString question
        = QStringLiteral("Save the changes to \"%1\" before %2?").arg(file, moment);
    return UnsavedWork::AskToSave(this, question, [this] {
        SavePB_Action();
        return !Changed();
    });
}

// ---- Behaviour ----

void StartupEditor::SetStartupData(const QByteArray &bytes)
{
    ShowFields(StartupSettings::Read(bytes).fields);
}

void StartupEditor::ShowFields(const StartupSettings::Fields &f)
{
    mFilling = true;
    RbNameEf->setText(f.name);
    FqEf->setText(f.cycle);
    VolPm->setCurrentIndex(f.attenuator);
    InitFileEf->setText(f.initialMotion);
    for (int i = StartupSettings::kFirstOffset; i <= StartupSettings::kLastOffset; ++i)
        SvEf[i]->setText(f.offsets[i]);
    mFilling = false;
    UpdateSave();
}

StartupSettings::Fields StartupEditor::CurrentFields() const
{
    StartupSettings::Fields f;
    f.name = RbNameEf->text();
    f.cycle = FqEf->text();
    f.attenuator = VolPm->currentIndex();
    f.initialMotion = InitFileEf->text();
    for (int i = StartupSettings::kFirstOffset; i <= StartupSettings::kLastOffset; ++i)
        f.offsets[i] = SvEf[i]->text();
    return f;
}

void StartupEditor::UpdateSave()
{
    if (!StatusLv || mFilling) // still building the controls, or filling them
        return;
    using Kind = StatusLine::Kind;
    if (mStartUpFile.isEmpty()) {
        SavePB->setEnabled(false);
        if (mFailure.isEmpty())
            StatusLv->Show(
                QStringLiteral("No STARTUP.XML is loaded: Load one to save settings into it."),
                Kind::Note);
        else
            StatusLv->Show(mFailure); // names the file that could not be loaded
        return;
    }
    const StartupSettings::Review review = mStartUpData.Check(CurrentFields());
    SavePB->setEnabled(review.problem.isEmpty());
    // The last action's failure stays until the next action; why Save is off
    // is said for as long as it holds, so the line never shows a reason that
    // the fields have left behind, nor a grey Save without one.
    QStringList problems;
    if (!mFailure.isEmpty())
        problems.append(mFailure);
    if (!review.problem.isEmpty())
        problems.append(review.problem);
    // What the file lacks no field mends, Default included: only another file does.
    if (!mStartUpData.Settings().unsavable.isEmpty())
        problems.append(QStringLiteral("To save, Load a STARTUP.XML that holds every setting "
                                       "once; Default only fills the fields."));
    if (!problems.isEmpty())
        StatusLv->Show(problems.join(u' '));
    else if (!mSaved.isEmpty() && !review.changes) // nothing changed since
        StatusLv->Show(
            QStringLiteral("Saved %1.").arg(QDir::toNativeSeparators(mSaved)), Kind::Note);
    else if (!mUnreadable.isEmpty())
        StatusLv->Show(
            QStringLiteral("Bytes the card encoding cannot read, kept as they are: ") + mUnreadable,
            Kind::Note);
    else
        StatusLv->Show(QString());
}

void StartupEditor::OpenPB_Action()
{
    if (!MayDropChanges(QStringLiteral("loading another file")))
        return;
    const QString file = ChooseFile(this, QString(), QStringLiteral("XMLFILE"), {mStartUpFile});
    if (file.isEmpty())
        return;
    // Read first: a file that cannot be read leaves the editor on the file it had.
    QByteArray bytes;
    mSaved.clear();
    mFailure = CardFile::Read(file, bytes, StartupSettings::kFileBytesMax);
    if (!mFailure.isEmpty()) {
        UpdateSave();
        return;
    }
    mStartUpFile = file;
    FileLv->ShowFile(file);
    mStartUpData = StartupSettings::Document(bytes);
    mStamp = FileStamp::Take(file, bytes);
    mUnreadable = mStartUpData.Settings().unreadable;
    InitFilePB->setEnabled(true);
    ShowFields(mStartUpData.Settings().fields);
    mKeptFields = CurrentFields();
}

void StartupEditor::SavePB_Action()
{
    if (mStartUpFile.isEmpty())
        return;
    const StartupSettings::Fields fields = CurrentFields();
    // A setting that cannot be written keeps Save disabled and is shown while
    // it stands (UpdateSave), and the questions on closing and loading offer
    // no Save then; this holds should Save be reached all the same.
    if (!mStartUpData.Check(fields).problem.isEmpty()) {
        mSaved.clear();
        UpdateSave();
        return;
    }
    const StartupSettings::Written written = mStartUpData.Write(fields);
    if (!written.ok()) { // a file the editor could not open again
        mSaved.clear();
        mFailure = written.problem;
        UpdateSave();
        return;
    }
    if (!ChangedFileQuestion::MaySave(this, mStamp, mStartUpFile))
        return;
    mSaved.clear();
    // A file moved away since it was read is made anew no more open than it was.
    mFailure = AtomicSave::Write(mStartUpFile, written.bytes, mStamp.NewFileLimit(mStartUpFile));
    if (mFailure.isEmpty()) {
        mStartUpData = StartupSettings::Document(written.bytes);
        mStamp = FileStamp::Take(mStartUpFile, written.bytes);
        mSaved = mStartUpFile;
        mKeptFields = fields;
    }
    UpdateSave();
}

void StartupEditor::DefaultPB_Action()
{
    mFailure.clear();
    mSaved.clear();
    SetStartupData(CardText::Encode(StartupTemplate()).bytes);
}

void StartupEditor::InitFilePB_Action()
{
    const QString program = ChooseFile(this, QString(), QStringLiteral("DO4FILE"), {mStartUpFile});
    if (program.isEmpty())
        return;
    const QString path = StartupSettings::InitialMotionPath(mStartUpFile, program);
    mSaved.clear();
    if (path.isEmpty()) {
        mFailure = QStringLiteral(
            "The initial motion must lie in the folder of STARTUP.XML or below it.");
        UpdateSave();
        return;
    }
    mFailure.clear();
    InitFileEf->setText(path);
    UpdateSave();
}

void StartupEditor::SvEf_TextChange(int index)
{
    QLineEdit *field = SvEf[index];
    const QString clamped = StartupSettings::ClampedOffsetText(field->text());
    if (clamped != field->text())
        field->setText(clamped); // comes back here once, then stays
    else
        UpdateSave();
}

void StartupEditor::SvUd_Down(int index)
{
    SvEf[index]->setText(StartupSettings::SteppedOffsetText(SvEf[index]->text(), -1));
}

void StartupEditor::SvUd_Up(int index)
{
    SvEf[index]->setText(StartupSettings::SteppedOffsetText(SvEf[index]->text(), 1));
}
