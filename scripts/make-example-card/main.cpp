// Writes the example card of the repository (examples/card) into the folder
// given on the command line, every file made by the code the windows use, so
// that the committed card is what the program itself makes:
//   roru_make_example_card <folder>
// The example-card suite runs it into a scratch folder and compares the result
// with the committed card byte for byte.
#include "cardtools/CharacterFile.h"
#include "cardtools/StartupSettings.h"
#include "cardtools/StartupTemplate.h"
#include "common/AtomicSave.h"
#include "common/CardText.h"
#include "common/Limbs.h"
#include "do4/editor/BlockList.h"
#include "do4/editor/BlockPanelData.h"
#include "do4/editor/NewBlockChoices.h"
#include "do4/model/Do4Document.h"
#include "do4/model/NewDocTemplate.h"
#include "motion/ScriptFile.h"
#include "pose/PoseText.h"
#include "voice/VoiceCard.h"
#include "voice/VoiceCategories.h"
#include "voice/VoiceTables.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

const QString kStartupName = QStringLiteral("STARTUP.XML");
const QString kProgramName = QStringLiteral("HELLO.DO4");
const QString kScriptName = QStringLiteral("WAVE.TXT");
// The name a new Read or Write block of the editor gives the character file.
const QString kCharacterName = QStringLiteral("性格.LOG");
constexpr int kNormalCharacter = 2; // the character window's "Normal"

// The first rows of the voice player's first category get a sound each.
constexpr int kSounds = 3;
// Small files: 16-bit mono at a low rate, a fraction of a second each.
constexpr int kRate = 8000;
constexpr int kAmplitude = 8000;
constexpr int kFadeSamples = kRate / 40; // 25 ms in and out, so no click
struct Chirp
{
    int fromHz;
    int toHz;
    int ms;
};
constexpr std::array<Chirp, kSounds> kChirps {
    {{500, 1000, 300}, {900, 600, 250}, {600, 1200, 200}}};

// A new block takes a random place on the canvas; a fixed seed places the
// program's Play block at the same place on every run.
constexpr quint32 kPlaceSeed = 1;

QByteArray LittleEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray LittleEndian16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// A triangle-wave sweep, computed in whole numbers alone so that every
// machine writes the same bytes.
QByteArray ChirpSamples(const Chirp &chirp)
{
    const qint64 count = qint64(kRate) * chirp.ms / 1000;
    QByteArray samples;
    quint32 phase = 0;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 hz = chirp.fromHz + (chirp.toHz - chirp.fromHz) * i / count;
        phase += quint32((hz << 32) / kRate);
        const qint64 top = phase >> 16; // 0 to 65535
        const qint64 triangle = (top < 32768 ? top : 65535 - top) * 2 - 32768;
        const qint64 fade = std::min<qint64>({i, count - 1 - i, kFadeSamples});
        const auto value = qint16(triangle * kAmplitude / 32768 * fade / kFadeSamples);
        samples += LittleEndian16(quint16(value));
    }
    return samples;
}

QByteArray Wav(const QByteArray &samples)
{
    constexpr int kBytesPerSample = 2;
    QByteArray wav = "RIFF" + LittleEndian32(quint32(36 + samples.size())) + "WAVE";
    wav += "fmt " + LittleEndian32(16) + LittleEndian16(1) + LittleEndian16(1)
        + LittleEndian32(kRate) + LittleEndian32(kRate * kBytesPerSample)
        + LittleEndian16(kBytesPerSample) + LittleEndian16(16);
    wav += "data" + LittleEndian32(quint32(samples.size())) + samples;
    return wav;
}

// The sounds of the first rows the voice player lists when it opens: the
// recognition words of its first category, below voice/Ninshiki.
QString MakeSounds(const QDir &card, QStringList &files)
{
    const QString folder
        = card.filePath(VoiceCard::kVoiceFolder + u'/' + VoiceCard::kRecognitionFolder);
    if (!QDir().mkpath(folder))
        return QStringLiteral("The folder %1 cannot be made.").arg(folder);
    const QList<VoiceCategories::ListRow> rows
        = VoiceCategories::SelectRows(VoiceTables::LoadTable(VoiceTables::RecognitionWordTable()),
            VoiceCategories::kRecognitionTable, 0);
    if (rows.size() < kSounds)
        return QStringLiteral("The voice player's first category lists too few rows.");
    for (int i = 0; i < kSounds; ++i) {
        const QString file = QDir(folder).filePath(rows[i].tag);
        const QString failed = AtomicSave::Write(file, Wav(ChirpSamples(kChirps[size_t(i)])));
        if (!failed.isEmpty())
            return failed;
        files.append(file);
    }
    return {};
}

