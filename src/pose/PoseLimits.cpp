/*
 * Holds the fixed travel of each joint and turns it into slider ranges, plus the slider arithmetic
 * for the neck pair. JointLimits searches the table by ID; SliderRangeFor maps both ends through
 * PoseMath and puts the smaller one first.
 */
#include "pose/PoseLimits.h"

#include "pose/PoseMath.h"

#include <array>

namespace PoseLimits {

namespace {
struct JointRow
{
    int id;
    AngleLimits limits;
};

// The declared size must match the row count, 19 IDs from 2 to 21 without 14.
constexpr std::array<JointRow, 19> kJointRows = {{
    {2, {-1500, 1500}},
    {3, {-970, 970}},
    {4, {-320, 1150}},
    {5, {-420, 850}},
    {6, {-850, 150}},
    {7, {-1500, 1500}},
    {8, {-970, 970}},
    {9, {-1150, 320}},
    {10, {-850, 420}},
    {11, {-150, 850}},
    {12, {-950, 950}},
    {13, {-850, 850}},
    {15, {-220, 80}},
    {16, {-1050, 1050}},
    {17, {-640, 840}},
    {18, {-50, 900}},
    {19, {-1050, 1050}},
    {20, {-840, 640}},
    {21, {-900, 50}},
}};
} // namespace

std::optional<AngleLimits> JointLimits(int id)
{
    for (const JointRow &row : kJointRows) {
        if (row.id == id)
            return row.limits;
    }
    return std::nullopt;
}

SliderRange SliderRangeFor(AngleLimits limits, int direction)
{
    const int a = PoseMath::SliderFromAngle(limits.lowest, direction);
    const int b = PoseMath::SliderFromAngle(limits.highest, direction);
    // A reversed servo swaps the ends: limits -320 to 1150 at direction -1 give 1820 and 350, so
    // the range is 350 to 1820.
    return a <= b ? SliderRange {a, b} : SliderRange {b, a};
}

bool NeckCoupled(int slider14, int slider15, int direction14, int direction15)
{
    return direction14 * (slider14 - PoseMath::kSliderCenter)
        == direction15 * (PoseMath::kSliderCenter - slider15);
}

NeckTargets NeckTargetsFor(int neckAngle, int direction14, int direction15)
{
    return {neckAngle * direction14 + PoseMath::kSliderCenter,
        neckAngle * direction14 * direction15 + PoseMath::kSliderCenter};
}

int NeckAngleFrom15(int slider15, int direction15)
{
    return direction15 * (PoseMath::kSliderCenter - slider15);
}

} // namespace PoseLimits
