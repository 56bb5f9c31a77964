#pragma once

#include "common/Common.h"

#include <array>
#include <optional>

// Slider units, arrow steps and the fixed poses of the pose window.
namespace PoseMath {

using Common::kServoCount;
// A slider holds 1500 + angle x direction; angles are tenths of a degree.
inline constexpr int kSliderCenter = 1500;
inline constexpr int kSliderMin = 0;
inline constexpr int kSliderMax = 3000;

// Home and sit down always move in 800 ms, whatever the move-time box says.
inline constexpr int kBulkMoveMs = 800;

// The fixed sit-down pose; absolute angles, index = servo ID - 1.
inline constexpr std::array<int, kServoCount> kSitDownAngles
    = {0, 0, -55, 115, 85, 0, 0, 55, -115, -85, 0, 0, 0, 0, 0, 5, 60, 40, -5, -60, -40, 0, 0, 0};

// Index of servo ID 14 and ID 15, the coupled neck pair.
inline constexpr int kNeck14 = 13;
inline constexpr int kNeck15 = 14;

int SliderFromAngle(int angle, int direction);
int AngleFromSlider(int value, int direction);

// For angles read from text: computed in reals, the fraction dropped toward
// zero, held to the slider's full travel so huge numbers cannot overflow.
int SliderFromRealAngle(double angle, int direction);

// Arrow step in tenths of a degree: 100 with Shift, else 1 with Alt, else 10.
int ArrowStep(bool shift, bool alt);

// A servo's arrows: Up raises and Down lowers the angle whatever the servo's
// direction; the slider never leaves [min, max]. Empty when nothing changes.
std::optional<int> SteppedServoValue(int value, int min, int max, int direction, int step, bool up);

// The neck slider's arrows: plain value steps held to [min, max].
std::optional<int> SteppedValue(int value, int min, int max, int step, bool up);

} // namespace PoseMath
