#include "do4/editor/BlockList.h"

#include "do4/editor/BlockJumps.h"
#include "do4/editor/NewBlockChoices.h"

#include <QHash>

#include <algorithm>

using namespace BlockJumps;

namespace {

bool IsEnd(const MEditClass &b)
{
    return b.mType == MEditClass::kTypeEnd;
}

void SetNext(MEditClass &b, qint32 id)
{
    if (b.mJumpID.isEmpty())
        b.mJumpID.append(id);
    else
        b.mJumpID[0] = id;
    b.mJump.resize(b.mJumpID.size());
}

} // namespace

bool BlockList::ChangeListBlock(int from, int to, bool select)
{
    if (from < 0 || to < 0 || from >= RowCount() || to >= RowCount())
        return false;
    mOrder.move(from, to);
    mOrderPending = true;
    if (select)
        lb_Change(to);
    return true;
}

bool BlockList::UpBB_Action()
{
    if (mNowSelect < 0 || !ToolbarFor(mNowSelect).up)
        return false;
    return ChangeListBlock(mNowSelect, mNowSelect - 1, true);
}

bool BlockList::DownBB_Action()
{
    if (mNowSelect < 0 || !ToolbarFor(mNowSelect).down)
        return false;
    return ChangeListBlock(mNowSelect, mNowSelect + 1, true);
}

bool BlockList::DragRows(int first, int count, int destination)
{
    if (first < 0 || count < 1 || first + count > RowCount() || destination < 0
        || destination > RowCount() || (destination >= first && destination <= first + count))
        return false;
    const QList<Block> moved = mOrder.mid(first, count);
    mOrder.remove(first, count);
    const int at = destination > first ? destination - count : destination;
    mOrder = mOrder.mid(0, at) + moved + mOrder.mid(at);
    mOrderPending = true;
    if (mTargetBlock)
        lb_Change(static_cast<int>(mOrder.indexOf(mTargetBlock)));
    return true;
}

bool BlockList::TakeRowOrder(const QList<qint32> &ids)
{
    if (ids.size() != mOrder.size())
        return false;
    QHash<qint32, Block> byID;
    for (const Block &b : std::as_const(mOrder))
        byID.insert(b->mID, b);
    QList<Block> order;
    order.reserve(ids.size());
    for (const qint32 id : ids) {
        const Block b = byID.take(id);
        if (!b)
            return false;
        order.append(b);
    }
    mOrder = order;
    mOrderPending = true;
    if (mTargetBlock)
        lb_Change(static_cast<int>(mOrder.indexOf(mTargetBlock)));
    return true;
}

bool BlockList::RepairOrderOnce(bool select)
{
    for (qsizetype r = 0; r < mOrder.size(); ++r) {
        if (mOrder[r]->mType == MEditClass::kTypeStart) {
            if (r == 0)
                break;
            ChangeListBlock(static_cast<int>(r), 0, select);
            return true;
        }
    }
    const int eof = EOFRow();
    if (eof >= 0 && eof != RowCount() - 1) {
        ChangeListBlock(eof, RowCount() - 1, select);
        return true;
    }
    return false;
}

bool BlockList::RowOrderCheckTimer_Action()
{
    bool repaired = false;
    while (RepairOrderOnce(true))
        repaired = true;
    UpdateBlockOrder();
    return repaired;
}

bool BlockList::FlushRowOrder()
{
    if (!mOrderPending)
        return false;
    // The command that needs the order acts on the block the user selected,
    // wherever putting START and EOF back moves it.
    const Block target = mNowSelect >= 0 ? mTargetBlock : Block();
    bool repaired = false;
    while (RepairOrderOnce(false))
        repaired = true;
    mNowSelect = -1;
    UpdateBlockOrder();
    if (target)
        lb_Change(static_cast<int>(mOrder.indexOf(target)));
    return repaired;
}

void BlockList::UpdateBlockOrder()
{
    const int selected = mNowSelect;
    if (mDoc.mBlock.isEmpty())
        return;
    mDoc.mBlock.resize(1);
    mDoc.mBlock.append(mOrder);
    KeepFallThroughs();
    mDoc.ApplyBlockPos();
    mOrder = mDoc.mBlock.mid(1);
    mOrderPending = false;
    if (selected >= 0 && selected < RowCount())
        lb_Change(selected);
}

