#include "motion/TestExport.h"

#include "common/AtomicSave.h"
#include "common/CardFieldText.h"
#include "common/Common.h"
#include "common/RegularFile.h"
#include "do4/model/Do4Document.h"
#include "do4/model/Do4Text.h"
#include "do4/model/MEditClass.h"
#include "do4/model/NewDocTemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace TestExport {

namespace {

using Block = Do4Document::Block;

// The home pose of the head moves in 50 units of 20 ms.
constexpr int kHomeTimeUnits = 50;
constexpr int kPoseTimeUnitMs = 20;
// Block IDs: the header record is 0, the head's blocks 1 to 3 (the home pose
// 2), and the steps follow.
constexpr int kHomePoseId = 2;
constexpr int kFirstStepId = 4;

// A block at its place in the drawing, with none of the jumps, waits and
// returns that a new block of its type starts with: in the test program the
// step blocks follow one another, and only the home pose and the last step jump.
Block NewBlock(
    const QString &name, int type, int id, int x, int y, int blueArrow = 6, int redArrow = 6)
{
    auto block = std::make_shared<MEditClass>(name, type, id, -1);
    block->SetPlace(x, y, blueArrow, redArrow);
    block->mJump.clear();
    block->mJumpID.clear();
    block->mWait = false;
    block->mReturn = false;
    return block;
}

// A pose waits for the controller. Its powers are those of a new pose block:
// on for the limb servos, whatever the script line holds.
Block Pose(const QString &name, int id, int x, int y, qint64 timeUnits)
{
    Block block = NewBlock(name, MEditClass::kTypePose, id, x, y);
    block->mSpeed = Do4Text::ToUInt16(timeUnits);
    block->mWait = true;
    return block;
}

// START, the home pose "POSE 0" and END. No run reaches END: the home pose
// jumps past it to the first step, which the head's length places at kHeadBytes.
QList<Block> HeadBlocks()
{
    Block start = NewBlock(QString(), MEditClass::kTypeStart, 1, 50, 10, 6, 0);
    Block home = Pose(QStringLiteral("POSE 0"), kHomePoseId, 44, 69, kHomeTimeUnits);
    home->mJump = {kHeadBytes};
    home->mJumpID = {kFirstStepId};
    Block end = NewBlock(QStringLiteral("   END   "), MEditClass::kTypeEnd, 3, 50, 600, 16, 46);
    end->mReturn = true;
    return {start, home, end};
}

// The program's records as the DO4 model lays them out: the header record of
// a new document, the head, then the steps, each record followed by two empty
// lines.
Do4Document Layout(const QList<Block> &steps)
{
    Do4Document doc;
    doc.ExtractDO4Data(NewDocumentText());
    doc.mBlock.resize(1);
    doc.mBlock += HeadBlocks();
    doc.mBlock += steps;
    doc.ApplyBlockPos();
    return doc;
}

// A step block's text with the empty lines after it, as it follows the head.
QString StepText(const Block &step)
{
    const Do4Document doc = Layout({step});
    // All before the step is the ASCII head, so its byte offset is its place in the text.
    return doc.mDataNowUTF.sliced(step->mPos);
}

// The move time in the controller's 20 ms units, rounded up: a line's time
// is what the move may take at the least, and a cut-off unit would make the
// robot move faster than the line says (410 ms is 21 units, 420 ms).
qint64 PoseTimeUnits(qint64 timeMs)
{
    return timeMs > 0 ? (timeMs + kPoseTimeUnitMs - 1) / kPoseTimeUnitMs : timeMs / kPoseTimeUnitMs;
}

// The pose of a script line; positions are taken relative to the home angles.
Block PoseStep(const QString &line, int n, int id, const std::array<int, Common::kServoCount> &home)
{
    const QStringList fields = MotionScript::ArgumentText(line).split(QLatin1Char(','));
    const qint64 timeMs
        = MotionScript::WholeNumber(MotionScript::Field(fields, Common::kServoCount + 1));
    Block block = Pose(QStringLiteral("POSE %1").arg(n), id, 45, 202, PoseTimeUnits(timeMs));
    for (int servo = 1; servo <= Common::kServoCount; ++servo) {
        // A field that is no number ("x", empty) leaves the servo at home.
        const auto angle = MotionScript::FieldNumber(MotionScript::Field(fields, servo));
        if (angle)
            block->mServo[size_t(servo)]
                = Do4Text::ToInt16(qint64(std::trunc(*angle - home[size_t(servo - 1)])));
    }
    return block;
}

Block SoundStep(const QString &name, int id)
{
    Block block
        = NewBlock(QStringLiteral("<<     SOUND    >>"), MEditClass::kTypePlay, id, 46, 495);
    // The voice folder beside the program; the card's separator is the yen sign.
    block->mExecFile = QStringLiteral("voice") + QChar(0x00A5) + name;
    return block;
}

// A sound longer than this is no voice for the robot; reading it whole would only stall.
constexpr qint64 kSoundLimit = 256 * 1024 * 1024;

std::atomic<StepHook> gStepHook {nullptr};

// A sound copied into the voice folder.
struct Copy
{
    QString source;
    QString target;
    QString name; // in the voice folder
    qint64 bytes = 0;
};

// The copies of the sounds into the voice folder; none for a sound already
// there (exporting into the card root may name the very file the script
// plays). A link there is no sound on the card: the copy replaces it.
QList<Copy> Copies(const QStringList &sounds, const QString &voiceFolder)
{
    QList<Copy> copies;
    for (const QString &source : sounds) {
        const QString name = QFileInfo(source).fileName();
        const QString target = QDir(voiceFolder).filePath(name);
        const QFileInfo there(target);
        const QString canonical = QFileInfo(source).canonicalFilePath();
        if (!there.isSymLink() && !canonical.isEmpty() && canonical == there.canonicalFilePath())
            continue;
        copies.append({source, target, name, QFileInfo(source).size()});
    }
    return copies;
}

// The name as the card's FAT file system keeps it: without the dots and
// blanks at its end, which it drops.
QStringView CardKept(const QString &name)
{
    qsizetype end = name.size();
    while (end > 0 && (name[end - 1] == u'.' || name[end - 1] == u' '))
        --end;
    return QStringView(name).left(end);
}

// Whether the card takes two names for one: it drops dots and blanks at their
// end and does not tell capital from small letters.
bool OneCardName(const QString &one, const QString &other)
{
    return CardKept(one).compare(CardKept(other), Qt::CaseInsensitive) == 0;
}

// Characters that a FAT card keeps in no name, besides those that no name on
// the card may hold (quotes, angle brackets, control characters, separators).
const QString kNotOnFat = QStringLiteral("?*:|");

QString FatNameProblem(const QString &name)
{
    for (const QChar c : name) {
        if (kNotOnFat.contains(c))
            return QStringLiteral("The card's file system keeps no name holding \"%1\".").arg(c);
    }
    if (CardKept(name).isEmpty())
        return QStringLiteral("The card's file system keeps no name of dots and blanks only.");
    return {};
}

// Whether two paths reach one file: the same sound named twice, through a
// link or another spelling of its path, is one file on the card.
bool SameFile(const QString &one, const QString &other)
{
    struct stat a = {};
    struct stat b = {};
    if (::stat(QFile::encodeName(one).constData(), &a) == 0
        && ::stat(QFile::encodeName(other).constData(), &b) == 0)
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    return QDir::cleanPath(QFileInfo(one).absoluteFilePath())
        == QDir::cleanPath(QFileInfo(other).absoluteFilePath());
}

// A sound the program plays: the first line naming it, its file and the name
// its copy takes in the voice folder.
struct CardSound
{
    int line = 0;
    QString path;
    QString name;
};

QString OneNameText(const CardSound &first, const MotionScript::Step &step)
{
    return QStringLiteral("Lines %1 and %2 play different sound files, \"%3\" and \"%4\", that "
                          "would take one name in the voice folder of the card, which does not "
                          "tell capital from small letters and drops dots and blanks at the end "
                          "of a name. Give one of them another name; nothing was exported.")
        .arg(first.line)
        .arg(step.line)
        .arg(MotionScript::Quoted(first.path), MotionScript::Quoted(step.soundFile));
}

// Every entry of a folder, hidden ones too; none when it cannot be listed.
QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Whether two paths name one entry of a folder (a link counts as itself).
bool SameEntry(const QString &one, const QString &other)
{
    struct stat a = {};
    struct stat b = {};
    return ::lstat(QFile::encodeName(one).constData(), &a) == 0
        && ::lstat(QFile::encodeName(other).constData(), &b) == 0 && a.st_dev == b.st_dev
        && a.st_ino == b.st_ino;
}

// An entry of `folder` that the card takes for `name` but that is another
// file, of another name there. On a disk that folds names as the card does,
// `name` is no entry of the listing and yet reaches the entry: that one is
// the very file the export replaces.
QString OtherOfOneCardName(const QString &folder, const QStringList &entries, const QString &name)
{
    const bool listed = entries.contains(name);
    for (const QString &entry : entries) {
        if (entry == name || !OneCardName(entry, name))
            continue;
        if (!listed && SameEntry(QDir(folder).filePath(entry), QDir(folder).filePath(name)))
            continue;
        return entry;
    }
    return {};
}

QString OneCardNameText(const QString &folder, const QString &other, const QString &exported)
{
    return QStringLiteral("The folder \"%1\" already holds \"%2\", which the card takes for the "
                          "same name as %3: on the card one would replace the other, so nothing "
                          "was exported. Rename or remove \"%2\" first.")
        .arg(QDir::toNativeSeparators(folder), other, exported);
}

// Why the export may not write into `folder` because the folder already
// holds another file of a name the card takes for one the export writes.
QString OneCardNameRefusal(const QString &folder, const Program &program)
{
    const QString programName = QLatin1String(kProgramName);
    const QString voiceName = QLatin1String(kVoiceFolder);
    const QStringList entries = Entries(folder);
    QString other = OtherOfOneCardName(folder, entries, programName);
    if (!other.isEmpty())
        return OneCardNameText(
            folder, other, QStringLiteral("the test program \"%1\"").arg(programName));
    other = OtherOfOneCardName(folder, entries, voiceName);
    if (!other.isEmpty())
        return OneCardNameText(
            folder, other, QStringLiteral("the folder \"%1\" of the sounds").arg(voiceName));
    const QString voice = QDir(folder).filePath(voiceName);
    const QStringList inVoice = Entries(voice);
    for (const QString &sound : program.sounds) {
        const QString name = QFileInfo(sound).fileName();
        other = OtherOfOneCardName(voice, inVoice, name);
        if (!other.isEmpty())
            return OneCardNameText(voice, other,
                QStringLiteral("\"%1\", the copy of \"%2\"")
                    .arg(name, QDir::toNativeSeparators(sound)));
    }
    return {};
}

// Why nothing may be written into `folder`, told before anything is; "" when it may.
QString Refusal(const QString &folder, const Program &program)
{
    const QDir dir(folder);
    const QString target = dir.filePath(QLatin1String(kProgramName));
    // The program's and the voice folder's names are the export's own: a link
    // at the program's name is replaced, and whatever it named is not asked about.
    const QFileInfo existing(target);
    if (!existing.isSymLink() && existing.exists() && !existing.isWritable())
        return QStringLiteral("tempsdmotion.DO4 file is not writable...\n\n%1").arg(target);
    if (!QFileInfo(folder).isWritable())
        return QStringLiteral("The folder \"%1\" cannot be written to.").arg(folder);
    const QString voice = dir.filePath(QLatin1String(kVoiceFolder));
    // Sounds copied through a link would land in whatever folder it names.
    if (QFileInfo(voice).isSymLink())
        return QStringLiteral("The sounds were not copied and the test program was not written: "
                              "\"%1\" is a link, not a folder of its own.")
            .arg(voice);
    return OneCardNameRefusal(folder, program);
}

constexpr qint64 kPart = 1 << 20;

struct SoundRead
{
    QByteArray bytes;
    QString reason; // why the sound could not be read; "" when it was, or was abandoned
    bool abandoned = false;
};

// A sound, a regular file of at most kSoundLimit bytes, read a mebibyte at a
// time: reading a long one takes as long as writing it, so it is told of and
// may be abandoned part by part as the write is. `partRead` is told of each
// whole part; false from it abandons the read.
SoundRead ReadSound(const QString &path, const std::function<bool(qint64)> &partRead)
{
    SoundRead read;
    const RegularFile::Opened opened = RegularFile::Open(path);
    if (!opened.ok()) {
        read.reason = opened.reason;
        return read;
    }
    const QString tooLarge = QStringLiteral("it is larger than %1 bytes").arg(kSoundLimit);
    if (opened.size > kSoundLimit) {
        ::close(opened.fd);
        read.reason = tooLarge;
        return read;
    }
    read.bytes.reserve(opened.size);
    for (;;) {
        // A byte past the limit tells a file that has grown too large since.
        const qint64 wanted = std::min(kPart, kSoundLimit + 1 - read.bytes.size());
        const qsizetype before = read.bytes.size();
        read.reason = RegularFile::ReadUpTo(opened.fd, before + wanted, read.bytes);
        if (!read.reason.isEmpty())
            break;
        if (read.bytes.size() > kSoundLimit) {
            read.reason = tooLarge;
            break;
        }
        const qint64 got = read.bytes.size() - before;
        if (got < wanted)
            break; // its end
        if (!partRead(got)) {
            read.abandoned = true;
            break;
        }
    }
    ::close(opened.fd);
    if (!read.reason.isEmpty() || read.abandoned)
        read.bytes = QByteArray();
    return read;
}

enum class Outcome { Written, Failed, Abandoned };

// Reads each sound and stages its copy, stages the program, then has them
// replace the card's files, telling GoOn how far it has got. Every sound and
// the program are written in full before any file on the card is replaced,
// so a failure or an abandon part way changes none of them.
class Staging
{
public:
    Staging(AtomicSave &save, const QList<Copy> &copies, const QByteArray &bytes, GoOn goOn)
        : mSave(save)
        , mGoOn(std::move(goOn))
    {
        mTold.sounds = int(copies.size());
        mTold.total = bytes.size();
        for (const Copy &copy : copies)
            mTold.total += 2 * copy.bytes;
        // A long file is told of, and may be abandoned, part by part.
        if (mGoOn) {
            mSave.SetProgress([this](qint64 part) {
                mTold.done += part;
                return Tell();
            });
        }
    }

