#pragma once

#include <array>

class QWidget;

// The tool windows that the palette and the Window menu open.
enum class Tool { Servo, Pose, Motion, RoruChar, StartupEditor, RecWrdPly, MemMap, DebugFind };

namespace ToolWindows {

// Every tool, in the enumeration's order: a new tool goes here too, so that
// the checks made over every tool window take it in.
inline constexpr std::array kAll {Tool::Servo, Tool::Pose, Tool::Motion, Tool::RoruChar,
    Tool::StartupEditor, Tool::RecWrdPly, Tool::MemMap, Tool::DebugFind};

// Whether the program has this tool's window. A tool without one keeps its
// palette button disabled.
bool Available(Tool tool);

// The open window of `tool`, or a new one (through the window's accessor);
// null while the program has no such window.
QWidget *Get(Tool tool);

// Get, then shows the window in front. Does nothing for a tool without a window.
void Open(Tool tool);

} // namespace ToolWindows
