#include "cardtools/RoruCharWin.h"

#include "cardtools/CharacterFile.h"
#include "cardtools/ChooseFile.h"
#include "cardtools/FileNameLine.h"
#include "cardtools/StatusLine.h"
#include "cardtools/ToolFrame.h"
#include "common/Common.h"
#include "common/FileTypes.h"
#include "common/Localize.h"
#include "shell/ChangedFileQuestion.h"
#include "shell/MenuBar1.h"
#include "shell/MessageText.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

namespace {

QPointer<RoruCharWin> gWindow;

constexpr int kContentWidth = 424;
constexpr int kContentHeight = 98;
constexpr int kFontPixels = 11;

struct RadioSpec
{
    QString (*caption)();
    int left;
    int top;
};

const RadioSpec kRadios[CharacterFile::kSelections] = {
    {&Localize::kNotSet, 30, 15},
    {&Localize::kNaughty, 30, 58},
    {&Localize::kNormal, 160, 58},
    {&Localize::kOptimistic, 290, 58},
};

} // namespace

RoruCharWin *RoruCharWin::Get()
{
    return ToolFrame::Shown(gWindow, [] { return new RoruCharWin; });
}

RoruCharWin *RoruCharWin::IfOpen()
{
    return gWindow;
}

RoruCharWin::RoruCharWin()
{
    Layout();
    CreateControls();
    Event_Open();
}

RoruCharWin::~RoruCharWin() = default;

void RoruCharWin::Layout()
{
    mContent = ToolFrame::Build(this, QStringLiteral("RoruCharWin"), Localize::kRoruChar(),
        {kContentWidth, kContentHeight});
}

void RoruCharWin::CreateControls()
{
    QFont font = this->font();
    font.setPixelSize(kFontPixels);
    CharGroup = new QButtonGroup(this);
    CharGroup->setObjectName(QStringLiteral("CharGroup"));
    for (int i = 0; i < CharacterFile::kSelections; ++i) {
        CharRb[i] = new QRadioButton(kRadios[i].caption(), mContent);
        CharRb[i]->setObjectName(QStringLiteral("CharRb(%1)").arg(i));
        CharRb[i]->setGeometry(kRadios[i].left, kRadios[i].top, 100, 20);
        CharRb[i]->setFont(font);
        CharGroup->addButton(CharRb[i], i);
    }
    CharRb[0]->setChecked(true);
    PushButton3 = new QPushButton(Localize::kLoad(), mContent);
    PushButton3->setObjectName(QStringLiteral("PushButton3"));
    PushButton3->setGeometry(218, 15, 80, 20);
    PushButton2 = new QPushButton(Localize::kSaveB(), mContent);
    PushButton2->setObjectName(QStringLiteral("PushButton2"));
    PushButton2->setGeometry(324, 15, 80, 20);
    for (QPushButton *button : {PushButton2, PushButton3}) {
        button->setFont(font);
        button->setAutoDefault(false);
    }
    FileLv = new FileNameLine(mContent, QStringLiteral("FileLv"), {30, 37, 374, 18});
    FileLv->setFont(font);
    // What the last Load or Save did, or why it did not happen; the window
    // grows for a longer message.
    StatusLv = new StatusLine(mContent, QStringLiteral("StatusLv"), {10, 80, 404, 16}, 200);

    setTabOrder(CharRb[1], CharRb[2]);
    setTabOrder(CharRb[2], CharRb[3]);
    setTabOrder(CharRb[3], CharRb[0]);
    setTabOrder(CharRb[0], PushButton2);
    setTabOrder(PushButton2, PushButton3);

    connect(PushButton2, &QPushButton::clicked, this, &RoruCharWin::PushButton2_Action);
    connect(PushButton3, &QPushButton::clicked, this, &RoruCharWin::PushButton3_Action);
}

void RoruCharWin::Event_Open()
{
    Common::G().RoruCharWinOpen = true;
    MenuBar1::Get()->RefreshSoon();
}

void RoruCharWin::Event_Close()
{
    Common::G().RoruCharWinOpen = false;
    MenuBar1::Get()->RefreshSoon();
}

void RoruCharWin::closeEvent(QCloseEvent *event)
{
    if (!MayClose()) {
        event->ignore();
        return;
    }
    if (gWindow == this)
        gWindow = nullptr;
    Event_Close();
    event->accept();
}

int RoruCharWin::Selection() const
{
    return std::max(0, CharGroup->checkedId());
}

bool RoruCharWin::MayClose()
{
    if (!mCloseAgreed)
        mCloseAgreed = MayDropChange(QStringLiteral("closing"));
    return mCloseAgreed;
}

