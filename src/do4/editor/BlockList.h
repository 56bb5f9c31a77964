#pragma once

#include "do4/editor/BlockJumps.h"
#include "do4/editor/BlockListRow.h"
#include "do4/editor/EditHistory.h"
#include "do4/model/Do4Document.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// Which toolbar commands the selection allows.
struct BlockToolbarState
{
    bool up = false;
    bool down = false;
    bool remove = false;
    bool back = false;
    bool fore = false;
};

// The behaviour of the editor's block list for one document: its rows, the
// selection with its Back/Fore history, and the commands that change the
// program's structure. The window shows the rows, forwards the list's events
// here and runs the one-shot row-order timer.
//
// One rule keeps the list, the popups and the saved file in agreement: a block
// without a jump continues with the block whose ID is its own ID + 1. Whenever
// the order changes, every block without a jump whose next block is no longer
// ID + 1 gets an explicit jump to ID + 1. START stays first and EOF last.
class BlockList
{
public:
    using Block = Do4Document::Block;
    static constexpr int kRowOrderCheckMs = 150;

    explicit BlockList(Do4Document &doc);

    // Takes the rows from the document's blocks (after loading or reverting)
    // and clears the selection; the history stays.
    void Reset();

    int RowCount() const { return static_cast<int>(mOrder.size()); }
    // Computed when asked, so a list that shows a few of many rows pays for those.
    BlockListRow Row(int row) const;
    Block BlockAt(int row) const;
    int RowOfID(qint32 id) const;
    // The Next target the row shows (a block the editor cannot give a jump
    // runs into the row below it).
    qint32 ShownNextAt(int row) const;

    // ---- Selection and history ----

    // lb_Change: row -1 clears the selection (the history and toolbar stay).
    void lb_Change(int row);
    int SelectedRow() const { return mNowSelect; }
    const Block &mTarget() const { return mTargetBlock; }
    int mType() const { return mTypeNum; }
    qint32 mNowSelID() const { return mSelID; }
    qint32 mNowSelJp1() const { return mSelJp1; }
    qint32 mNowSelJp2() const { return mSelJp2; }
    // The selected block's text for the block-text pane.
    QString BlockText() const;
    const EditHistory &History() const { return mHistory; }
    BlockToolbarState Toolbar() const { return mToolbar; }
    // Back and Fore: select the block of the history entry reached. False when
    // the position could not move.
    bool BackBB_Action();
    bool ForeBB_Action();
    // The background of a cell: alternating rows, the selection's jump targets
    // and the jumps that reach it, and a POSE row's LED colours.
    MEditColor CellBackground(int row, int column) const;

    // ---- Structure ----

    // Moves a row; with select the row is selected there and the order waits
    // for the row-order check. Returns false when nothing moved.
    bool ChangeListBlock(int from, int to, bool select);
    // The Up and Down buttons; true when the row-order check must be armed.
    bool UpBB_Action();
    bool DownBB_Action();
    // Rows moved by dragging: `count` rows from `first` now stand before the
    // row that was at `destination` (the list's own numbering before the move).
    // True when the row-order check must be armed.
    bool DragRows(int first, int count, int destination);
    // Rows put in a new order by the list itself, given as the rows' block
    // IDs top to bottom; false (and nothing changes) unless it is the same
    // set of blocks.
    bool TakeRowOrder(const QList<qint32> &ids);
    // Whether moved rows still wait for the row-order check.
    bool OrderPending() const { return mOrderPending; }
    // RowOrderCheckTimer_Action: puts START back first and EOF back last, then
    // gives the order to the document. True when a row had to be put back
    // (the window beeps).
    bool RowOrderCheckTimer_Action();
    // Settles a pending order at once, keeping the selected block selected;
    // every command that reads the order (here and in the window: save, copy,
    // paste, find) calls it first. True when a row had to be put back.
    bool FlushRowOrder();

    // Why the selected block cannot be deleted ("" when it can).
    QString DeleteProblem() const;
    // The confirmation the Delete button asks.
    QString DeleteQuestion() const;
    // Deletes the selected block and sends every jump that reached it (its
    // fall-through predecessor's too) to the block that ran after it. Returns
    // why nothing was deleted, or "".
    QString DeleteBlock();
    static constexpr const char *kDeleteExplanation = "This deleting can't undo...";

    // Adds a block of type and name after the selected block (or unlinked when
    // none is selected or the selected block cannot pass on), above EOF, and
    // selects it. Returns why nothing was added, or "". `added`, when given,
    // receives the block itself (null when nothing was added), so a caller
    // fills that very block whatever the selection does next.
    QString AddNewBlock(int type, const QString &name, Block *added = nullptr);
    // Whether `block`, changed into `changed`, would no longer go on to
    // `target` while no other row does: nothing would then run `target`.
    bool Strands(const Block &block, const MEditClass &changed, const Block &target) const;
    // The blocks the row's block goes on to as the list shows them: what a
    // copy of it keeps.
    BlockJumps::TargetIdentities TargetsOf(int row) const;
    // Pastes a copy of a block above EOF as a block of its own with a fresh ID,
    // and selects it. Each of its jumps, and each fall-through, leads to the
    // block it reached when it was copied (`targets`) while that very block is
    // in this list, under whatever ID it has now; otherwise it ends where a new
    // block ends. Returns why nothing was pasted, or "".
    QString PasteBlock(const MEditClass &copy, const BlockJumps::TargetIdentities &targets);

    // Pulls each block's Next up below it where it can.
    void AutoOrderBB_Action();
    // IDs 1..n in list order; jumps, the history and the selection follow.
    void ReNumberBB1_Action();

    // After blocks were changed in place (Apply, a paste over a block), which
    // can leave a block falling through where it jumped or returned: the one
    // rule above, then the document's layout.
    void BlocksChanged();

private:
    // The rows' order becomes the document's, fall-throughs are kept, the
    // document is laid out and the selected row is selected again.
    void UpdateBlockOrder();
    // The one rule above, over the document's order.
    void KeepFallThroughs();
    BlockToolbarState ToolbarFor(int row) const;
    const MEditClass *Following(int row) const;
    void SetForeBackStatus();
    bool Walk(std::optional<qint32> id);
    bool RepairOrderOnce(bool select);
    int EOFRow() const;
    int RowOfIdentity(quint64 identity) const;
    qint32 Replacement(int row, QString *problem) const;
    qint32 MaxID() const;
    // Where a new block goes by default: the last END, else the end record.
    qint32 DefaultNext() const;
    void InsertAboveEOF(const Block &block);

    Do4Document &mDoc;
    QList<Block> mOrder; // the rows, top to bottom
    bool mOrderPending = false;

    int mNowSelect = -1;
    qint32 mSelID = 0;
    qint32 mSelJp1 = 0;
    qint32 mSelJp2 = 0;
    Block mTargetBlock;
    int mTypeNum = 0;
    EditHistory mHistory;
    BlockToolbarState mToolbar;
};
