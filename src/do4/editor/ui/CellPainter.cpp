#include "do4/editor/ui/CellPainter.h"

#include <QApplication>
#include <QPainter>
#include <QPen>
#include <QStyle>

CellPainter::CellPainter(QObject *parent)
    : QStyledItemDelegate(parent)
{ }

// A plain cell (text only, not selected, not focused) is drawn here as the
// style draws it: a long list repaints hundreds of such cells after every
// command, and going through the style measures and lays out each text twice.
// Anything else still goes through the style.
bool CellPainter::PaintPlainText(QPainter *painter, const QStyleOptionViewItem &cell) const
{
    const auto plain = QStyleOptionViewItem::HasDisplay;
    if ((cell.features & ~plain) != QStyleOptionViewItem::None
        || (cell.state & (QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_Editing))
        || cell.backgroundBrush.style() != Qt::NoBrush || cell.direction != Qt::LeftToRight
        || cell.displayAlignment != (Qt::AlignLeft | Qt::AlignVCenter) || cell.text.contains(u'\n'))
        return false;
    if (cell.text.isEmpty())
        return true;
    const QWidget *view = cell.widget;
    QStyle *style = view ? view->style() : QApplication::style();
    if (style != mStyle || cell.font != mFont) {
        mStyle = style;
        mFont = cell.font;
        mMetrics = QFontMetricsF(mFont);
        mMargin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        mElided.clear();
    }
    const QRect text = cell.rect.adjusted(mMargin, 0, -mMargin, 0);
    // The texts in sight repeat from one repaint to the next.
    const int width = text.width();
    if (mElided.size() > 4096)
        mElided.clear();
    const std::pair<int, QString> key(width, cell.text);
    auto found = mElided.constFind(key);
    if (found == mElided.constEnd()) {
        // Other characters may come from a fallback font whose taller line
        // the style centres differently: the style draws such a text.
        bool ascii = true;
        for (const QChar c : cell.text)
            ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7F;
        found = mElided.insert(key,
            !ascii ? QString()
                : mMetrics.horizontalAdvance(cell.text) <= width
                ? cell.text
                : mMetrics.elidedText(cell.text, cell.textElideMode, width));
    }
    if (found.value().isEmpty())
        return false;
    const QPalette::ColorGroup group = !(cell.state & QStyle::State_Enabled) ? QPalette::Disabled
        : (cell.state & QStyle::State_Active)                                ? QPalette::Normal
                                                                             : QPalette::Inactive;
    // One line, centred as the style centres it: its height rounded down.
    const qreal lineHeight = mMetrics.ascent() + mMetrics.descent();
    const int height = static_cast<int>(lineHeight);
    const int top = text.y() + (text.height() - height) / 2;
    painter->save();
    painter->setClipRect(cell.rect);
    painter->setFont(mFont);
    painter->setPen(cell.palette.color(group, QPalette::Text));
    painter->drawText(QPointF(text.x(), top + mMetrics.ascent()), found.value());
    painter->restore();
    return true;
}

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
    if (!ownText) {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        if (!PaintPlainText(painter, cell)) {
            const QWidget *view = cell.widget;
            QStyle *style = view ? view->style() : QApplication::style();
            style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);
        }
    }
    painter->save();
    QPen dotted(QColor(0xB0, 0xB0, 0xB0));
    dotted.setStyle(Qt::DotLine);
    painter->setPen(dotted);
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->restore();
}
