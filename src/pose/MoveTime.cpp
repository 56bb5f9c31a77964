/*
 * Turns the typed move time into milliseconds: blanks trimmed, at most six ASCII digits and
 * nothing else, and no more than kMaxMs.
 */
#include "pose/MoveTime.h"

namespace MoveTime {

std::optional<int> ParseMs(const QString &text)
{
    const QString trimmed = text.trimmed();
    // The six-character cap keeps the digits under a million, so toInt cannot overflow before the
    // kMaxMs check.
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

} // namespace MoveTime