void BlockList::BlocksChanged()
{
    KeepFallThroughs();
    mDoc.ApplyBlockPos();
}

void BlockList::KeepFallThroughs()
{
    const QList<Block> &blocks = mDoc.mBlock;
    // Few blocks fall through to a block that no longer follows them, so the
    // IDs are gathered only when one does.
    QList<qint32> ids;
    for (qsizetype i = 1; i < blocks.size(); ++i) {
        MEditClass &b = *blocks[i];
        const qint32 want = b.mID + 1;
        if (!CanHoldJump(b) || (i + 1 < blocks.size() && blocks[i + 1]->mID == want)
            || !(FallsThrough(b, 0) || FallsThrough(b, 1)))
            continue;
        if (ids.isEmpty()) {
            ids.reserve(blocks.size());
            for (qsizetype k = 1; k < blocks.size(); ++k)
                ids.append(blocks[k]->mID);
            std::sort(ids.begin(), ids.end());
        }
        if (!std::binary_search(ids.cbegin(), ids.cend(), want))
            continue;
        for (int slot = 0; slot < 2; ++slot)
            if (FallsThrough(b, slot))
                MakeExplicit(b, slot, want, want);
    }
}

qint32 BlockList::MaxID() const
{
    qint32 max = 0;
    for (const Block &b : std::as_const(mOrder))
        max = std::max(max, b->mID);
    return max;
}

QString BlockList::DeleteProblem() const
{
    if (!mTargetBlock || mNowSelect < 0)
        return QStringLiteral("No block is selected.");
    const MEditClass &b = *mTargetBlock;
    if (b.mType == MEditClass::kTypeStart)
        return QStringLiteral("The START block cannot be deleted.");
    if (IsEOF(b))
        return QStringLiteral("The end of the program cannot be deleted.");
    if (!ToolbarFor(mNowSelect).remove)
        return QStringLiteral("The last END block cannot be deleted.");
    QString problem;
    Replacement(mNowSelect, &problem);
    return problem;
}

QString BlockList::DeleteQuestion() const
{
    return QStringLiteral("Do you want to delete the selected block data \"")
        + (mTargetBlock ? mTargetBlock->mNameUTF : QString()) + QStringLiteral("\" ?");
}

qint32 BlockList::Replacement(int row, QString *problem) const
{
    const MEditClass &b = *mOrder[row];
    const auto exists = [this, &b](qint32 id) { return id != b.mID && RowOfID(id) >= 0; };
    // The nearest END below the block, else the nearest above it.
    const auto nearestEnd = [this, row]() -> qint32 {
        for (qsizetype r = row + 1; r < mOrder.size(); ++r)
            if (IsEnd(*mOrder[r]))
                return mOrder[r]->mID;
        for (qsizetype r = row - 1; r >= 0; --r)
            if (IsEnd(*mOrder[r]))
                return mOrder[r]->mID;
        return kNoTarget;
    };
    // What ran after the block: its Next, its ID + 1, or for a block that
    // ends or returns, another END.
    qint32 target = kNoTarget;
    if (IsEnd(b) || (b.mJumpID.isEmpty() && Returns(b)))
        target = nearestEnd();
    else
        target = ShownNextAt(row);
    if (exists(target))
        return target;
    // A jump to itself or to nothing: the block below it, else an END.
    if (row + 1 < RowCount())
        return mOrder[row + 1]->mID;
    target = nearestEnd();
    if (exists(target))
        return target;
    if (problem)
        *problem = QStringLiteral("Nothing runs after this block, so the jumps that reach it "
                                  "would have nowhere to go.");
    return kNoTarget;
}

QString BlockList::DeleteBlock()
{
    FlushRowOrder();
    const QString problem = DeleteProblem();
    if (!problem.isEmpty())
        return problem;
    const int row = mNowSelect;
    const qint32 gone = mTargetBlock->mID;
    const qint32 to = Replacement(row, nullptr);
    for (const Block &block : std::as_const(mOrder)) {
        MEditClass &b = *block;
        if (block == mTargetBlock)
            continue;
        for (qsizetype j = 0; j < std::min<qsizetype>(2, b.mJumpID.size()); ++j)
            if (b.mJumpID[j] == gone)
                b.mJumpID[j] = to;
        // A block that fell through to the deleted one now jumps where it went.
        if (CanHoldJump(b) && b.mID + 1 == gone) {
            for (int slot = 0; slot < 2; ++slot)
                if (FallsThrough(b, slot))
                    MakeExplicit(b, slot, to, to);
        }
    }
    mOrder.removeAt(row);
    mHistory.Drop(gone);
    SetForeBackStatus();
    lb_Change(-1);
    UpdateBlockOrder();
    return QString();
}

