#pragma once

#include "link/ServoPacket.h"

#include <QString>

#include <optional>

// The move time typed in milliseconds.
namespace MoveTime {

// The goal time is a signed 16-bit count of 10 ms units on the wire, so this
// is the longest move a servo can be told to take.
inline constexpr int kMaxMs = ServoPacket::kMaxMoveTimeMs;

// A whole number of milliseconds from 0 to kMaxMs (blanks around it allowed);
// empty for anything else, so a typo never becomes a fast or wrapped move.
std::optional<int> ParseMs(const QString &text);

} // namespace MoveTime
