#pragma once

#include "do4/model/Do4Document.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class MEditClass;

// The DO4 editor's block clipboard and what Paste makes of clipboard text:
// pose lines become POSE blocks and sound lines Play blocks.
namespace BlockPaste {

// The clipboard format that marks a copied block. Its data is the block's
// type number in decimal; the block itself stays in Common::G().BlockClipboard,
// so it can be pasted only while this run of the program lasts.
inline constexpr char kBlockMime[] = "application/x-roru-do4-block";

// Who a document is, for telling whether a block is pasted back into the
// document it was copied from: its file, or the document object while it has none.
QString DocumentKey(const Do4Document &doc);

// Whether Copy may take this block: START, END and the end record may not.
bool CanCopy(const MEditClass *block);
// Keeps a duplicate of block in the shared block clipboard, with the document
// it came from; returns the data of the clipboard marker.
QByteArray Copy(const MEditClass &block, const QString &sourceKey);
// Whether Paste is offered: clipboard text (when there is any) taken whole is
// one pose or sound line; without text, the marker of a block copied in this run.
bool CanPaste(bool hasText, const QString &text, bool hasBlockMarker);

// Adds a duplicate of the copied block to doc with an ID one more than the
// largest, directly above the end record when there is one, and lays the
// document out. A jump is kept only when the block goes back into the
// document it was copied from and its target is still there: anywhere else
// an ID would name an unrelated block. A jump not kept leads to the last END
// block, as a new block's does; with no END it falls through. Returns the
// block's index in doc.mBlock, or -1 when there is nothing to paste.
int PasteBlock(Do4Document &doc, const QString &targetKey);

// Where a pasted block goes in doc.mBlock: last, or directly above the end record.
int InsertIndex(const Do4Document &doc);
// One more than the largest block ID of doc.
qint32 NewID(const Do4Document &doc);

// The lines of a clipboard text; CR LF, CR and LF all end a line; lines are not trimmed.
QStringList Lines(const QString &text);

// A pose line "Move(a1,...,a24,time)": angles in tenths of a degree, "x" for
// a servo not in use, the move time in ms.
struct PoseLine
{
    std::array<std::optional<qint64>, 25> angle; // index = servo ID 1..24
    qint64 timeMs = 0;
};
std::optional<PoseLine> ParsePoseLine(const QString &line);
// Writes the angles of servos 2 to 21 that the line sets (as offsets from
// home) and its move time into a POSE block. Refuses, with the reason and
// leaving the block unchanged, an offset or time the program file cannot hold.
QString ApplyPoseLine(MEditClass &block, const PoseLine &pose, const std::array<int, 24> &home);

// The card-relative path of the sound file a "Play(path,time)" line names, or
// why it cannot be used: the path must be absolute, name an existing readable
// file, and lie on the card of the document at docFile (when it has one).
CardPath::Result SoundLinePath(const QString &line, const QString &docFile);

} // namespace BlockPaste
