#include "motion/TestExport.h"

#include "common/AtomicSave.h"
#include "common/CardText.h"
#include "common/Common.h"
#include "common/Limbs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace TestExport {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kTab = QStringLiteral("\t");
constexpr int kPowerOn = 100;
// The home pose of the head moves in 50 units of 20 ms.
constexpr int kHomeTimeUnits = 50;
constexpr int kPoseTimeUnitMs = 20;
// Word rows after the 24 position and power pairs: three of 24 words, one of 8.
constexpr int kZeroRowWords = 24;
constexpr int kLastRowWords = 8;

// "0x" and four upper-case hex digits of the low 16 bits.
QString Word(qint64 value)
{
    return QStringLiteral("0x") + Common::Hex16Text(value, QString()).toUpper();
}

QString Line(const QString &text)
{
    return text + kCrLf;
}

QString TabLine(const QString &text)
{
    return kTab + text + kCrLf;
}

QString Record(const QString &blockLine)
{
    return Line(QStringLiteral("<medit>")) + TabLine(blockLine) + Line(QStringLiteral("</medit>"));
}

// The memory-write lines of a pose: position and power words of servos 1 to
// 24 in two rows, the zero rows, then the time word and the busy wait.
QString PoseWords(const std::array<qint64, Common::kServoCount> &positions, qint64 timeWord)
{
    QString text = Line(QStringLiteral("<mem_w size=\"2\" adr=\"0x0a00\">"));
    for (int row = 0; row < 2; ++row) {
        QString words;
        for (int id = row * 12 + 1; id <= row * 12 + 12; ++id)
            words += Word(positions[size_t(id - 1)]) + u','
                + Word(Common::InLimb(id) ? kPowerOn : 0) + u',';
        text += TabLine(words);
    }
    const QString zeroRow = QStringLiteral("0x0000,").repeated(kZeroRowWords);
    text += TabLine(zeroRow) + TabLine(zeroRow) + TabLine(zeroRow);
    text += TabLine(
        QStringLiteral("0x0000,").repeated(kLastRowWords - 1) + QStringLiteral("0x0000"));
    text += Line(QStringLiteral("</mem_w>"));
    text += Line(QStringLiteral("<mem_w size=\"2\" adr=\"0x0b00\">") + Word(timeWord)
        + QStringLiteral("</mem_w>"));
    text += Line(QStringLiteral("<wait size=\"1\" adr=\"0x0b43\"/>"));
    return text;
}

QString JumpLine()
{
    return Line(QStringLiteral("<jump adr=\"") + Common::Hex32Text(kHeadBytes, QStringLiteral("0x"))
        + QStringLiteral("\"/>"));
}

// A sound longer than this is no voice for the robot; reading it whole would only stall.
constexpr qint64 kSoundLimit = 256 * 1024 * 1024;

// Stages the copy of a sound into the voice folder; nothing when the sound is
// already there (exporting into the card root may name the very file the
// script plays).
bool StageSound(AtomicSave &save, const QString &source, const QString &voiceFolder)
{
    const QString target = QDir(voiceFolder).filePath(QFileInfo(source).fileName());
    const QString canonical = QFileInfo(source).canonicalFilePath();
    if (!canonical.isEmpty() && canonical == QFileInfo(target).canonicalFilePath())
        return true;
    return save.AddCopy(source, target, kSoundLimit);
}

} // namespace

QString Head()
{
    QString text = Record(QStringLiteral("<format data=\"1\"/>")) + kCrLf + kCrLf;
    text += Record(QStringLiteral("<block name=\"\" type=\"3\" xpos=\"50\" ypos=\"10\" "
                                  "bluearrow=\"6\" redarrow=\"0\"/>"))
        + kCrLf + kCrLf;
    text += Record(QStringLiteral("<block name=\"POSE 0\" type=\"0\" xpos=\"44\" ypos=\"69\" "
                                  "bluearrow=\"6\" redarrow=\"6\"/>"));
    text += PoseWords({}, kHomeTimeUnits) + JumpLine() + kCrLf + kCrLf;
    text += Record(QStringLiteral("<block name=\"   END   \" type=\"4\" xpos=\"50\" ypos=\"600\" "
                                  "bluearrow=\"16\" redarrow=\"46\"/>"));
    text += Line(QStringLiteral("<return/>")) + kCrLf + kCrLf;
    return text;
}

// The move time in the controller's 20 ms units, rounded up: a line's time
// is what the move may take at the least, and a cut-off unit would make the
// robot move faster than the line says (410 ms is 21 units, 420 ms).
qint64 PoseTimeUnits(qint64 timeMs)
{
    return timeMs > 0 ? (timeMs + kPoseTimeUnitMs - 1) / kPoseTimeUnitMs : timeMs / kPoseTimeUnitMs;
}