void RoruCharWin::CancelClose()
{
    mCloseAgreed = false;
}

bool RoruCharWin::MayDropChange(const QString &moment)
{
    if (Selection() == mKeptSelection)
        return true;
    const QString question = mCharFile.isEmpty()
        ? QStringLiteral("The chosen character is not saved in a character file. Save it before "
                         "%1?")
              .arg(moment)
        : QStringLiteral("Save the changed character to \"%1\" before %2?")
              .arg(QDir::toNativeSeparators(mCharFile), moment);
    return UnsavedWork::AskToSave(this, question, [this] {
        PushButton2_Action();
        return Selection() == mKeptSelection;
    });
}

// Save: into the loaded file, or into one chosen now (for this Save only).
void RoruCharWin::PushButton2_Action()
{
    QString target = mCharFile;
    QByteArray reserved = mReserved;
    FileStamp stamp = mStamp;
    if (target.isEmpty() && !ChooseSaveTarget(target, reserved, stamp))
        return;
    if (!ChangedFileQuestion::MaySave(this, stamp, target))
        return;
    // A file moved away since it was read is made anew no more open than it was.
    const QString failure
        = CharacterFile::Save(target, Selection(), reserved, stamp.NewFileLimit(target));
    if (!failure.isEmpty()) {
        StatusLv->Show(failure);
        return;
    }
    if (target == mCharFile)
        mStamp = FileStamp::Take(target);
    mLastFile = target;
    mKeptSelection = Selection();
    QString done = QStringLiteral("Saved %1.").arg(QDir::toNativeSeparators(target));
    const QString kept = CharacterFile::ReservedNote(reserved);
    if (!kept.isEmpty())
        done += QLatin1Char(' ') + kept;
    StatusLv->Show(done, StatusLine::Kind::Note);
}

// A name typed anew makes a new file. An existing file was not read by this
// window, so it is replaced only when it is a character file and the user
// agrees; what the robot keeps in its reserved bytes stays. Any other file is
// refused as Load refuses it, so a log the robot wrote is never overwritten.
bool RoruCharWin::ChooseSaveTarget(QString &target, QByteArray &reserved, FileStamp &stamp)
{
    target = ChooseFile(this, Localize::kSelectCharactorFile(), QStringLiteral("LOGFILE"),
        {mLastFile}, Localize::kSaveB(), ChooseFileMode::ExistingOrNew);
    if (target.isEmpty())
        return false;
    // A name typed without an extension ("CHAR") gets ".LOG", or Load would
    // not list the file; what stands at that name is then judged below.
    target = FileTypes::WithExtension(QStringLiteral("LOGFILE"), target);
    const QFileInfo info(target);
    if (!info.exists() && !info.isSymLink()) {
        reserved.clear();
        stamp = FileStamp();
        return true;
    }
    // Taken before the read, so that a change made in between is asked about.
    stamp = FileStamp::Take(target);
    const CharacterFile::Loaded existing = CharacterFile::Load(target);
    if (!existing.selection) {
        StatusLv->Show(existing.error);
        return false;
    }
    QMessageBox box(QMessageBox::Warning, windowTitle(),
        QStringLiteral("\"%1\" already holds a character. Replace it with the chosen one? Its "
                       "reserved bytes 3 to 8 are kept.")
            .arg(QDir::toNativeSeparators(target)),
        QMessageBox::Save | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("ReplaceQuestion"));
    MessageText::Fit(&box);
    box.setDefaultButton(QMessageBox::Cancel);
    if (box.exec() != QMessageBox::Save)
        return false;
    reserved = existing.reserved;
    return true;
}

// Load: a character file selects its character and becomes the Save target;
// any other file changes nothing.
void RoruCharWin::PushButton3_Action()
{
    if (!MayDropChange(QStringLiteral("loading another file")))
        return;
    const QString file = ChooseFile(
        this, Localize::kSelectCharactorFile(), QStringLiteral("LOGFILE"), {mLastFile});
    if (file.isEmpty())
        return;
    const CharacterFile::Loaded loaded = CharacterFile::Load(file);
    if (!loaded.selection) {
        StatusLv->Show(loaded.error);
        return;
    }
    CharRb[*loaded.selection]->setChecked(true);
    mCharFile = file;
    mLastFile = file;
    mReserved = loaded.reserved;
    mStamp = FileStamp::Take(file);
    mKeptSelection = *loaded.selection;
    FileLv->ShowFile(file);
    StatusLv->Show(CharacterFile::ReservedNote(loaded.reserved), StatusLine::Kind::Note);
}
