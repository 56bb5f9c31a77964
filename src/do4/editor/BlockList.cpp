/*
 * Keeps the editor's block rows in `mOrder`, a copy of the document's block array without its
 * entry 0, along with the selection and the toolbar state derived from it. `Reset` rebuilds the
 * rows from the document and `lb_Change` is the single place a selection is set or cleared.
 * Selecting records a visit in `mHistory`, which `BackBB_Action` and `ForeBB_Action` walk through
 * `Walk`. Jump targets are always read through `BlockJumps` together with the row below, because a
 * block without a jump runs into that row.
 */
#include "do4/editor/BlockList.h"

#include "do4/editor/BlockJumps.h"

namespace {

// Splits a 0xRRGGBB value into its three 8-bit channels; 0xD2FFF3 gives 210, 255, 243.
MEditColor Rgb(quint32 rgb)
{
    return MEditColor {int(rgb >> 16) & 255, int(rgb >> 8) & 255, int(rgb) & 255};
}

} // namespace

BlockList::BlockList(Do4Document &doc)
    : mDoc(doc)
{
    Reset();
}

void BlockList::Reset()
{
    // Element 0 of the document's array is never a row, so row r is document index r + 1.
    mOrder = mDoc.mBlock.mid(1);
    mOrderPending = false;
    lb_Change(-1);
}

BlockListRow BlockList::Row(int row) const
{
    return BlockListRow::SetBlockToList(BlockAt(row), Following(row));
}

BlockList::Block BlockList::BlockAt(int row) const
{
    // Out of range gives a null block instead of failing.
    return row >= 0 && row < mOrder.size() ? mOrder[row] : Block();
}

const MEditClass *BlockList::Following(int row) const
{
    return row >= 0 && row + 1 < mOrder.size() ? mOrder[row + 1].get() : nullptr;
}

qint32 BlockList::ShownNextAt(int row) const
{
    // No range check: `row` must be a valid row.
    return BlockJumps::ShownNext(*mOrder[row], Following(row));
}

bool BlockList::Strands(const Block &block, const MEditClass &changed, const Block &target) const
{
    const int row = static_cast<int>(mOrder.indexOf(block));
    if (row < 0 || !target || target == block || !mOrder.contains(target))
        return false;
    const qint32 id = target->mID;
    // A row reaches the target through its shown Next or its False jump.
    const auto reaches = [id](qint32 next, const MEditClass &b) {
        return next == id || BlockJumps::ShownFalse(b) == id;
    };
    // The block must reach the target now and stop reaching it once changed; `changed` is judged
    // against the same row below.
    if (!reaches(ShownNextAt(row), *block)
        || reaches(BlockJumps::ShownNext(changed, Following(row)), changed))
        return false;
    // Any other row that still reaches the target keeps it reachable.
    for (int r = 0; r < RowCount(); ++r)
        if (r != row && reaches(ShownNextAt(r), *mOrder[r]))
            return false;
    return true;
}

int BlockList::RowOfID(qint32 id) const
{
    for (qsizetype r = 0; r < mOrder.size(); ++r)
        if (mOrder[r]->mID == id)
            return static_cast<int>(r);
    return -1;
}

int BlockList::EOFRow() const
{
    // Searches from the bottom, so the lowest EOF row wins.
    for (qsizetype r = mOrder.size() - 1; r >= 0; --r)
        if (BlockJumps::IsEOF(*mOrder[r]))
            return static_cast<int>(r);
    return -1;
}

BlockToolbarState BlockList::ToolbarFor(int row) const
{
    BlockToolbarState state = mToolbar;
    const MEditClass &b = *mOrder[row];
    const bool movable = b.mType != MEditClass::kTypeStart && !BlockJumps::IsEOF(b);
    // A block that is not END counts as two, so the END rule never stops its removal.
    int ends = 2;
    if (b.mType == MEditClass::kTypeEnd) {
        ends = 0;
        // Counts END rows from row 1 on; with exactly one END the count is 1 and Delete is off.
        for (qsizetype r = 1; r < mOrder.size(); ++r)
            ends += mOrder[r]->mType == MEditClass::kTypeEnd ? 1 : 0;
    }
    // Row 1 cannot move up, so nothing is ever moved into row 0.
    state.up = movable && row >= 2;
    state.down
        = movable && row >= 1 && row + 1 < RowCount() && !BlockJumps::IsEOF(*mOrder[row + 1]);
    state.remove = movable && ends >= 2;
    return state;
}

void BlockList::lb_Change(int row)
{
    if (row < 0 || row >= RowCount()) {
        mTypeNum = -1;
        mTargetBlock.reset();
        mNowSelect = -1;
        mSelID = -1;
        mSelJp1 = BlockJumps::kNoTarget;
        mSelJp2 = BlockJumps::kNoTarget;
        return;
    }
    // Only a valid row reaches here; the toolbar keeps its last state when the selection is
    // cleared.
    mTargetBlock = mOrder[row];
    const MEditClass &b = *mTargetBlock;
    mTypeNum = b.mType;
    mToolbar = ToolbarFor(row);
    mHistory.Visit(b.mID);
    SetForeBackStatus();
    mNowSelect = row;
    mSelID = b.mID;
    mSelJp1 = ShownNextAt(row);
    mSelJp2 = BlockJumps::ShownFalse(b);
}

void BlockList::SetForeBackStatus()
{
    mToolbar.back = mHistory.CanBack();
    mToolbar.fore = mHistory.CanFore();
}

QString BlockList::BlockText() const
{
    // From the block itself: while moved rows wait for the order check, the
    // document's array still holds the old order.
    return mTargetBlock ? mTargetBlock->mBlockUTF : QString();
}

bool BlockList::BackBB_Action()
{
    return Walk(mHistory.Back());
}

bool BlockList::ForeBB_Action()
{
    return Walk(mHistory.Fore());
}

bool BlockList::Walk(std::optional<qint32> id)
{
    if (!id)
        return false;
    // Back/Fore availability is refreshed even when the block reached has since gone; the position
    // has still moved, so the result is true.
    SetForeBackStatus();
    const int row = RowOfID(*id);
    if (row >= 0)
        lb_Change(row);
    return true;
}

MEditColor BlockList::CellBackground(int row, int column) const
{
    MEditColor colour = Rgb(row % 2 == 0 ? 0xD2FFF3 : 0xD2EDF5);
    if (row < 0 || row >= RowCount())
        return colour;
    const MEditClass &b = *mOrder[row];
    // The three LED columns are consecutive in the enum, so the column minus `kColLedL` indexes L,
    // R, M.
    if (b.mType == MEditClass::kTypePose && column >= BlockListRow::kColLedL
        && column <= BlockListRow::kColLedM) {
        const MEditColor *leds[] = {&b.mLEDEyeLC, &b.mLEDEyeRC, &b.mLEDMouthCx};
        return *leds[column - BlockListRow::kColLedL];
    }
    // The highlights below apply only while a row is selected.
    if (mNowSelect < 0)
        return colour;
    // A cell whose jump leads to the selected block is marked first, before the row-wide colours
    // of the selection's own targets.
    if (column == BlockListRow::kColNext && ShownNextAt(row) == mSelID)
        return Rgb(0xF7FF71);
    if (column == BlockListRow::kColFalse && BlockJumps::ShownFalse(b) == mSelID)
        return Rgb(0xF7FF71);
    if (b.mID == mSelJp1)
        return Rgb(0x82FF71);
    if (b.mID == mSelJp2)
        return Rgb(0xFF71F0);
    return colour;
}
