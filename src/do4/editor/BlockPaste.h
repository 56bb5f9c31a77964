#pragma once

#include "common/Common.h"
#include "do4/editor/BlockJumps.h"
#include "do4/model/CardPath.h"
#include "do4/model/MEditClass.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The DO4 editor's block clipboard and what Paste makes of clipboard text:
// pose lines become POSE blocks and sound lines Play blocks.
namespace BlockPaste {

// The clipboard format that marks a copied block. Its data is the block's
// type number in decimal; the block itself stays in Common::G().BlockClipboard,
// so it can be pasted only while this run of the program lasts.
inline constexpr char kBlockMime[] = "application/x-roru-do4-block";

// Whether Copy may take this block: START, END and the end record may not.
bool CanCopy(const MEditClass *block);
// Keeps a duplicate of block in the shared block clipboard, with the blocks
// it went on to where it was copied; returns the data of the clipboard marker.
QByteArray Copy(const MEditClass &block, const BlockJumps::TargetIdentities &targets);
// The blocks the block on the clipboard went on to when it was copied.
BlockJumps::TargetIdentities CopiedTargets();
// Whether Paste is offered: clipboard text (when there is any) taken whole is
// one pose or sound line; without text, the marker of a block copied in this run.
bool CanPaste(bool hasText, const QString &text, bool hasBlockMarker);

// The lines of a clipboard text; CR LF, CR and LF all end a line; lines are not trimmed.
QStringList Lines(const QString &text);

// A pose line "Move(a1,...,a24,time)": angles in tenths of a degree, "x" for
// a servo not in use, the move time in ms.
struct PoseLine
{
    std::array<std::optional<qint64>, Common::kServoCount + 1> angle; // index = servo ID 1..24
    qint64 timeMs = 0;
};
std::optional<PoseLine> ParsePoseLine(const QString &line);
// Why the program file cannot hold the line's move time or one of the angles
// it sets on a POSE page servo (as an offset from home); empty when it can.
QString PoseLineProblem(const PoseLine &pose, const std::array<int, Common::kServoCount> &home);
// Writes the angles of servos 2 to 21 that the line sets (as offsets from
// home) and its move time into a POSE block. Refuses, with the reason and
// leaving the block unchanged, an offset or time the program file cannot hold.
QString ApplyPoseLine(
    MEditClass &block, const PoseLine &pose, const std::array<int, Common::kServoCount> &home);

// The card-relative path of the sound file a "Play(path,time)" line names, or
// why it cannot be used: the path must be absolute, name an existing readable
// file, and lie on the card of the document at docFile (when it has one).
CardPath::Result SoundLinePath(const QString &line, const QString &docFile);

// A clipboard line read and checked before Paste adds or changes any block
// for it, so a line the program cannot take leaves the program as it was.
struct CheckedLine
{
    int type = MEditClass::kTypeNone; // kTypePose or kTypePlay; kTypeNone: Paste passes it over
    PoseLine pose; // a pose line's values
    QString soundPath; // a sound line's card path
    QString problem; // why the line is refused; empty when it can be pasted
};
CheckedLine CheckLine(
    const QString &line, const QString &docFile, const std::array<int, Common::kServoCount> &home);

} // namespace BlockPaste
