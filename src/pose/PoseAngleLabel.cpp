/*
 * An angle label that emits ContextClicked for a right click or a Ctrl+left click and leaves every
 * other press to its parent widget.
 */
#include "pose/PoseAngleLabel.h"

#include <QMouseEvent>

PoseAngleLabel::PoseAngleLabel(QWidget *parent)
    : QLabel(parent)
{ }

bool PoseAngleLabel::IsContextualClick(const QMouseEvent *event)
{
    return event->button() == Qt::RightButton
        || (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier));
}

void PoseAngleLabel::mousePressEvent(QMouseEvent *event)
{
    if (!IsContextualClick(event)) {
        // Ignoring the press lets Qt pass it up to the parent widget.
        event->ignore();
        return;
    }
    event->accept();
    emit ContextClicked();
}
