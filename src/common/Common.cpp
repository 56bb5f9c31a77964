#include "common/Common.h"

#include <malloc.h>

namespace Common {

namespace {

// Field n belongs to servo ID n: home angles in tenths of a degree, and the
// sign that turns a pose slider's offset from 1500 into the servo's angle.
constexpr std::array<int, kServoCount> kHomeDefaults = {0, 20, 100, -250, 150, -20, -20, -100, 250,
    -150, 20, 0, 40, 0, 0, -30, 600, 400, 30, -600, -400, 0, 0, 0};
constexpr std::array<int, kServoCount> kDirectionDefaults
    = {1, -1, -1, -1, 1, -1, -1, 1, 1, -1, -1, -1, -1, -1, 1, 1, -1, 1, -1, 1, 1, 1, 1, 1};

Globals &Instance()
{
    static Globals globals;
    return globals;
}

} // namespace

Globals &G()
{
    return Instance();
}

void KeepLargeBuffersInHeap()
{
    // Fixed thresholds also stop the allocator from moving them by itself.
    constexpr int kMapAbove = 32 * 1024 * 1024;
    constexpr int kTrimAbove = 64 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, kMapAbove);
    mallopt(M_TRIM_THRESHOLD, kTrimAbove);
}

void ResetGlobals()
{
    Instance() = Globals {};
}

void InitGlobals()
{
    Globals &g = G();
    g.CRLF = QStringLiteral("\r\n");
    g.CR = QStringLiteral("\r");
    g.LF = QStringLiteral("\n");
    g.TAB = QStringLiteral("\t");
    g.FromFileConverter.emplace();
    g.ToFileConverter.emplace();
    LoadMemMap();
    g.HomePosition = kHomeDefaults;
    g.ServoDirection = kDirectionDefaults;
    InitLimitTables();
    LoadPrefs();
}

} // namespace Common
