#pragma once

#include <QPointer>
#include <QSize>
#include <QString>

class QWidget;

// The frame every card tool window shares: a resizable document window with
// the shared menus above a content area of the given size, where the
// controls sit at their fixed places.
namespace ToolFrame {

// Frames `window` and returns its content area.
QWidget *Build(QWidget *window, const QString &name, const QString &title, QSize content);

// The window held in `slot`, or a new, visible one made by `make`.
template <typename W, typename Make>
W *Shown(QPointer<W> &slot, Make make)
{
    if (!slot) {
        slot = make();
        slot->show();
    }
    return slot;
}

} // namespace ToolFrame