// As File > New, then Add New Block with START selected, the block's file
// chosen with its page's Select button, Apply and Save.
QString MakeProgram(const QDir &card, const QString &sound)
{
    MEditClass::SeedNewBlockPlaces(kPlaceSeed);
    Do4Document doc;
    doc.ShowData(QString(), NewDocumentText());
    BlockList list(doc);
    list.lb_Change(0); // START
    Do4Document::Block play;
    QString problem = list.AddNewBlock(
        MEditClass::kTypePlay, NewBlockChoices::DefaultName(MEditClass::kTypePlay), &play);
    if (!problem.isEmpty())
        return problem;
    const CardPath::Result chosen = Do4Document::SetFileData(sound);
    if (!chosen.ok())
        return chosen.error;
    QList<qint32> rowIDs;
    for (int row = 1; row < list.RowCount(); ++row)
        rowIDs.append(list.BlockAt(row)->mID);
    BlockPanelData panel = BlockPanelData::Load(*play, rowIDs);
    panel.file = chosen.path;
    problem = panel.Apply(*play);
    if (!problem.isEmpty())
        return problem;
    list.BlocksChanged();
    const Do4SaveResult saved = doc.SaveData(card.filePath(kProgramName));
    return saved.ok() ? QString() : saved.message;
}

// The start-up editor's Default text, with the program as its initial motion,
// as Refer would set it.
QString MakeStartup(const QDir &card)
{
    return AtomicSave::Write(
        card.filePath(kStartupName), CardText::Encode(StartupTemplate()).bytes);
}

QString SetInitialMotion(const QDir &card)
{
    const QString file = card.filePath(kStartupName);
    const StartupSettings::Document startup(CardText::Encode(StartupTemplate()).bytes);
    StartupSettings::Fields fields = startup.Settings().fields;
    fields.initialMotion = StartupSettings::InitialMotionPath(file, card.filePath(kProgramName));
    const StartupSettings::Written written = startup.Write(fields);
    return written.ok() ? AtomicSave::Write(file, written.bytes) : written.problem;
}

// Lines as the pose window's Write Pose makes them: the limbs' servos (IDs 2
// to 21) in use, the right arm raised and its elbow waved, then home again.
QString MakeScript(const QDir &card)
{
    struct Pose
    {
        int shoulder; // ID 17, tenths of a degree
        int elbow; // ID 18
        const char *moveTime;
    };
    constexpr std::array<Pose, 6> kPoses {{{0, 0, "500"}, {800, 600, "600"}, {800, 200, "300"},
        {800, 600, "300"}, {800, 200, "300"}, {0, 0, "600"}}};
    QStringList lines;
    for (const Pose &pose : kPoses) {
        PoseText::PoseAngles angles;
        for (int id = 1; id <= Common::kServoCount; ++id) {
            if (Common::InLimb(id))
                angles[size_t(id - 1)] = id == 17 ? pose.shoulder : id == 18 ? pose.elbow : 0;
        }
        lines.append(PoseText::Make(angles, QLatin1String(pose.moveTime)));
    }
    return ScriptFile::Write(card.filePath(kScriptName), lines.join(u'\n'));
}

int Fail(const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2)
        return Fail(QStringLiteral("Usage: %1 <folder>").arg(QFileInfo(args.value(0)).fileName()));
    const QDir card(QFileInfo(args[1]).absoluteFilePath());
    if (!QDir().mkpath(card.path()))
        return Fail(QStringLiteral("The folder %1 cannot be made.").arg(card.path()));
    // STARTUP.XML first: it makes the folder a card root, which the program's
    // Play block names its sound from.
    QString failed = MakeStartup(card);
    QStringList sounds;
    if (failed.isEmpty())
        failed = MakeSounds(card, sounds);
    if (failed.isEmpty())
        failed = MakeProgram(card, sounds.first());
    if (failed.isEmpty())
        failed = SetInitialMotion(card);
    if (failed.isEmpty())
        failed = CharacterFile::Save(card.filePath(kCharacterName), kNormalCharacter);
    if (failed.isEmpty())
        failed = MakeScript(card);
    return failed.isEmpty() ? 0 : Fail(failed);
}
