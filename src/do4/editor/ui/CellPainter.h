#pragma once

#include <QStyledItemDelegate>

#include <functional>

// Draws a list's cells: the owner paints each cell's background first, then
// the text goes on top, and a dotted line closes the cell on the right.
class CellPainter : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CellPainter(QObject *parent = nullptr);

    // Paints the background of the cell at row, column inside `cell`; the
    // result is the owner's own (false: the text is drawn as usual).
    std::function<bool(QPainter &, int row, int column, const QRect &cell)> CellBackgroundPaint;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
};
