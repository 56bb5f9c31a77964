#pragma once

class QWidget;

namespace WindowFront {

// Shows `window` (restoring it when minimised) and brings it to the front;
// nothing for null.
void Show(QWidget *window);

} // namespace WindowFront
