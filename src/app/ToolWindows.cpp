#include "app/ToolWindows.h"

#include "cardtools/DebugFindWin.h"
#include "cardtools/MemMapWin.h"
#include "cardtools/RoruCharWin.h"
#include "cardtools/StartupEditor.h"
#include "link/ServoWin.h"
#include "motion/MotionWin.h"
#include "pose/PoseWin.h"
#include "shell/WindowFront.h"
#include "voice/RecWrdPlyWin.h"

#include <QWidget>

#include <functional>

namespace ToolWindows {

namespace {

// One line per tool: the accessor of its window. A tool whose window lands
// fills its line here (e.g. `return [] { return ServoWin::Get(); };`, with the
// window's header included above); that alone enables its palette button and
// makes its Window-menu entry open it.
std::function<QWidget *()> Accessor(Tool tool)
{
    switch (tool) {
    case Tool::Servo:
        return [] { return ServoWin::Get(); };
    case Tool::Pose:
        return [] { return PoseWin::Get(); };
    case Tool::Motion:
        return [] { return MotionWin::Get(); };
    case Tool::RoruChar:
        return [] { return RoruCharWin::Get(); };
    case Tool::StartupEditor:
        return [] { return StartupEditor::Get(); };
    case Tool::RecWrdPly:
        return [] { return RecWrdPlyWin::Get(); };
    case Tool::MemMap:
        return [] { return MemMapWin::Get(); };
    case Tool::DebugFind:
        return [] { return DebugFindWin::Get(); };
    }
    return nullptr;
}

} // namespace

bool Available(Tool tool)
{
    return static_cast<bool>(Accessor(tool));
}

QWidget *Get(Tool tool)
{
    const auto accessor = Accessor(tool);
    return accessor ? accessor() : nullptr;
}

void Open(Tool tool)
{
    WindowFront::Show(Get(tool));
}

} // namespace ToolWindows
