#pragma once

#include <optional>

// Joint travel of each servo and the neck pair's coupling rules, in slider units.
namespace PoseLimits {

// Lowest and highest angle a joint may take, tenths of a degree.
struct AngleLimits
{
    int lowest = 0;
    int highest = 0;
};

struct SliderRange
{
    int min = 0;
    int max = 0;
    bool operator==(const SliderRange &) const = default;
};

// The fixed joint limits of servo IDs 2 to 21. ID 14 has none here: its range
// follows ID 15's angle through the neck limit tables. IDs 1, 14 and 22 to 24
// give nothing.
std::optional<AngleLimits> JointLimits(int id);

// The slider range that allows exactly the angles of `limits`, whichever way
// the slider runs.
SliderRange SliderRangeFor(AngleLimits limits, int direction);

// Neck pair (ID 14 at index 13, ID 15 at index 14): coupled while ID 14's
// angle equals minus ID 15's.
bool NeckCoupled(int slider14, int slider15, int direction14, int direction15);

struct NeckTargets
{
    int slider14 = 0;
    int slider15 = 0;
};

// Slider values that give ID 14 the neck angle and ID 15 its mirror.
NeckTargets NeckTargetsFor(int neckAngle, int direction14, int direction15);

// The neck angle that couples ID 14 to ID 15's present slider value.
int NeckAngleFrom15(int slider15, int direction15);

} // namespace PoseLimits