QString BlockList::AddNewBlock(int type, const QString &name, Block *added)
{
    if (added)
        added->reset();
    FlushRowOrder();
    if (!NewBlockChoices::CanAdd(type))
        return QStringLiteral("A block of this type cannot be added.");
    const QString problem = NewBlockChoices::NameProblem(name);
    if (!problem.isEmpty())
        return problem;
    const qint32 id = MaxID() + 1;
    const qint32 next = DefaultNext();
    auto block = std::make_shared<MEditClass>(name, type, id, next == kNoTarget ? 1 : next);
    // An END writes no jump, so it gets none; nor does a block with nowhere to go.
    if (!CanHoldJump(*block) || (next == kNoTarget && type != MEditClass::kTypeComp)) {
        block->mJumpID.clear();
        block->mJump.clear();
    }
    // Splice after the selected block, unless it ends, returns or cannot
    // write a jump: a link from there would be shown but never run.
    const Block selected = mNowSelect >= 0 ? mTargetBlock : Block();
    if (selected && CanHoldJump(*selected)
        && !(selected->mJumpID.isEmpty() && Returns(*selected))) {
        MEditClass &s = *selected;
        qint32 after = kNoTarget;
        if (!s.mJumpID.isEmpty()) {
            after = s.mJumpID[0];
        } else if (RowOfID(s.mID + 1) >= 0) {
            after = s.mID + 1;
        } else if (mOrder.indexOf(selected) + 1 < mOrder.size()) {
            after = mOrder[mOrder.indexOf(selected) + 1]->mID;
        }
        SetNext(s, id);
        if (after != kNoTarget) {
            if (CanHoldJump(*block))
                SetNext(*block, after);
        } else if (type != MEditClass::kTypeComp) {
            block->mJumpID.clear();
            block->mJump.clear();
        }
    }
    InsertAboveEOF(block);
    if (added)
        *added = block;
    return QString();
}

qint32 BlockList::DefaultNext() const
{
    qint32 next = kNoTarget;
    for (const Block &b : std::as_const(mOrder))
        if (IsEnd(*b))
            next = b->mID;
    const int eof = EOFRow();
    if (next == kNoTarget && eof >= 0)
        next = mOrder[eof]->mID;
    return next;
}

void BlockList::InsertAboveEOF(const Block &block)
{
    const int eof = EOFRow();
    mOrder.insert(eof >= 0 ? eof : mOrder.size(), block);
    mNowSelect = -1;
    UpdateBlockOrder();
    lb_Change(static_cast<int>(mOrder.indexOf(block)));
}

int BlockList::RowOfIdentity(quint64 identity) const
{
    for (qsizetype r = 0; identity != 0 && r < mOrder.size(); ++r)
        if (mOrder[r]->mIdentity == identity)
            return static_cast<int>(r);
    return -1;
}

TargetIdentities BlockList::TargetsOf(int row) const
{
    if (row < 0 || row >= RowCount())
        return {};
    const auto identityOf = [this](qint32 id) -> quint64 {
        const int r = id > 0 ? RowOfID(id) : -1;
        return r >= 0 ? mOrder[r]->mIdentity : 0;
    };
    return {identityOf(ShownNextAt(row)), identityOf(ShownFalse(*mOrder[row]))};
}

