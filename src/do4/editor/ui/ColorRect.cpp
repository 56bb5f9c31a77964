/*
 * Paints a swatch: the fill colour over the whole widget, then a border BorderWidth pixels wide in
 * TopLeftColor on the top and left and in BottomRightColor on the bottom and right. Presses go to
 * the owner's MouseDown function.
 */
#include "do4/editor/ui/ColorRect.h"

#include <QMouseEvent>
#include <QPainter>

ColorRect::ColorRect(QWidget *parent)
    : QWidget(parent)
{ }

void ColorRect::SetFillColor(const QColor &color)
{
    mFill = color;
    update();
}

void ColorRect::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, mFill);
    const int b = BorderWidth;
    p.fillRect(QRect(0, 0, r.width(), b), TopLeftColor);
    p.fillRect(QRect(0, 0, b, r.height()), TopLeftColor);
    p.fillRect(QRect(0, r.height() - b, r.width(), b), BottomRightColor);
    // The right strip starts at y = b, so the top-right corner keeps the top colour; the bottom
    // strip, drawn after the left one, takes the bottom-left corner.
    p.fillRect(QRect(r.width() - b, b, b, r.height() - b), BottomRightColor);
}

void ColorRect::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (MouseDown && MouseDown(at.x(), at.y()))
        event->accept();
    else
        event->ignore();
}
