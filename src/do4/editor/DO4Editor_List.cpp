// The block list of the editor window: its rows and colours, the selection
// with its Back/Fore history and toolbar, and the commands that change the
// program's structure. The behaviour lives in the document's BlockList; the
// window shows its rows, forwards the list's events and runs the row-order
// timer.
#include "do4/editor/DO4Editor.h"

#include "do4/editor/BlockJumps.h"
#include "do4/editor/NewBlockWin.h"
#include "do4/editor/ui/Anchors.h"
#include "do4/editor/ui/BlockListModel.h"
#include "shell/MessageText.h"
#include "shell/Pictures.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace {

void SetButton(QToolButton *button, bool enabled, const QPixmap &on, const QPixmap &off)
{
    button->setEnabled(enabled);
    button->setIcon(enabled ? on : off);
}

} // namespace

void DO4Editor::lb_Open()
{
    QTableView *list = mUi.lb;
    mUi.anchors->SetPlace(list, QRect(list->x(), 0, list->width(), mUi.ListPP->height()));
    mUi.lbModel->SetList(&mList);
}

// After loading or reverting: the rows are the document's blocks again.
void DO4Editor::FillList()
{
    mUi.RowOrderCheckTimer->stop();
    mList.Reset();
    ShowBlockList();
}

// A block changed in the document itself: row -2 the selected block changed
// in place; otherwise a block was added to the document, and the rows follow
// the document's order with that block selected.
void DO4Editor::SetBlockToList(const Block &block, int row)
{
    if (row != -2 && block) {
        mList.Reset();
        // The block joined the order above some block's fall-through: taking
        // the order anew gives such blocks their jump, so they run on as before.
        QList<qint32> ids;
        ids.reserve(mList.RowCount());
        for (int r = 0; r < mList.RowCount(); ++r)
            ids.append(mList.BlockAt(r)->mID);
        mList.lb_Change(mList.RowOfID(block->mID));
        mList.TakeRowOrder(ids);
        mList.FlushRowOrder();
    }
    ShowBlockList();
}

void DO4Editor::ShowBlockList()
{
    QTableView *list = mUi.lb;
    {
        const QScopedValueRollback<bool> own(mSelectingRow, true);
        mUi.lbModel->Refresh();
        const int row = mList.SelectedRow();
        if (row >= 0) {
            list->selectRow(row);
            list->scrollTo(mUi.lbModel->index(row, 0));
        } else {
            list->clearSelection();
        }
    }
    TakeListSelection();
}

bool DO4Editor::lb_CellBackgroundPaint(QPainter &g, int row, int column, const QRect &cell)
{
    const MEditColor c = mList.CellBackground(row, column);
    // The selected row keeps the view's highlight, except a POSE row's LED
    // cells: they hold no text and show the LED colours.
    if (mUi.lb->selectionModel()->isRowSelected(row, QModelIndex())) {
        const Block b = mList.BlockAt(row);
        const bool led = b && b->mType == MEditClass::kTypePose && column >= BlockListRow::kColLedL
            && column <= BlockListRow::kColLedM;
        if (!led)
            return false;
        g.fillRect(cell, QColor(c.red, c.green, c.blue));
        return true;
    }
    g.fillRect(cell, QColor(c.red, c.green, c.blue));
    return false;
}

void DO4Editor::lb_Change()
{
    if (mSelectingRow)
        return;
    const QModelIndexList rows = mUi.lb->selectionModel()->selectedRows();
    mList.lb_Change(rows.isEmpty() ? -1 : rows.first().row());
    TakeListSelection();
}

void DO4Editor::TakeListSelection()
{
    mNowSelect = mList.SelectedRow();
    mTarget = mList.mTarget();
    mType = mList.mType();
    mNowSelID = mList.mNowSelID();
    // The editor's own fields name a missing target as they always have.
    const qint32 jp1 = mList.mNowSelJp1();
    const qint32 jp2 = mList.mNowSelJp2();
    mNowSelJp1 = jp1 == BlockJumps::kNoTarget ? -1 : jp1;
    mNowSelJp2 = jp2 == BlockJumps::kNoTarget ? -2 : jp2;
    mForeBackList = mList.History().mForeBackList();
    mForeBackNum = mList.History().mForeBackNum();

    // The toolbar follows the list even when the selection was cleared.
    const BlockToolbarState t = mList.Toolbar();
    const bool selected = mNowSelect >= 0;
    SetButton(mUi.UpBB, selected && t.up, Pictures::tbsUp(), Pictures::tbsUpD());
    SetButton(mUi.DownBB, selected && t.down, Pictures::tbsDown(), Pictures::tbsDownD());
    SetButton(mUi.DeleteBB, selected && t.remove, Pictures::tbsTrash(), Pictures::tbsTrashD());
    SetButton(mUi.BackBB, t.back, Pictures::tbsBack(), Pictures::tbsBackD());
    SetButton(mUi.ForeBB, t.fore, Pictures::tbsFore(), Pictures::tbsForeD());
    // The jump highlighting follows the selection.
    mUi.lb->viewport()->update();
    if (!mTarget) {
        mUi.blockEF->clear();
        // The panel leaves its block too: page 0, header controls hidden.
        SetBlockPanel();
        return;
    }
    mUi.blockEF->setPlainText(mList.BlockText());
    SetBlockPanel();
}

