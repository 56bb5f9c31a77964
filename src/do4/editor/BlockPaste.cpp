/*
 * Keeps the copied block and its jump targets for the run, and turns clipboard text into checked
 * pose or sound lines for Paste. Copy puts a duplicate into Common::G().BlockClipboard and the
 * targets into a function-local static, and returns the block's type number as the marker's data.
 * CheckLine takes each line from Lines, parses it with ParsePoseLine or resolves it with
 * SoundLinePath, and records any problem. ApplyPoseLine writes a pose only when PoseLineProblem
 * finds nothing.
 */
#include "do4/editor/BlockPaste.h"

#include "common/Common.h"
#include "do4/editor/BlockPanelData.h"
#include "do4/model/Do4Text.h"
#include "do4/model/MEditClass.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <limits>

namespace BlockPaste {

namespace {

// Times are divided down with truncation, so 1000 ms and 1010 ms are both stored as 50, and 65535
// units are 1310700 ms.
constexpr qint64 kSpeedUnitMs = 20; // a block's move time is kept in 20 ms units

// Built on first use and kept for the run; Copy replaces the whole set and CopiedTargets returns a
// copy of it.
BlockJumps::TargetIdentities &Targets()
{
    static BlockJumps::TargetIdentities targets {};
    return targets;
}

} // namespace

// A null block cannot be copied.
bool CanCopy(const MEditClass *block)
{
    return block && block->mType != MEditClass::kTypeStart && block->mType != MEditClass::kTypeEnd
        && block->mType != MEditClass::kTypeEOF;
}

QByteArray Copy(const MEditClass &block, const BlockJumps::TargetIdentities &targets)
{
    // Block and targets are replaced together, so after Copy the targets describe the block now in
    // BlockClipboard.
    Common::G().BlockClipboard = block.Duplicate();
    Targets() = targets;
    return QByteArray::number(block.mType);
}

BlockJumps::TargetIdentities CopiedTargets()
{
    return Targets();
}

bool CanPaste(bool hasText, const QString &text, bool hasBlockMarker)
{
    // With text present only the text decides; a block marker alongside it is not looked at.
    if (hasText)
        return Common::IsMoveCommand(text) || Common::IsPlayCommand(text);
    // The marker alone is not enough: without a block kept in this run there is nothing to paste.
    return hasBlockMarker && Common::G().BlockClipboard != nullptr;
}

QStringList Lines(const QString &text)
{
    QString joined = text;
    // CR LF is replaced first, because the lone-CR pass would otherwise turn each CR LF into two
    // line ends. Empty text gives one empty line, and a text ending in a line end gives a trailing
    // empty line.
    joined.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    joined.replace(u'\r', u'\n');
    return joined.split(u'\n');
}

std::optional<PoseLine> ParsePoseLine(const QString &line)
{
    if (!Common::IsMoveCommand(line))
        return std::nullopt;
    const Do4Text::Folded folded(line);
    const QStringList fields
        = folded.Between(QStringLiteral("move("), QStringLiteral(")")).split(u',');
    PoseLine pose;
    // Field n is the angle of servo ID n; a missing field, or "x" in any case, leaves that servo
    // unset.
    for (int id = 1; id <= Common::kServoCount && id <= fields.size(); ++id) {
        const QString field = fields[id - 1].trimmed();
        if (field.compare(QLatin1String("x"), Qt::CaseInsensitive) != 0)
            pose.angle[id] = Do4Text::Number(field);
    }
    // The field after the last angle is the time; without it timeMs stays 0.
    if (fields.size() > Common::kServoCount)
        pose.timeMs = Do4Text::Number(fields[Common::kServoCount].trimmed());
    return pose;
}

QString PoseLineProblem(const PoseLine &pose, const std::array<int, Common::kServoCount> &home)
{
    // Dividing before comparing matches the truncating store in ApplyPoseLine, so 1310719 ms
    // passes (65535 units) while the message names 1310700 ms.
    if (pose.timeMs < 0 || pose.timeMs / kSpeedUnitMs > std::numeric_limits<quint16>::max())
        return QStringLiteral("The move time %1 ms is outside 0 to %2 ms.")
            .arg(pose.timeMs)
            .arg(qint64(std::numeric_limits<quint16>::max()) * kSpeedUnitMs);
    // Only the servos the POSE page edits take a pasted angle.
    for (int id = BlockPanelData::kFirstPoseServo; id <= BlockPanelData::kLastPoseServo; ++id) {
        if (!pose.angle[id])
            continue;
        // home is indexed from 0 and angle by servo ID, hence id - 1; with angle 900 and home 100
        // the offset is 800.
        const qint64 offset = *pose.angle[id] - home[id - 1];
        if (offset < std::numeric_limits<qint16>::min()
            || offset > std::numeric_limits<qint16>::max())
            return QStringLiteral("The angle %1 of servo %2 is too far from its home position.")
                .arg(*pose.angle[id])
                .arg(id);
    }
    return QString();
}

QString ApplyPoseLine(
    MEditClass &block, const PoseLine &pose, const std::array<int, Common::kServoCount> &home)
{
    // Checked before anything is written, so a refused line leaves the block unchanged.
    const QString problem = PoseLineProblem(pose, home);
    if (!problem.isEmpty())
        return problem;
    // Servos outside the POSE page range, and servos the line leaves unset, keep their values.
    for (int id = BlockPanelData::kFirstPoseServo; id <= BlockPanelData::kLastPoseServo; ++id)
        if (pose.angle[id])
            block.mServo[id] = static_cast<qint16>(*pose.angle[id] - home[id - 1]);
    // Always written: a line without a time sets the speed to 0.
    block.mSpeed = static_cast<quint16>(pose.timeMs / kSpeedUnitMs);
    return QString();
}

CardPath::Result SoundLinePath(const QString &line, const QString &docFile)
{
    const Do4Text::Folded folded(line);
    // The path ends at the first comma, so a path containing a comma is cut short there.
    const QString path = folded.Between(QStringLiteral("play("), QStringLiteral(","));
    const QFileInfo info(path);
    if (path.isEmpty() || info.isRelative())
        return {
            QString(), QStringLiteral("The sound \"%1\" is not named by its full path.").arg(path)};
    // Empty when the file does not exist; links are resolved, so the card check compares real
    // locations.
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile() || !QFileInfo(canonical).isReadable())
        return {QString(), QStringLiteral("The sound file \"%1\" was not found.").arg(path)};
    // With no document file, or no card found for it, any existing readable file is taken.
    const QString root = docFile.isEmpty() ? QString() : CardPath::FindCardRoot(docFile);
    if (!root.isEmpty()) {
        // The trailing slash keeps a sibling folder such as /cardX from counting as inside /card.
        const QString inside = QFileInfo(root).canonicalFilePath() + u'/';
        if (!canonical.startsWith(inside))
            return {QString(),
                QStringLiteral("The sound file \"%1\" is not on this program's card.").arg(path)};
    }
    return CardPath::RelativePath(canonical);
}

CheckedLine CheckLine(
    const QString &line, const QString &docFile, const std::array<int, Common::kServoCount> &home)
{
    // A line that is neither kind keeps kTypeNone and no problem.
    CheckedLine checked;
    if (const auto pose = ParsePoseLine(line)) {
        checked.type = MEditClass::kTypePose;
        checked.pose = *pose;
        const QString problem = PoseLineProblem(*pose, home);
        if (!problem.isEmpty())
            checked.problem = QStringLiteral("The pose line was not pasted. %1").arg(problem);
    } else if (Common::IsPlayCommand(line)) {
        checked.type = MEditClass::kTypePlay;
        const CardPath::Result path = SoundLinePath(line, docFile);
        checked.soundPath = path.path;
        if (!path.ok())
            checked.problem = QStringLiteral("The sound line was not pasted. %1").arg(path.error);
    }
    return checked;
}

} // namespace BlockPaste