    Outcome Run(const QList<Copy> &copies, const QString &target, const QByteArray &bytes)
    {
        for (qsizetype i = 0; i < copies.size(); ++i) {
            if (!CopySound(copies[i], int(i) + 1))
                return mOutcome;
        }
        Begin(Progress::Step::Writing, 0, QLatin1String(kProgramName));
        if (!Tell())
            return Outcome::Abandoned;
        if (!mSave.Add(target, bytes, AtomicSave::Name::Own))
            return Stopped();
        mTold.done = mTold.total;
        Begin(Progress::Step::Finishing, 0, QString());
        // The last moment to abandon: what follows only renames the written
        // files over the card's, and stopping among them would leave the card
        // part new.
        if (!Tell())
            return Outcome::Abandoned;
        Hook();
        return mSave.Commit() ? Outcome::Written : Outcome::Failed;
    }

    // Why a sound could not be read; "" when none failed so.
    const QString &ReadFailure() const { return mReadFailure; }

private:
    static void Hook()
    {
        if (const StepHook hook = gStepHook.load())
            hook();
    }

    void Begin(Progress::Step step, int sound, const QString &file)
    {
        Hook();
        mTold.step = step;
        mTold.sound = sound;
        mTold.file = file;
    }

    bool Tell() const { return !mGoOn || mGoOn(mTold); }

