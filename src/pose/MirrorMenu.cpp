/*
 * Builds the left/right mirror menu for a clicked servo and turns a chosen entry's tag back into
 * pair actions on an angle table. Build picks which groups appear from whether the clicked ID has
 * a partner and which limb it is in, and each group's entries carry tags of scope plus action.
 * StepsFor splits a tag into scope and action and expands it into ordered right/left pairs, and
 * Apply runs one such pair. The tag numbers are the only link between the entries shown and the
 * steps run, so Build and StepsFor must agree on the scopes 100, 200, 300 and 900.
 */
#include "pose/MirrorMenu.h"

#include "common/Common.h"
#include "common/Limbs.h"

#include <algorithm>

namespace MirrorMenu {

namespace {
using Common::Limb;
using Common::LimbOf;

// The right-side servos in the order their pairs are mirrored.
constexpr int kLegOrder[] = {5, 6, 4, 2, 3};
constexpr int kArmOrder[] = {18, 16, 17};
// StepsFor passes each listed ID as a Step's rightId, so these checks keep a left-side ID out of
// the lists, where it would mirror the pair the wrong way round.
static_assert(std::ranges::all_of(kLegOrder, [](int id) { return LimbOf(id) == Limb::RightLeg; }));
static_assert(std::ranges::all_of(kArmOrder, [](int id) { return LimbOf(id) == Limb::RightArm; }));

// Either side counts here, so the legs group is offered for a click on a servo in the left leg as
// well as the right.
bool InLeg(int id)
{
    return LimbOf(id) == Limb::RightLeg || LimbOf(id) == Limb::LeftLeg;
}

bool InArm(int id)
{
    return LimbOf(id) == Limb::RightArm || LimbOf(id) == Limb::LeftArm;
}

// Appends the three pair actions with tags scope + 1, 2 and 3; scope 200 gives 201 "=>", 202 "<="
// and 203 "<>", which StepsFor reads back as actions 1 to 3 of scope 200.
void AddScope(QList<Entry> &entries, const QString &right, const QString &left, int scope)
{
    entries.append({right + QStringLiteral(" => ") + left, scope + 1});
    entries.append({right + QStringLiteral(" <= ") + left, scope + 2});
    entries.append({right + QStringLiteral(" <> ") + left, scope + 3});
}
} // namespace

// Orders the partners so rightId is always the right-side one, whichever of the two was clicked; a
// MirrorOf result of 0 yields the default pair with rightId 0.
Pair PairOf(int id)
{
    const int mirror = Common::MirrorOf(id);
    if (mirror == 0)
        return {};
    return Common::OnRightSide(id) ? Pair {id, mirror} : Pair {mirror, id};
}

QList<Entry> Build(int index, const Texts &texts)
{
    const int id = index + 1;
    const Pair pair = PairOf(id);
    // Without a partner, the arms and legs groups are both shown below, as well as the whole-body
    // group.
    const bool hasPair = pair.rightId != 0;
    const QString idHome
        = QStringLiteral("ID") + QString::number(id) + QStringLiteral("=") + texts.home;
    QList<Entry> entries;
    if (hasPair) {
        AddScope(entries, QStringLiteral("ID") + QString::number(pair.rightId),
            QStringLiteral("ID") + QString::number(pair.leftId), 900);
        // Picking 906 for a right-side click and 907 for a left-side one makes this entry home the
        // clicked servo itself, since Apply's action 6 homes rightId and 7 homes leftId.
        entries.append({idHome, Common::OnRightSide(id) ? 906 : 907});
        entries.append({QStringLiteral("-"), 0});
    }
    if (InArm(id) || !hasPair) {
        AddScope(entries, texts.right + texts.arm, texts.left + texts.arm, 200);
        // Tag 206 homes every right-arm servo through StepsFor's arm list; any servo not in the
        // right arm gets the left-arm entry 207 instead.
        if (LimbOf(id) == Limb::RightArm)
            entries.append({texts.right + texts.arm + QStringLiteral("=") + texts.home, 206});
        else
            entries.append({texts.left + texts.arm + QStringLiteral("=") + texts.home, 207});
        entries.append({QStringLiteral("-"), 0});
    }
    if (InLeg(id) || !hasPair) {
        AddScope(entries, texts.right + texts.legs, texts.left + texts.legs, 300);
        if (LimbOf(id) == Limb::RightLeg)
            entries.append({texts.right + texts.legs + QStringLiteral("=") + texts.home, 306});
        else
            entries.append({texts.left + texts.legs + QStringLiteral("=") + texts.home, 307});
        entries.append({QStringLiteral("-"), 0});
    }
    // The whole-body group always comes last, followed by both whole-body home entries.
    AddScope(entries, texts.right, texts.left, 100);
    entries.append({QStringLiteral("-"), 0});
    entries.append({texts.right + QStringLiteral("=") + texts.home, 106});
    entries.append({texts.left + QStringLiteral("=") + texts.home, 107});
    return entries;
}

// A separator's tag 0 matches no scope and returns no steps; scope 100 runs the legs before the
// arms, and scope 900 yields nothing when the clicked servo has no partner.
QList<Step> StepsFor(int tag, int clickedIndex)
{
    // Tag 306 gives action 6 and scope 300, so each of the five leg pairs homes its right-side
    // servo.
    const int action = tag % 10;
    const int scope = tag - action;
    QList<Step> steps;
    if (scope == 300 || scope == 100) {
        for (const int id : kLegOrder)
            steps.append({action, id, Common::MirrorOf(id)});
    }
    if (scope == 200 || scope == 100) {
        for (const int id : kArmOrder)
            steps.append({action, id, Common::MirrorOf(id)});
    }
    if (scope == 900) {
        const Pair pair = PairOf(clickedIndex + 1);
        if (pair.rightId != 0)
            steps.append({action, pair.rightId, pair.leftId});
    }
    return steps;
}

void Apply(const Step &step, std::array<int, Common::kServoCount> &angles,
    const std::array<int, Common::kServoCount> &home)
{
    const int r = step.rightId - 1;
    const int l = step.leftId - 1;
    // An ID of 0, as in an empty Pair, gives index -1 and leaves the table untouched.
    if (r < 0 || r >= Common::kServoCount || l < 0 || l >= Common::kServoCount)
        return;
    // Both angles are read before any write, so action 3 swaps them with signs flipped: right 100
    // and left -40 become left -100 and right 40.
    const int aR = angles[r];
    const int aL = angles[l];
    switch (step.action) {
    case 1:
        angles[l] = -aR;
        break;
    case 2:
        angles[r] = -aL;
        break;
    case 3:
        angles[l] = -aR;
        angles[r] = -aL;
        break;
    case 6:
        angles[r] = home[r];
        break;
    case 7:
        angles[l] = home[l];
        break;
    // Any other action leaves the table unchanged.
    default:
        break;
    }
}

} // namespace MirrorMenu
