/*
 * Converts between angles in tenths of a degree and slider positions around kSliderCenter, and
 * works out one arrow step's new slider value.
 */
#include "pose/PoseMath.h"

#include <algorithm>
#include <cmath>

namespace PoseMath {

int SliderFromAngle(int angle, int direction)
{
    return angle * direction + kSliderCenter;
}

int AngleFromSlider(int value, int direction)
{
    return direction * (value - kSliderCenter);
}

int SliderFromRealAngle(double angle, int direction)
{
    double value = angle * direction + kSliderCenter;
    // NaN is caught before the clamp, since clamping NaN leaves NaN and converting that to int is
    // undefined.
    if (std::isnan(value))
        return kSliderCenter;
    value = std::clamp(value, double(kSliderMin), double(kSliderMax));
    // Drops the fraction toward zero: an angle of -12.7 at direction 1 gives 1487.3, then 1487.
    return int(std::trunc(value));
}

int ArrowStep(bool shift, bool alt)
{
    if (shift)
        return 100;
    if (alt)
        return 1;
    return 10;
}

std::optional<int> SteppedServoValue(int value, int min, int max, int direction, int step, bool up)
{
    // The step is scaled by direction so Up always raises the angle: at direction -1, slider 1500
    // with step 10 goes to 1490, which reads back as angle 10.
    int v = up ? value + step * direction : value - step * direction;
    v = std::max(std::min(v, max), min);
    if (v == value)
        return std::nullopt;
    return v;
}

std::optional<int> SteppedValue(int value, int min, int max, int step, bool up)
{
    const int v = up ? std::min(value + step, max) : std::max(value - step, min);
    if (v == value)
        return std::nullopt;
    return v;
}

} // namespace PoseMath
