#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QStyledItemDelegate>

#include <functional>
#include <utility>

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

private:
    bool PaintPlainText(QPainter *painter, const QStyleOptionViewItem &cell) const;

    // The measuring kept between cells: the font's metrics, the style's text
    // margin and each text as drawn in a width.
    mutable QStyle *mStyle = nullptr;
    mutable QFont mFont;
    mutable QFontMetricsF mMetrics {QFont()};
    mutable int mMargin = 0;
    mutable QHash<std::pair<int, QString>, QString> mElided;
};
