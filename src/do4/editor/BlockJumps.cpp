/*
 * Works out where a block goes next from its type, its jumps and its return flag. The list shows
 * the results of ShownNext and ShownFalse. FallsThrough and MakeExplicit let the editor turn an
 * implicit ID + 1 successor into a stored jump.
 */
#include "do4/editor/BlockJumps.h"

namespace BlockJumps {

bool IsEOF(const MEditClass &b)
{
    return b.IsEndRecord();
}

bool EndsProgram(const MEditClass &b)
{
    return b.mType == MEditClass::kTypeEnd || b.mType == MEditClass::kTypeEOF;
}

bool CanHoldJump(const MEditClass &b)
{
    return MEditClass::IsKnownType(b.mType) && !EndsProgram(b) && !b.mKeepText;
}

bool Returns(const MEditClass &b)
{
    // A Compare block's text has no place for a return.
    return b.mReturn && b.mType != MEditClass::kTypeComp;
}

qint32 ShownNext(const MEditClass &b)
{
    // Their texts never carry a jump, so neither does their row.
    if (EndsProgram(b))
        return -1;
    if (!b.mJumpID.isEmpty())
        return b.mJumpID[0];
    // A block with ID 7 and no jump shows 8, or 0 when it returns.
    return Returns(b) ? 0 : b.mID + 1;
}

bool RunsIntoFollowing(const MEditClass &b)
{
    return !CanHoldJump(b) && !EndsProgram(b) && b.mJumpID.isEmpty() && !Returns(b);
}

qint32 ShownNext(const MEditClass &b, const MEditClass *following)
{
    if (RunsIntoFollowing(b))
        return following ? following->mID : -1;
    return ShownNext(b);
}

qint32 ShownFalse(const MEditClass &b)
{
    if (b.mType != MEditClass::kTypeComp)
        return -1;
    return b.mJumpID.size() >= 2 ? b.mJumpID[1] : b.mID + 1;
}

bool FallsThrough(const MEditClass &b, int slot)
{
    if (slot == 0)
        return b.mJumpID.isEmpty() && !Returns(b) && !EndsProgram(b);
    return b.mType == MEditClass::kTypeComp && b.mJumpID.size() < 2;
}

void MakeExplicit(MEditClass &b, int slot, qint32 target, qint32 nextTarget)
{
    // The False jump is the second entry, so a Compare block with no jumps first gets its Next:
    // starting empty, target 20 with nextTarget 8 gives {8, 20}.
    if (slot == 1 && b.mJumpID.isEmpty())
        b.mJumpID.append(nextTarget);
    b.mJumpID.append(target);
    // Keeps mJump the same length as mJumpID; the addresses of the new entries wait for the next
    // layout.
    b.mJump.resize(b.mJumpID.size());
}

} // namespace BlockJumps
