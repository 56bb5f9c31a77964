#pragma once

#include "common/Common.h"

#include <QList>
#include <QString>

#include <array>

// The left/right mirror menu: its entries for a clicked servo, and the pair
// actions a chosen entry stands for.
namespace MirrorMenu {

struct Texts
{
    QString right;
    QString left;
    QString arm;
    QString legs;
    QString home;
};

// Tag 0 marks a separator. A tag's last digit is the action (1 "=>", 2 "<=",
// 3 "<>", 6 right to home, 7 left to home); the rest is the scope (100 legs
// then arms, 200 arms, 300 legs, 900 the clicked pair).
struct Entry
{
    QString text;
    int tag = 0;
    bool operator==(const Entry &) const = default;
};

struct Pair
{
    int rightId = 0;
    int leftId = 0;
};

// The clicked servo's partner pair; rightId 0 when the ID has none.
Pair PairOf(int id);

// Entries for the servo at `index` (-1: a click on the window background).
QList<Entry> Build(int index, const Texts &texts);

struct Step
{
    int action = 0;
    int rightId = 0;
    int leftId = 0;
    bool operator==(const Step &) const = default;
};

// Pair actions of a chosen tag, in the order they run: legs (5,10), (6,11),
// (4,9), (2,7), (3,8), then arms (18,21), (16,19), (17,20).
QList<Step> StepsFor(int tag, int clickedIndex);

// One pair action on a table of angles (index = ID - 1). Swapping reads both
// angles before setting either.
void Apply(const Step &step, std::array<int, Common::kServoCount> &angles,
    const std::array<int, Common::kServoCount> &home);

} // namespace MirrorMenu
