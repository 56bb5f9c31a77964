#include "pose/MirrorMenu.h"

#include "common/Common.h"

namespace MirrorMenu {

namespace {
constexpr Pair kLegPairs[] = {{5, 10}, {6, 11}, {4, 9}, {2, 7}, {3, 8}};
constexpr Pair kArmPairs[] = {{18, 21}, {16, 19}, {17, 20}};

bool InRange(int id, int low, int high)
{
    return id >= low && id <= high;
}

void AddScope(QList<Entry> &entries, const QString &right, const QString &left, int scope)
{
    entries.append({right + QStringLiteral(" => ") + left, scope + 1});
    entries.append({right + QStringLiteral(" <= ") + left, scope + 2});
    entries.append({right + QStringLiteral(" <> ") + left, scope + 3});
}
} // namespace

Pair PairOf(int id)
{
    if (InRange(id, 2, 6))
        return {id, id + 5};
    if (InRange(id, 7, 11))
        return {id - 5, id};
    if (InRange(id, 16, 18))
        return {id, id + 3};
    if (InRange(id, 19, 21))
        return {id - 3, id};
    return {};
}

QList<Entry> Build(int index, const Texts &texts)
{
    const int id = index + 1;
    const Pair pair = PairOf(id);
    const bool hasPair = pair.rightId != 0;
    const QString idHome
        = QStringLiteral("ID") + QString::number(id) + QStringLiteral("=") + texts.home;
    QList<Entry> entries;
    if (hasPair) {
        AddScope(entries, QStringLiteral("ID") + QString::number(pair.rightId),
            QStringLiteral("ID") + QString::number(pair.leftId), 900);
        const bool rightSide = InRange(id, 2, 6) || InRange(id, 16, 18);
        entries.append({idHome, rightSide ? 906 : 907});
        entries.append({QStringLiteral("-"), 0});
    }
    if (InRange(id, 16, 21) || !hasPair) {
        AddScope(entries, texts.right + texts.arm, texts.left + texts.arm, 200);
        if (InRange(id, 16, 18))
            entries.append({texts.right + texts.arm + QStringLiteral("=") + texts.home, 206});
        else
            entries.append({texts.left + texts.arm + QStringLiteral("=") + texts.home, 207});
        entries.append({QStringLiteral("-"), 0});
    }
    if (InRange(id, 2, 11) || !hasPair) {
        AddScope(entries, texts.right + texts.legs, texts.left + texts.legs, 300);
        if (InRange(id, 2, 6))
            entries.append({texts.right + texts.legs + QStringLiteral("=") + texts.home, 306});
        else
            entries.append({texts.left + texts.legs + QStringLiteral("=") + texts.home, 307});
        entries.append({QStringLiteral("-"), 0});
    }
    AddScope(entries, texts.right, texts.left, 100);
    entries.append({QStringLiteral("-"), 0});
    entries.append({texts.right + QStringLiteral("=") + texts.home, 106});
    entries.append({texts.left + QStringLiteral("=") + texts.home, 107});
    return entries;
}

QList<Step> StepsFor(int tag, int clickedIndex)
{
    const int action = tag % 10;
    const int scope = tag - action;
    QList<Step> steps;
    if (scope == 300 || scope == 100) {
        for (const Pair &pair : kLegPairs)
            steps.append({action, pair.rightId, pair.leftId});
    }
    if (scope == 200 || scope == 100) {
        for (const Pair &pair : kArmPairs)
            steps.append({action, pair.rightId, pair.leftId});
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
    if (r < 0 || r >= Common::kServoCount || l < 0 || l >= Common::kServoCount)
        return;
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
    default:
        break;
    }
}

} // namespace MirrorMenu
