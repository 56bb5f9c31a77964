#pragma once

class QWidget;

// The tool windows that the palette and the Window menu open.
enum class Tool { Servo, Pose, Motion, RoruChar, StartupEditor, RecWrdPly, MemMap, DebugFind };

namespace ToolWindows {

// Whether the program has this tool's window. A tool without one keeps its
// palette button disabled.
bool Available(Tool tool);

// The open window of `tool`, or a new one (through the window's accessor);
// null while the program has no such window.
QWidget *Get(Tool tool);

// Get, then shows the window in front. Does nothing for a tool without a window.
void Open(Tool tool);

} // namespace ToolWindows