QString BlockList::PasteBlock(const MEditClass &copy, const TargetIdentities &targets)
{
    FlushRowOrder();
    if (copy.mType == MEditClass::kTypeStart || IsEOF(copy))
        return QStringLiteral("A program has one START and one end; they cannot be pasted.");
    const Block block = copy.Duplicate();
    block->mID = MaxID() + 1;
    // An ID names another block once blocks were renumbered, deleted or read
    // again, and in another program; only the very block the copy went on to
    // is still its target. Any other jump ends where a new block ends, and a
    // copied address, which points into another text, is never kept.
    const qint32 next = DefaultNext();
    const auto targetIn = [&](int slot) {
        const int row = RowOfIdentity(targets[slot]);
        return row >= 0 ? mOrder[row]->mID : next;
    };
    bool nowhere = false;
    for (qsizetype slot = 0; slot < block->mJumpID.size(); ++slot) {
        block->mJumpID[slot] = slot < 2 ? targetIn(static_cast<int>(slot)) : next;
        nowhere = nowhere || block->mJumpID[slot] == kNoTarget;
    }
    // A program with neither END nor end record gives a jump nowhere to go:
    // the copy falls through instead, as a new block does.
    if (nowhere)
        block->mJumpID.clear();
    block->mJump = QList<qint32>(block->mJumpID.size(), 0);
    // A fall-through went to the block below the original; the copy, far
    // from it, goes there by a jump.
    for (int slot = 0; slot < 2 && !nowhere; ++slot) {
        const qint32 target = targetIn(slot);
        if (CanHoldJump(*block) && FallsThrough(*block, slot) && target != kNoTarget)
            MakeExplicit(*block, slot, target, target);
    }
    InsertAboveEOF(block);
    return QString();
}

void BlockList::AutoOrderBB_Action()
{
    FlushRowOrder();
    // The rows as a linked list: each pull-up is then one relink, however far
    // the block stands below, and rows above the walk never change again.
    const int n = RowCount();
    QList<int> next(n);
    QList<int> prev(n);
    QList<bool> passed(n, false);
    QHash<qint32, int> nodeOf;
    for (int r = n - 1; r >= 0; --r) {
        next[r] = r + 1 < n ? r + 1 : -1;
        prev[r] = r - 1;
        nodeOf.insert(mOrder[r]->mID, r);
    }
    const auto fixed
        = [](const MEditClass &b) { return b.mType == MEditClass::kTypeStart || EndsProgram(b); };
    int i = n > 0 ? 0 : -1;
    while (i != -1) {
        passed[i] = true;
        const MEditClass &b = *mOrder[i];
        if (EndsProgram(b)) {
            i = next[i];
            continue;
        }
        // The first row below that is not START, END or EOF.
        int j0 = next[i];
        while (j0 != -1 && fixed(*mOrder[j0])) {
            passed[j0] = true;
            j0 = next[j0];
        }
        if (j0 == -1) {
            i = next[i];
            continue;
        }
        // A block that runs into the row below it has nothing to pull up.
        const int from = RunsIntoFollowing(b) ? -1 : nodeOf.value(ShownNext(b), -1);
        if (from >= 0 && !passed[from] && from != j0 && !EndsProgram(*mOrder[from])) {
            next[prev[from]] = next[from];
            if (next[from] != -1)
                prev[next[from]] = prev[from];
            prev[from] = prev[j0];
            next[from] = j0;
            next[prev[j0]] = from;
            prev[j0] = from;
            j0 = from;
        }
        i = j0;
    }
    QList<Block> order;
    order.reserve(n);
    for (int node = n > 0 ? 0 : -1; node != -1; node = next[node])
        order.append(mOrder[node]);
    mOrder = order;
    UpdateBlockOrder();
}

void BlockList::ReNumberBB1_Action()
{
    FlushRowOrder();
    const int n = RowCount();
    QList<qint32> shownNext(n);
    QList<qint32> shownFalse(n);
    QHash<qint32, qint32> newIDOf;
    for (int i = 0; i < n; ++i) {
        const MEditClass &b = *mOrder[i];
        shownNext[i] = ShownNextAt(i);
        shownFalse[i] = ShownFalse(b);
        if (!newIDOf.contains(b.mID))
            newIDOf.insert(b.mID, i + 1);
    }
    for (int i = 0; i < n; ++i)
        mOrder[i]->mID = i + 1;
    for (int i = 0; i < n; ++i) {
        MEditClass &b = *mOrder[i];
        for (qint32 &target : b.mJumpID)
            target = newIDOf.value(target, target);
        // A fall-through whose old target no longer follows becomes a jump.
        for (int j = static_cast<int>(b.mJumpID.size()); j < 2; ++j) {
            const qint32 shown = j == 0 ? shownNext[i] : shownFalse[i];
            const auto found = newIDOf.constFind(shown);
            if (!CanHoldJump(b) || found == newIDOf.constEnd() || *found == i + 2)
                continue;
            MakeExplicit(b, j, *found, i + 2);
        }
    }
    mHistory.Remap(newIDOf);
    SetForeBackStatus();
    UpdateBlockOrder();
}
