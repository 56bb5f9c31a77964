#pragma once

#include "do4/model/MEditClass.h"

#include <QAbstractTableModel>
#include <QList>

#include <functional>
#include <memory>

// The rows of the block list: one row per block, shown straight from the
// block, so a program of tens of thousands of blocks costs one pointer a row.
// Each cell also answers a tag (Qt::UserRole): column 0 the ID, 1 the type
// number, 2 the block, 3 the Next target ID, 4 the False target ID, 6 to 8 a
// POSE block's LED colours.
class BlockListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using Block = std::shared_ptr<MEditClass>;
    static constexpr int kColumns = 11;
    static constexpr int kTagRole = Qt::UserRole;

    explicit BlockListModel(QObject *parent = nullptr);

    static QStringList Headings();
    static QList<int> Widths(); // -1 takes the width the others leave

    // The texts of a block's cells; the list's behaviour may set its own.
    std::function<QString(const MEditClass &, int column)> CellText = DefaultCellText;
    static QString DefaultCellText(const MEditClass &block, int column);
    static QVariant CellTag(const MEditClass &block, int column);

    void SetBlocks(const QList<Block> &blocks);
    void SetBlock(int row, const Block &block);
    void InsertBlock(int row, const Block &block);
    void RemoveBlock(int row);
    void MoveBlock(int from, int to);
    void Clear();
    Block BlockAt(int row) const;
    const QList<Block> &Blocks() const { return mRows; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
        const QModelIndex &parent) override;

signals:
    // A row was dragged from `from` and now stands at `to`.
    void RowsDragged(int from, int to);

private:
    QList<Block> mRows;
};
