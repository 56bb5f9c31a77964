/*
 * Runs QToolButton's normal press handling, then emits MouseDown with the modifiers, for
 * left-button presses only.
 */
#include "pose/SaveHomeButton.h"

#include <QMouseEvent>

SaveHomeButton::SaveHomeButton(QWidget *parent)
    : QToolButton(parent)
{ }

void SaveHomeButton::mousePressEvent(QMouseEvent *event)
{
    QToolButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        emit MouseDown(event->modifiers());
}