    Outcome Stopped() const { return mSave.Abandoned() ? Outcome::Abandoned : Outcome::Failed; }

    // False when the export stops, with mOutcome saying how.
    bool CopySound(const Copy &copy, int sound)
    {
        const qint64 before = mTold.done;
        Begin(Progress::Step::Reading, sound, copy.name);
        mOutcome = Outcome::Abandoned;
        if (!Tell())
            return false;
        const SoundRead read = ReadSound(copy.source, [this](qint64 part) {
            mTold.done += part;
            return Tell();
        });
        if (read.abandoned)
            return false;
        if (!read.reason.isEmpty()) {
            mReadFailure = QStringLiteral("Cannot read %1: %2")
                               .arg(QDir::toNativeSeparators(copy.source), read.reason);
            mOutcome = Outcome::Failed;
            return false;
        }
        mTold.step = Progress::Step::Writing;
        mTold.done = before + read.bytes.size();
        if (!Tell())
            return false;
        if (!mSave.Add(copy.target, read.bytes, AtomicSave::Name::Own)) {
            mOutcome = Stopped();
            return false;
        }
        mTold.done = before + 2 * read.bytes.size();
        return Tell();
    }

    AtomicSave &mSave;
    const GoOn mGoOn;
    Progress mTold;
    Outcome mOutcome = Outcome::Written;
    QString mReadFailure;
};

QString FailureText(const AtomicSave &save, const QString &readFailure)
{
    if (save.Written().isEmpty())
        return QStringLiteral("The test program was not written; no file on the card was "
                              "changed.\n\n%1")
            .arg(readFailure.isEmpty() ? save.Message() : readFailure);
    return QStringLiteral("The test program was written only in part.\n\nWritten: %1\n\n%2")
        .arg(save.Written().join(QStringLiteral(", ")), save.Message());
}

} // namespace

