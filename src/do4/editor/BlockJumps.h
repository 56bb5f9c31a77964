#pragma once

#include "do4/model/MEditClass.h"

#include <array>
#include <limits>

// Where a block goes next, as the block list shows it and as the saved program
// must run it. A block without a jump continues with the block whose ID is its
// own ID + 1; a Compare block with one jump fails over to ID + 1 the same way.
namespace BlockJumps {

// A target ID that no block carries.
constexpr qint32 kNoTarget = std::numeric_limits<qint32>::min();

// The blocks a block goes on to, by their identities: slot 0 its Next, slot 1
// a Compare block's False; 0 where there is none.
using TargetIdentities = std::array<quint64, 2>;

// The program's end record, which stays the last block.
bool IsEOF(const MEditClass &b);
// END and EOF blocks have no successor and write no jump.
bool EndsProgram(const MEditClass &b);
// The block's text can carry a jump line: a type this editor writes, other than END and EOF.
bool CanHoldJump(const MEditClass &b);

// The block ends with a return (and has no successor when it has no jump).
bool Returns(const MEditClass &b);
// The Next target as shown: the first jump, else ID + 1; 0 for a block that
// returns, -1 for END and EOF (whose texts carry no jump).
qint32 ShownNext(const MEditClass &b);
// A block of a type this editor does not write, without a jump or a return:
// the editor cannot give it a jump, and the robot goes on with the record
// after it, whatever its ID.
bool RunsIntoFollowing(const MEditClass &b);
// The Next target as shown for the block standing above `following` in the
// list (nullptr for the last row): a block that runs into the following row
// shows that row's block (-1 when there is none), any other as above.
qint32 ShownNext(const MEditClass &b, const MEditClass *following);
// The False target of a Compare block as shown: its second jump, else ID + 1;
// -1 for every other block.
qint32 ShownFalse(const MEditClass &b);

// Slot 0 is the Next, slot 1 the False of a Compare block: the slot has no
// jump of its own and the block continues at ID + 1 through it.
bool FallsThrough(const MEditClass &b, int slot);
// Gives the block an explicit jump to target through the slot. A False jump
// needs a Next before it; one missing gets nextTarget. The address is settled
// by the next layout of the document.
void MakeExplicit(MEditClass &b, int slot, qint32 target, qint32 nextTarget);

} // namespace BlockJumps
