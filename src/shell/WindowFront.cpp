/*
 * Restores or shows a window, then raises and activates it so it comes to the front.
 */
#include "shell/WindowFront.h"

#include <QWidget>

namespace WindowFront {

void Show(QWidget *window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}

} // namespace WindowFront