QString Head()
{
    return Layout({}).mDataNowUTF;
}

QString PoseBlock(const QString &line, int n, const std::array<int, Common::kServoCount> &home)
{
    return StepText(PoseStep(line, n, kFirstStepId, home));
}

QString SoundBlock(const QString &name)
{
    return StepText(SoundStep(name, kFirstStepId));
}

QString CheckSoundName(const QString &name)
{
    QString problem = CardFieldText::Problem(CardField::EntryName, name);
    if (problem.isEmpty())
        problem = FatNameProblem(name);
    if (problem.isEmpty())
        return {};
    return QStringLiteral("The sound file \"%1\" cannot go into a program on the card. %2")
        .arg(MotionScript::Quoted(name), problem);
}

Program Build(
    const QList<MotionScript::Step> &steps, const std::array<int, Common::kServoCount> &home)
{
    Program program;
    QList<Block> blocks;
    QList<CardSound> sounds;
    int poses = 0;
    for (const MotionScript::Step &step : steps) {
        const int id = kFirstStepId + int(blocks.size());
        if (step.command == MotionScript::Command::Move) {
            blocks.append(PoseStep(step.data, ++poses, id, home));
        } else if (step.command == MotionScript::Command::Play) {
            const QString name = QFileInfo(step.soundFile).fileName();
            const QString problem = CheckSoundName(name);
            if (!problem.isEmpty()) {
                program.error = QStringLiteral("Line %1: %2 Give the file another name; nothing "
                                               "was exported.")
                                    .arg(step.line)
                                    .arg(problem);
                return program;
            }
            const auto same = std::find_if(sounds.cbegin(), sounds.cend(),
                [&name](const CardSound &s) { return OneCardName(s.name, name); });
            if (same == sounds.cend()) {
                sounds.append({step.line, step.soundFile, name});
                program.sounds.append(step.soundFile);
                blocks.append(SoundStep(name, id));
            } else if (same->path == step.soundFile || SameFile(same->path, step.soundFile)) {
                // Every block names the one copy.
                blocks.append(SoundStep(same->name, id));
            } else {
                program.error = OneNameText(*same, step);
                return program;
            }
        }
    }
    if (blocks.isEmpty()) {
        program.error = QStringLiteral("The script holds no pose and no sound, so there is no "
                                       "test program to write.");
        return program;
    }
    // The loop the robot runs: the last step jumps back to the first, as a
    // block's own jump line, which the DO4 editor reads and writes alike.
    blocks.last()->mJump = {kHeadBytes};
    blocks.last()->mJumpID = {kFirstStepId};
    const Do4Document doc = Layout(blocks);
    // The home pose and the last step jump to the first step.
    Q_ASSERT(blocks.first()->mPos == kHeadBytes);
    program.error = doc.WriteProblem();
    if (!program.ok())
        return program;
    program.bytes = doc.mDataNowSJIS;
    return program;
}