QString PoseBlock(const QString &line, int n, const std::array<int, Common::kServoCount> &home)
{
    const QStringList fields = MotionScript::ArgumentText(line).split(QLatin1Char(','));
    std::array<qint64, Common::kServoCount> positions {};
    for (int id = 1; id <= Common::kServoCount; ++id) {
        // A field that is no number ("x", empty) leaves the servo at home.
        const auto angle = MotionScript::FieldNumber(MotionScript::Field(fields, id));
        if (angle)
            positions[size_t(id - 1)] = qint64(std::trunc(*angle - home[size_t(id - 1)]));
    }
    const qint64 timeMs
        = MotionScript::WholeNumber(MotionScript::Field(fields, Common::kServoCount + 1));
    return Record(QStringLiteral("<block name=\"POSE %1\" type=\"0\" xpos=\"45\" ypos=\"202\" "
                                 "bluearrow=\"6\" redarrow=\"6\"/>")
                      .arg(n))
        + PoseWords(positions, PoseTimeUnits(timeMs)) + kCrLf + kCrLf;
}

QString SoundBlock(const QString &name)
{
    return Record(QStringLiteral("<block name=\"<<     SOUND    >>\" type=\"6\" xpos=\"46\" "
                                 "ypos=\"495\" bluearrow=\"6\" redarrow=\"6\"/>"))
        + Line(QStringLiteral("<play filename=\"voice\\%1\"/>").arg(name)) + kCrLf + kCrLf;
}

QString Closing()
{
    return JumpLine() + kCrLf;
}

QString CheckSoundName(const QString &name)
{
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == u'"' || c == u'<' || c == u'>'
            || c == u'\\' || c == QChar(0x00A5)) {
            return QStringLiteral("The sound file name \"%1\" holds a character that cannot "
                                  "stand in a program on the card (quotes, < >, \\, ¥ or a "
                                  "control character).")
                .arg(name);
        }
    }
    const CardText::Encoded encoded = CardText::Encode(name);
    if (!encoded.ok())
        return QStringLiteral("The sound file name \"%1\" cannot be written on the card: %2")
            .arg(name, encoded.error);
    return {};
}

Program Build(
    const QList<MotionScript::Step> &steps, const std::array<int, Common::kServoCount> &home)
{
    Program program;
    QString text = Head();
    int poses = 0;
    for (const MotionScript::Step &step : steps) {
        if (step.command == MotionScript::Command::Move) {
            text += PoseBlock(step.data, ++poses, home);
        } else if (step.command == MotionScript::Command::Play) {
            const QString name = QFileInfo(step.soundFile).fileName();
            program.error = CheckSoundName(name);
            if (!program.ok())
                return program;
            text += SoundBlock(name);
            if (!program.sounds.contains(step.soundFile))
                program.sounds.append(step.soundFile);
        }
    }
    if (poses == 0 && program.sounds.isEmpty()) {
        program.error = QStringLiteral("The script holds no pose and no sound, so there is no "
                                       "test program to write.");
        return program;
    }
    text += Closing();
    const CardText::Encoded encoded = CardText::Encode(text);
    if (!encoded.ok()) {
        program.error = encoded.error;
        return program;
    }
    program.bytes = encoded.bytes;
    return program;
}

QString Write(const QString &folder, const Program &program)
{
    const QDir dir(folder);
    const QString target = dir.filePath(QLatin1String(kProgramName));
    const QFileInfo existing(target);
    if (existing.exists() && !existing.isWritable())
        return QStringLiteral("tempsdmotion.DO4 file is not writable...\n\n%1").arg(target);
    if (!QFileInfo(folder).isWritable())
        return QStringLiteral("The folder \"%1\" cannot be written to.").arg(folder);
    const QString voice = dir.filePath(QLatin1String(kVoiceFolder));
    const bool hadVoice = QFileInfo(voice).isDir();
    if (!dir.mkpath(QLatin1String(kVoiceFolder)))
        return QStringLiteral("The folder \"%1\" cannot be created.").arg(voice);
    // Every sound and the program are written in full before any file on
    // the card is replaced, so a failure part way changes none of them.
    AtomicSave save;
    for (const QString &sound : program.sounds) {
        if (!StageSound(save, sound, voice))
            break;
    }
    if (save.ok())
        save.Add(target, program.bytes);
    if (save.ok() && save.Commit())
        return {};
    if (!hadVoice)
        dir.rmdir(QLatin1String(kVoiceFolder)); // only while it is still empty
    if (save.Written().isEmpty())
        return QStringLiteral("The test program was not written; no file on the card was "
                              "changed.\n\n%1")
            .arg(save.Message());
    return QStringLiteral("The test program was written only in part.\n\nWritten: %1\n\n%2")
        .arg(save.Written().join(QStringLiteral(", ")), save.Message());
}

} // namespace TestExport
