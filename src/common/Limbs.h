#pragma once

#include <array>

// Which servo moves which part of the robot's body. Servo IDs 1 and 22 to 24
// belong to no limb; the two legs and the two arms mirror each other servo by
// servo, in the same order.
namespace Common {

enum class Limb { None, RightLeg, LeftLeg, Waist, Head, RightArm, LeftArm };

struct LimbServos
{
    Limb limb;
    int firstId;
    int lastId;
};

inline constexpr std::array<LimbServos, 6> kLimbServos = {{
    {Limb::RightLeg, 2, 6},
    {Limb::LeftLeg, 7, 11},
    {Limb::Waist, 12, 12},
    {Limb::Head, 13, 15},
    {Limb::RightArm, 16, 18},
    {Limb::LeftArm, 19, 21},
}};

constexpr LimbServos ServosOf(Limb limb)
{
    for (const LimbServos &servos : kLimbServos) {
        if (servos.limb == limb)
            return servos;
    }
    return {Limb::None, 0, -1};
}

constexpr int SizeOf(Limb limb)
{
    return ServosOf(limb).lastId - ServosOf(limb).firstId + 1;
}
static_assert(SizeOf(Limb::RightLeg) == SizeOf(Limb::LeftLeg)
        && SizeOf(Limb::RightArm) == SizeOf(Limb::LeftArm),
    "the legs and the arms mirror each other servo by servo");

constexpr Limb LimbOf(int id)
{
    for (const LimbServos &servos : kLimbServos) {
        if (id >= servos.firstId && id <= servos.lastId)
            return servos.limb;
    }
    return Limb::None;
}

// The servos of the limbs (IDs 2 to 21): a new pose powers them, the pose
// window starts with them in use.
constexpr bool InLimb(int id)
{
    return LimbOf(id) != Limb::None;
}

constexpr bool OnRightSide(int id)
{
    return LimbOf(id) == Limb::RightLeg || LimbOf(id) == Limb::RightArm;
}

// The servo at the same place of the opposite leg or arm; 0 for the waist,
// the head and the servos outside the limbs.
constexpr int MirrorOf(int id)
{
    const auto partner
        = [id](Limb from, Limb to) { return ServosOf(to).firstId + (id - ServosOf(from).firstId); };
    switch (LimbOf(id)) {
    case Limb::RightLeg:
        return partner(Limb::RightLeg, Limb::LeftLeg);
    case Limb::LeftLeg:
        return partner(Limb::LeftLeg, Limb::RightLeg);
    case Limb::RightArm:
        return partner(Limb::RightArm, Limb::LeftArm);
    case Limb::LeftArm:
        return partner(Limb::LeftArm, Limb::RightArm);
    default:
        return 0;
    }
}

} // namespace Common
