/*
 * Hands a plain widget's painting and mouse presses to the owner's Paint and MouseDown functions,
 * and draws the backdrop picture over whatever the owner painted.
 */
#include "do4/editor/ui/Canvas.h"

#include <QMouseEvent>
#include <QPainter>

Canvas::Canvas(QWidget *parent)
    : QWidget(parent)
{
    // The canvas never takes keyboard focus, so clicking it leaves focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

void Canvas::SetBackdrop(const QPixmap &picture)
{
    mBackdrop = picture;
    update();
}

void Canvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (Paint)
        Paint(p);
    if (!mBackdrop.isNull())
        p.drawPixmap(0, 0, mBackdrop);
}

void Canvas::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    // If MouseDown is unset or answers false, the press is ignored and goes on to the parent.
    if (MouseDown && MouseDown(at.x(), at.y()))
        event->accept();
    else
        event->ignore();
}
