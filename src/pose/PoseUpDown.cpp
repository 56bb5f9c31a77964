/*
 * A pair of stacked arrow buttons drawn with the current style, each filling half the height. A
 * left press emits Up or Down depending on which half was hit, along with the modifier keys held.
 */
#include "pose/PoseUpDown.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

PoseUpDown::PoseUpDown(QWidget *parent)
    : QWidget(parent)
{
    // Without focus, clicking the arrows leaves keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

void PoseUpDown::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int half = height() / 2;
    QStyleOption option;
    option.initFrom(this);
    for (int part = 0; part < 2; ++part) {
        option.rect = QRect(0, part * half, width(), half);
        style()->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &painter, this);
        style()->drawPrimitive(
            part == 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &option,
            &painter, this);
    }
}

void PoseUpDown::mousePressEvent(QMouseEvent *event)
{
    // Other buttons, and any press while disabled, go to QWidget's default handler, which ignores
    // them so they reach the parent.
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    // Compared in floating point so an odd height splits exactly: at height 23 the boundary is
    // 11.5.
    if (event->position().y() < height() / 2.0)
        emit Up(event->modifiers());
    else
        emit Down(event->modifiers());
}
