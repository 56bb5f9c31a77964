/*
 * Serves a list of shared blocks to a Qt table view as eleven columns, giving each cell a display
 * text and a tag value. Every change to mRows is wrapped in the matching reset, insert, remove or
 * move notification, and each edit first checks or clamps its row. Display text goes through the
 * replaceable CellText function, whose default is DefaultCellText. Tags come from CellTag, except
 * in column 2, which hands back the block pointer itself. A drag carries only the dragged row
 * number under a private MIME type; dropMimeData moves the row itself and then emits RowsDragged.
 */
#include "do4/editor/ui/BlockListModel.h"

#include <QColor>
#include <QMimeData>

#include <algorithm>

namespace {

// The only format mimeTypes offers and dropMimeData accepts, so the model takes only drags that it
// started.
const QString kRowMime = QStringLiteral("application/x-roru-do4-row");

// A jump target as the Next and False columns show it: 12 gives "ID12", with no zero padding,
// unlike column 0.
QString IdText(qint32 id)
{
    return QStringLiteral("ID%1").arg(id);
}

QColor ToColor(const MEditColor &c)
{
    return QColor(c.red, c.green, c.blue);
}

// True for the two block types whose Next cell stays empty (tag -1) when they have no explicit
// jump.
bool HasNoNext(const MEditClass &b)
{
    return b.mType == MEditClass::kTypeEnd || b.mType == MEditClass::kTypeEOF;
}

} // namespace

BlockListModel::BlockListModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

QStringList BlockListModel::Headings()
{
    // Splitting on tabs gives eleven titles, one for each of the kColumns columns, in column
    // order.
    return QStringLiteral("ID\tType\tName\tNext\tFalse\tData\tL\tR\tM\tSpeed\tW").split(u'\t');
}

QList<int> BlockListModel::Widths()
{
    // One width per column, in heading order; the -1 for Data makes SetColumns stretch that
    // section over whatever width the fixed columns leave.
    return {40, 45, 110, 50, 50, -1, 22, 22, 22, 55, 22};
}

QString BlockListModel::DefaultCellText(const MEditClass &b, int column)
{
    switch (column) {
    case 0:
        // Non-negative IDs are padded to three digits (7 gives "007", 1234 stays "1234"); negative
        // IDs are shown as plain numbers.
        return b.mID < 0 ? QString::number(b.mID)
                         : QStringLiteral("%1").arg(b.mID, 3, 10, QLatin1Char('0'));
    case 1:
        return b.GetType();
    case 2:
        return b.mNameUTF;
    case 3:
        // An explicit jump wins. Otherwise End and EOF blocks show nothing, a returning block
        // shows "Return", and any other block falls through to the next ID: block 41 shows "ID42".
        if (!b.mJumpID.isEmpty())
            return IdText(b.mJumpID[0]);
        if (HasNoNext(b))
            return QString();
        return b.mReturn ? QStringLiteral("Return") : IdText(b.mID + 1);
    case 4:
        // Only compare blocks have a False target. The second jump is used only when both mJump
        // and mJumpID hold at least two entries; otherwise the next ID is shown.
        if (b.mType != MEditClass::kTypeComp)
            return QString();
        return IdText(b.mJump.size() >= 2 && b.mJumpID.size() >= 2 ? b.mJumpID[1] : b.mID + 1);
    case 9:
        // Only POSE blocks show a speed, and each speed unit counts 20 ms: a speed of 25 shows
        // "500ms".
        return b.mType == MEditClass::kTypePose ? QStringLiteral("%1ms").arg(b.mSpeed * 20)
                                                : QString();
    case 10:
        return b.DoWait();
    default:
        return QString();
    }
}

// Tags give the cells' values rather than their text: IDs as ints, -1 where there is no target, an
// empty string for Return, and colours for the LED columns.
QVariant BlockListModel::CellTag(const MEditClass &b, int column)
{
    switch (column) {
    case 0:
        return b.mID;
    case 1:
        return b.mType;
    case 3:
        if (!b.mJumpID.isEmpty())
            return b.mJumpID[0];
        if (HasNoNext(b))
            return -1;
        return b.mReturn ? QVariant(QString()) : QVariant(b.mID + 1);
    case 4:
        if (b.mType != MEditClass::kTypeComp)
            return -1;
        return b.mJump.size() >= 2 && b.mJumpID.size() >= 2 ? b.mJumpID[1] : b.mID + 1;
    case 6:
    case 7:
    case 8:
        if (b.mType != MEditClass::kTypePose)
            return QVariant();
        // Columns 6, 7 and 8 take mLEDEyeLC, mLEDEyeRC and mLEDMouthCx in that order; non-POSE
        // blocks answer an empty QVariant here, not -1.
        return ToColor(column == 6 ? b.mLEDEyeLC : column == 7 ? b.mLEDEyeRC : b.mLEDMouthCx);
    default:
        return QVariant();
    }
}

