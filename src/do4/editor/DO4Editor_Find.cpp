// The info pane's find: the current program text searched for the text of
// SearchEF, one result listed per tick of FindingTimer, each linked to its block.
#include "do4/editor/DO4Editor.h"

#include "do4/editor/Do4Find.h"
#include "do4/editor/ui/BlockListModel.h"

#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTextBlock>
#include <QTimer>

#include <cmath>

namespace {

// Each find cell can hold a tag under this role: the 0-based line, the hit's length, the block
// number or the hit's start offset.
constexpr int kTagRole = Qt::UserRole;
// A hit's hue is its block number divided by this, wrapped into 0..1. For example, block 7 gives 7
// / 6.2 = 1.129, so the hue is 0.129.
constexpr double kHueSteps = 6.2; // neighbouring blocks' results differ in hue
constexpr double kTintSaturation = 0.1;

// Builds a read-only cell. The tag is stored only when it is valid, and number columns are
// right-aligned.
QTableWidgetItem *FindCell(const QString &text, const QVariant &tag, bool right)
{
    auto *cell = new QTableWidgetItem(text);
    cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
    if (tag.isValid())
        cell->setData(kTagRole, tag);
    if (right)
        cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return cell;
}

} // namespace

// Starts a search from nothing. It settles the pending row order, stops listing, drops the old
// finder and empties the list. An empty search text leaves the list empty and the pane unchanged.
void DO4Editor::FindTimer_Action()
{
    FlushRowOrder();
    mUi.FindingTimer->stop();
    mFinder.reset();
    mUi.flb->setRowCount(0);
    const QString needle = mUi.SearchEF->text();
    if (needle.isEmpty())
        return;
    ChangeInfoPanel(2);
    // The program as it is now, so that the blocks found match the list.
    mUi.FindResEF->setPlainText(mDoc.mDataNowUTF);
    // The block start offsets, in document order, let the finder tell each hit's block.
    QList<qint32> positions;
    positions.reserve(mDoc.mBlock.size());
    for (const Block &block : std::as_const(mDoc.mBlock))
        positions.append(block->mPos);
    mFinder = std::make_unique<Do4Find>(mDoc.mDataNowUTF, positions, needle);
    mUi.FindingTimer->start();
}

// Adds at most one row per tick and restarts the timer while hits remain, so a long search is
// spread over many ticks. When the search is done, the first row is selected.
void DO4Editor::FindingTimer_Action()
{
    if (!mFinder)
        return;
    QTableWidget *list = mUi.flb;
    if (mFinder->HasNext()) {
        const Do4Find::Hit hit = mFinder->Next();
        const int row = list->rowCount();
        list->insertRow(row);
        list->setItem(row, 0, FindCell(QString::number(hit.line + 1), hit.line, true));
        list->setItem(row, 1, FindCell(QString::number(hit.column), qlonglong(hit.length), true));
        list->setItem(row, 2, FindCell(QString::number(hit.block), hit.block, true));
        list->setItem(row, 3, FindCell(hit.lineText, qlonglong(hit.start), false));
    }
    if (mFinder->HasNext())
        mUi.FindingTimer->start();
    else if (list->rowCount() > 0)
        list->selectRow(0);
}

void DO4Editor::flb_Change()
{
    FlushRowOrder();
    QTableWidget *list = mUi.flb;
    QPlainTextEdit *text = mUi.FindResEF;
    const QList<QTableWidgetItem *> chosen = list->selectedItems();
    const int row = chosen.isEmpty() ? -1 : chosen.first()->row();
    QTextCursor cursor(text->document());
    // With no row selected, or a row whose last cell is not yet set, the cursor goes to the text
    // start and the view to the top.
    if (row < 0 || !list->item(row, 3)) {
        text->setTextCursor(cursor);
        text->verticalScrollBar()->setValue(0);
        return;
    }
    const int block = list->item(row, 2)->data(kTagRole).toInt();
    // The header block has no row; a block deleted since the find selects nothing.
    if (block > 0 && block - 1 < mUi.lbModel->rowCount()) {
        mUi.lb->selectRow(block - 1);
        mUi.lb->scrollTo(mUi.lbModel->index(block - 1, 0), QAbstractItemView::PositionAtTop);
    }
    const int line = list->item(row, 0)->data(kTagRole).toInt();
    const int column = list->item(row, 1)->text().toInt();
    const int length = list->item(row, 1)->data(kTagRole).toInt();
    // The code treats the column as counted from 1. For example, a line starting at offset 120
    // with column 3 gives start 122.
    const int start = text->document()->findBlockByNumber(line).position() + column - 1;
    cursor.setPosition(start);
    // characterCount includes the final paragraph separator, so one is taken off to keep the end
    // inside the text.
    cursor.setPosition(
        std::min(start + length, text->document()->characterCount() - 1), QTextCursor::KeepAnchor);
    text->setTextCursor(cursor);
    text->verticalScrollBar()->setValue(line);
}

bool DO4Editor::flb_CellBackgroundPaint(QPainter &g, int row, int, const QRect &cell)
{
    QColor fill = Qt::white;
    if (row >= 0 && row < mUi.flb->rowCount() && mUi.flb->item(row, 2)) {
        const int block = mUi.flb->item(row, 2)->data(kTagRole).toInt();
        // Low saturation keeps the tint pale, so the text stays readable.
        fill = QColor::fromHsvF(std::fmod(block / kHueSteps, 1.0), kTintSaturation, 1.0);
    }
    g.fillRect(cell, fill);
    return false;
}
