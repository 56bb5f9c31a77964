/*
 * Paints only through the installed callback; with none set, paintEvent draws nothing.
 */
#include "pose/RobotCanvas.h"

#include <QPainter>

RobotCanvas::RobotCanvas(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void RobotCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (mPainter)
        mPainter(painter);
}
