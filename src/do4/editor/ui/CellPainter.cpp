#include "do4/editor/ui/CellPainter.h"

#include <QPainter>
#include <QPen>

CellPainter::CellPainter(QObject *parent)
    : QStyledItemDelegate(parent)
{ }

void CellPainter::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    bool ownText = false;
    if (CellBackgroundPaint) {
        painter->save();
        painter->setClipRect(option.rect);
        ownText = CellBackgroundPaint(*painter, index.row(), index.column(), option.rect);
        painter->restore();
    }
    if (!ownText)
        QStyledItemDelegate::paint(painter, option, index);
    painter->save();
    QPen dotted(QColor(0xB0, 0xB0, 0xB0));
    dotted.setStyle(Qt::DotLine);
    painter->setPen(dotted);
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->restore();
}
