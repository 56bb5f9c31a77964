#include "common/Common.h"

#include <algorithm>

namespace Common {

namespace {

// Row k holds the range of servo ID 14 for servo ID 15 angles with
// floor(angle / 10 tenths) + 22 == k; rows 0 and 30 also cover everything beyond.
constexpr std::array<int, kLimitTableSize> kLowLimits
    = {-8, -9, -9, -10, -10, -11, -12, -13, -14, -15, -16, -17, -17, -18, -19, -20, -21, -22, -23,
        -24, -25, -26, -27, -28, -29, -30, -31, -32, -33, -34, -35};
constexpr std::array<int, kLimitTableSize> kHighLimits = {58, 57, 56, 55, 54, 53, 53, 52, 52, 51,
    50, 49, 49, 48, 48, 47, 46, 46, 45, 44, 43, 42, 41, 40, 39, 38, 36, 34, 32, 30, 28};

int LimitRow(int angle)
{
    // Floor, not truncation: -1 belongs to the row of -10, not to the row of 0.
    const qint64 a = angle;
    const qint64 degrees = a >= 0 ? a / 10 : -((-a + 9) / 10);
    return int(std::clamp<qint64>(degrees + 22, 0, kLimitTableSize - 1));
}

} // namespace

void InitLimitTables()
{
    G().LowLimitTable = kLowLimits;
    G().HighLimitTable = kHighLimits;
}

int LowLimitFor(int angle)
{
    return G().LowLimitTable[std::size_t(LimitRow(angle))] * 10;
}

int HighLimitFor(int angle)
{
    return G().HighLimitTable[std::size_t(LimitRow(angle))] * 10;
}

} // namespace Common