Result Write(const QString &folder, const Program &program, const GoOn &goOn)
{
    // An export abandoned a moment ago may still be writing its last file:
    // it removes what it staged before the next looks at the folder.
    static std::mutex writing;
    const std::lock_guard<std::mutex> lock(writing);
    const QString refused = Refusal(folder, program);
    if (!refused.isEmpty())
        return {Ended::Failed, refused, false};
    const QDir dir(folder);
    const QString voice = dir.filePath(QLatin1String(kVoiceFolder));
    const bool hadVoice = QFileInfo(voice).isDir();
    if (!dir.mkpath(QLatin1String(kVoiceFolder)))
        return {Ended::Failed, QStringLiteral("The folder \"%1\" cannot be created.").arg(voice),
            false};
    Outcome outcome = Outcome::Abandoned;
    Result result;
    const QList<Copy> copies = Copies(program.sounds, voice);
    {
        AtomicSave save;
        Staging staging(save, copies, program.bytes, goOn);
        outcome = staging.Run(copies, dir.filePath(QLatin1String(kProgramName)), program.bytes);
        if (outcome == Outcome::Failed)
            result = {
                Ended::Failed, FailureText(save, staging.ReadFailure()), !save.Written().isEmpty()};
    } // its temporary files are gone, so the voice folder it made is empty again
    if (outcome != Outcome::Written && !hadVoice)
        dir.rmdir(QLatin1String(kVoiceFolder)); // only while it is still empty
    if (outcome == Outcome::Abandoned)
        return {Ended::Abandoned,
            QStringLiteral("The export was abandoned; no file on the card was changed."), false};
    if (outcome == Outcome::Written)
        return {Ended::Written, QString(), true, int(copies.size())};
    return result;
}

