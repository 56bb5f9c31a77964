#pragma once

#include <QRect>

class QWidget;

// Keeps windows on the screen: a window opens inside the available area of
// the screen it appears on (the area without panels and docks), whether the
// window manager, a saved position or the program put it there.
namespace ScreenPlace {

// `frame` (a window with its decorations) moved to lie inside `available`.
// Along a side where it is larger than the area it keeps its top or left edge,
// and so its title bar and menus, in view.
QRect Fit(const QRect &frame, const QRect &available);

// Moves `window` into its screen's available area when it is first shown: a
// position it was given is corrected before it appears, and where the window
// manager places it is checked once it is on the screen. Later moves by the
// user are left alone.
void Keep(QWidget *window);

} // namespace ScreenPlace
