#pragma once

#include "common/Common.h"

#include <QLine>
#include <QList>

#include <array>

// The red lines of the robot drawing, from each angle label's height at the
// canvas edge to that servo's joint in the picture.
namespace LeaderLines {

inline constexpr int kPenWidth = 3;

// Canvas coordinates. A line starts at x 0 (labels left of the canvas) or at
// the canvas width (labels right of it), at label top - canvas top + 8.
QList<QLine> For(
    int canvasTop, int canvasWidth, const std::array<int, Common::kServoCount> &labelTops);

} // namespace LeaderLines