void SetStepHook(StepHook hook)
{
    gStepHook.store(hook);
}

namespace {

// " and 2 sounds" after "Program" or "the test program"; "" for none.
QString SoundsWritten(int sounds)
{
    return sounds == 0 ? QString()
        : sounds == 1  ? QStringLiteral(" and 1 sound")
                       : QStringLiteral(" and %1 sounds").arg(sounds);
}

} // namespace

Line ProgressLine(const Progress &progress)
{
    if (progress.step == Progress::Step::Finishing)
        return {QStringLiteral("Finishing: the card is being updated…"), QString()};
    // Never 100 % before the end: the renames are still to come.
    const qint64 percent
        = progress.total > 0 ? std::clamp<qint64>(progress.done * 100 / progress.total, 0, 99) : 0;
    const QString done = QStringLiteral("Exporting, %1 %: ").arg(percent);
    if (progress.sound == 0)
        return {done + QStringLiteral("writing "), progress.file};
    const QString doing = progress.step == Progress::Step::Reading ? QStringLiteral("reading")
                                                                   : QStringLiteral("writing");
    return {done
            + QStringLiteral("%1 sound %2 of %3, ")
                  .arg(doing)
                  .arg(progress.sound)
                  .arg(progress.sounds),
        progress.file};
}

Line EndLine(const Result &result, const QString &folder, bool tooLate)
{
    switch (result.ended) {
    case Ended::Written:
        // Past its last chance an abandon is answered with what the card holds now.
        return {tooLate
                ? QStringLiteral("Too late to abandon: written into ")
                : QStringLiteral("Program%1 written into ").arg(SoundsWritten(result.sounds)),
            QDir::toNativeSeparators(folder)};
    case Ended::Abandoned:
        return {QStringLiteral("Export abandoned: no file on the card was changed."), QString()};
    case Ended::Failed:
        break;
    }
    return {result.cardChanged
            ? QStringLiteral("Export failed part way: files on the card were replaced.")
            : QStringLiteral("Export failed: no file on the card was changed."),
        QString()};
}

QString EarlierEndNote(const Result &result, const QString &folder)
{
    switch (result.ended) {
    case Ended::Written:
        return QStringLiteral("The earlier export was past its last chance to be abandoned: it "
                              "wrote the test program%1 into \"%2\".")
            .arg(SoundsWritten(result.sounds), QDir::toNativeSeparators(folder));
    case Ended::Abandoned:
        return QStringLiteral("The earlier export was abandoned; no file on the card was changed.");
    case Ended::Failed:
        break;
    }
    return QString();
}

} // namespace TestExport
