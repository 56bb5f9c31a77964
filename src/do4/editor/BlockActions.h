#pragma once

#include "common/Common.h"
#include "do4/model/Do4Document.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

class MEditClass;

// What a double-click on a block list row asks for, worked out without the
// window, which then carries it out.
namespace BlockActions {

inline constexpr int kNextColumn = 3; // block list columns holding jump targets
inline constexpr int kFalseColumn = 4;

struct Action
{
    enum Kind { None, SelectBlock, OpenProgram, PlaySound, SendPose };
    Kind kind = None;
    qint32 blockID = 0; // SelectBlock: the block to select
    QString file; // OpenProgram, PlaySound: the file, canonical path
    QString title; // PlaySound: the file's name
    std::array<int, Common::kServoCount> angle {}; // SendPose: servo ID i + 1, tenths of a degree
    QString moveTime; // SendPose: ms, as the pose window's move-time box takes it
    QString problem; // why a file was not found; never shown, kept for tests and logs
};

// The block ID a jump cell ("ID12") names; none for "Return", an empty cell
// or anything else that does not name a block.
std::optional<qint32> JumpCellID(const QString &cell);

// The action for a double-click in `column` of the row showing `block`;
// `cell` is the text of that cell. home holds the home angles (servo ID i + 1
// at index i). A file named by the block is looked for only below the card
// root of the document's file, and never outside it.
Action ForDoubleClick(const Do4Document &doc, const MEditClass &block, int column,
    const QString &cell, const std::array<int, Common::kServoCount> &home);

// The question a save asks when blocks jump to IDs that no block carries;
// empty when there are none.
QString DanglingJumpQuestion(const QList<qint32> &blockIDs);

// The question a save asks when the document's file held no program blocks
// (a data file opened from a Read or Write block, or an empty file): saving
// writes it in the program layout, or leaves out what the frame of a first
// block took the place of. Empty for a program.
QString NotAProgramQuestion(const Do4Document &doc);

} // namespace BlockActions
