#include "pose/MoveTime.h"

#include <cmath>
#include <cstdint>

namespace MoveTime {

std::optional<int> ParseMs(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > 6)
        return std::nullopt;
    for (QChar c : trimmed) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    const int ms = trimmed.toInt();
    if (ms > kMaxMs)
        return std::nullopt;
    return ms;
}

int GoalTimeUnits(double ms)
{
    if (!std::isfinite(ms))
        return 0;
    const double units = std::floor(ms / 10);
    // Through a 64-bit integer so that cutting to 16 bits is defined.
    const auto wide = static_cast<std::int64_t>(std::fmod(units, 65536.0));
    return int(static_cast<std::uint16_t>(wide));
}

} // namespace MoveTime