void BlockListModel::SetBlocks(const QList<Block> &blocks)
{
    // A full reset rather than row inserts, so the view rebuilds once whatever the count; its
    // existing indexes and selection are dropped.
    beginResetModel();
    mRows = blocks;
    endResetModel();
}

void BlockListModel::SetBlock(int row, const Block &block)
{
    if (row < 0 || row >= mRows.size())
        return;
    mRows[row] = block;
    // The whole row is announced as changed, because any of its cells may read from the replaced
    // block.
    emit dataChanged(index(row, 0), index(row, kColumns - 1));
}

void BlockListModel::InsertBlock(int row, const Block &block)
{
    // Out-of-range rows are clamped rather than refused: -3 inserts at the top, and any row past
    // the end appends.
    row = std::clamp(row, 0, static_cast<int>(mRows.size()));
    beginInsertRows(QModelIndex(), row, row);
    mRows.insert(row, block);
    endInsertRows();
}

void BlockListModel::RemoveBlock(int row)
{
    if (row < 0 || row >= mRows.size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    mRows.removeAt(row);
    endRemoveRows();
}

void BlockListModel::MoveBlock(int from, int to)
{
    const int count = static_cast<int>(mRows.size());
    // A move of a row onto itself must be kept out: beginMoveRows refuses such a move, and
    // endMoveRows would then have nothing to end.
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    // Qt counts the destination before the move; the list counts it after.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    // QList::move takes the final index. Moving row 2 to row 5 tells Qt destination 6 and the list
    // 5, and both leave the block at row 5.
    mRows.move(from, to);
    endMoveRows();
}

void BlockListModel::Clear()
{
    SetBlocks({});
}

// Out-of-range rows give an empty pointer, which callers have to test before using it.
BlockListModel::Block BlockListModel::BlockAt(int row) const
{
    return row >= 0 && row < mRows.size() ? mRows[row] : Block();
}

int BlockListModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(mRows.size());
}

int BlockListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant BlockListModel::data(const QModelIndex &index, int role) const
{
    // Each row's pointer is dereferenced without a test, so every row must hold a block.
    if (!index.isValid() || index.row() >= mRows.size())
        return QVariant();
    const MEditClass &b = *mRows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        // Display text goes through CellText, so a list behaviour that replaces it changes what
        // every cell shows.
        return CellText(b, index.column());
    case Qt::TextAlignmentRole:
        // ID and Speed sit right-aligned. CellPainter's plain-text path takes only left-aligned
        // cells, so these two columns are always drawn by the style.
        if (index.column() == 0 || index.column() == 9)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    case kTagRole:
        // The Name column's tag is the shared block itself, so a reader can reach the whole block
        // through one cell.
        if (index.column() == 2)
            return QVariant::fromValue(mRows[index.row()]);
        return CellTag(b, index.column());
    default:
        return QVariant();
    }
}

QVariant BlockListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal titles come from here; every other request goes to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < kColumns)
        return Headings().at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags BlockListModel::flags(const QModelIndex &index) const
{
    // Rows are dropped between rows only, never onto one.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    // Items are not drop-enabled, so a dropped row always lands between rows and reaches
    // dropMimeData with an invalid parent.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

Qt::DropActions BlockListModel::supportedDropActions() const
{
    // Only moves are offered; with InternalMove, the view never copies a row.
    return Qt::MoveAction;
}

QStringList BlockListModel::mimeTypes() const
{
    return {kRowMime};
}

QMimeData *BlockListModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    // Only the first index's row is carried. With single selection of whole rows, all the indexes
    // of one drag share that row.
    data->setData(kRowMime, QByteArray::number(indexes.first().row()));
    return data;
}

bool BlockListModel::dropMimeData(
    const QMimeData *data, Qt::DropAction action, int row, int, const QModelIndex &parent)
{
    // Refuses drops onto an item (valid parent), non-move actions, and data from other sources.
    if (action != Qt::MoveAction || !data || !data->hasFormat(kRowMime) || parent.isValid())
        return false;
    bool ok = false;
    const int from = data->data(kRowMime).toInt(&ok);
    if (!ok || from < 0 || from >= mRows.size())
        return false;
    // The view passes -1 for a drop below the last row, which counts as the end of the list.
    const int drop = row < 0 ? static_cast<int>(mRows.size()) : row;
    // drop is a gap counted before the removal, so the final index is one less when that gap lies
    // below the row. Dragging row 2 to the gap before row 5 gives 4; dragging row 5 to the gap
    // before row 2 gives 2.
    const int to = drop > from ? drop - 1 : drop;
    if (to != from)
        MoveBlock(from, to);
    // The signal is emitted even when the row stays where it was, with from equal to to.
    emit RowsDragged(from, to);
    // The row is moved here; reporting the drop as not taken keeps the view
    // from removing the dragged row a second time.
    return false;
}