void DO4Editor::ListChanged(bool armOrderCheck)
{
    ShowBlockList();
    if (armOrderCheck)
        mUi.RowOrderCheckTimer->start();
    IsDirty(true);
}

bool DO4Editor::FlushRowOrder()
{
    mUi.RowOrderCheckTimer->stop();
    if (!mList.OrderPending())
        return true;
    if (!SettlePanelEdits())
        return false;
    if (mList.FlushRowOrder())
        QApplication::beep();
    ListChanged(false);
    return true;
}

// Kept edits leave the order pending: the next command that needs it asks again.
void DO4Editor::RowOrderCheckTimer_Action()
{
    if (!SettlePanelEdits())
        return;
    if (mList.RowOrderCheckTimer_Action())
        QApplication::beep();
    ListChanged(false);
}

void DO4Editor::SetForeBackStatus(int position)
{
    mForeBackNum = position;
}

// A command that keeps the selected block but reloads its page asks about
// the page's unapplied edits before it changes anything.
void DO4Editor::UpBB_Action()
{
    if (SettlePanelEdits())
        ListChanged(mList.UpBB_Action());
}

void DO4Editor::DownBB_Action()
{
    if (SettlePanelEdits())
        ListChanged(mList.DownBB_Action());
}

bool DO4Editor::lb_DragReorderRows(int from, int to)
{
    if (!SettlePanelEdits())
        return false;
    // The list counts the drop place before the move.
    const int destination = to > from ? to + 1 : to;
    const bool moved = mList.DragRows(from, 1, destination);
    ListChanged(moved);
    return moved;
}

void DO4Editor::ChangeListBlock(int from, int to, bool select)
{
    ListChanged(mList.ChangeListBlock(from, to, select));
}

void DO4Editor::UpdateBlockOrder()
{
    FlushRowOrder();
}

void DO4Editor::BackBB_Action()
{
    if (mList.BackBB_Action())
        ShowBlockList();
}

void DO4Editor::ForeBB_Action()
{
    if (mList.ForeBB_Action())
        ShowBlockList();
}

void DO4Editor::DeleteBB_Action()
{
    if (!FlushRowOrder() || mNowSelect < 0)
        return;
    DeleteBlock(mNowSelect);
}

void DO4Editor::DeleteBlock(int row)
{
    if (row != mList.SelectedRow())
        return;
    const QString problem = mList.DeleteProblem();
    if (!problem.isEmpty()) {
        QApplication::beep();
        ShowMessage(problem);
        return;
    }
    QMessageBox box(
        QMessageBox::Warning, windowTitle(), mList.DeleteQuestion(), QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("DeleteQuestion"));
    box.setInformativeText(QLatin1String(BlockList::kDeleteExplanation));
    MessageText::Fit(&box);
    QPushButton *remove = box.addButton(QStringLiteral("Delete"), QMessageBox::AcceptRole);
    remove->setObjectName(QStringLiteral("DeletePB"));
    box.addButton(QMessageBox::Cancel)->setObjectName(QStringLiteral("CancelPB"));
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    if (box.clickedButton() != remove)
        return;
    const QString failed = mList.DeleteBlock();
    ListChanged(false);
    if (!failed.isEmpty())
        ShowMessage(failed);
}

void DO4Editor::NewBB_Action()
{
    if (!FlushRowOrder())
        return;
    NewBlockWin dialog(this);
    dialog.MyShowModal(this);
}

DO4Editor::Block DO4Editor::AddNewBlock()
{
    if (!FlushRowOrder())
        return Block();
    TakeNewProgramFrame();
    Block added;
    const QString failed = mList.AddNewBlock(mAddType, mAddName, &added);
    {
        // Selecting the new block leaves the page, which may ask about its
        // edits: the question then knows which block was just added.
        const QScopedValueRollback<Block> adding(mJustAdded, added);
        ListChanged(false);
    }
    if (!failed.isEmpty())
        ShowMessage(failed);
    return added;
}

void DO4Editor::TakeNewProgramFrame()
{
    if (!mDoc.TakeNewProgramFrame())
        return;
    FillList();
    // The note now says what a save keeps of the file.
    ShowNotes();
}

void DO4Editor::AddBlockOfType(int type, const QString &name)
{
    mAddType = type;
    mAddName = name;
    AddNewBlock();
}

int DO4Editor::NextBlockID(const Block &block) const
{
    const int row = mList.RowOfID(block ? block->mID : -1);
    const Block next = row >= 0 ? mList.BlockAt(row + 1) : Block();
    return next ? next->mID : -1;
}

void DO4Editor::AutoOrderBB_Action()
{
    if (!SettlePanelEdits() || !FlushRowOrder())
        return;
    mList.AutoOrderBB_Action();
    ListChanged(false);
}

void DO4Editor::ReNumberBB1_Action()
{
    if (!SettlePanelEdits() || !FlushRowOrder())
        return;
    mList.ReNumberBB1_Action();
    ListChanged(false);
}
