#pragma once

#include "do4/model/MEditClass.h"

#include <QString>

#include <array>
#include <memory>
#include <optional>

// One row of the editor's block list: the texts the user reads and the values
// the rest of the editor reads back instead of looking the block up again.
struct BlockListRow
{
    enum Column {
        kColID,
        kColType,
        kColName,
        kColNext,
        kColFalse,
        kColData,
        kColLedL,
        kColLedR,
        kColLedM,
        kColSpeed,
        kColWait,
        kColumns
    };
    static const std::array<const char *, kColumns> kHeadings;
    // Column widths in pixels; "*" takes the rest of the list's width.
    static constexpr const char *kWidths = "40,45,110,50,50,*,22,22,22,55,22";

    std::array<QString, kColumns> cells;
    qint32 id = 0;
    qint32 type = 0;
    std::shared_ptr<MEditClass> block;
    // The Next target ID; 0 for a block that returns (its cell reads "Return"),
    // -1 for a block without one.
    qint32 next = -1;
    bool returns = false;
    // The False target ID of a Compare block; -1 for every other block.
    qint32 falseTarget = -1;
    // Eye and mouth colours of a POSE row, painted as the L, R and M cells.
    std::array<std::optional<MEditColor>, 3> leds;

    // Writes one block into a row: every cell follows the block as it is now.
    // `following` is the block of the next row (nullptr for the last row):
    // a block the editor cannot give a jump runs into it.
    static BlockListRow SetBlockToList(
        const std::shared_ptr<MEditClass> &block, const MEditClass *following = nullptr);
    static bool RightAligned(int column) { return column == kColID || column == kColSpeed; }
    // A memory address as the summaries show it: "0x0b43" gives "0B43:IPBusy".
    static QString MemAddAndCont(const QString &adr);
    // The one-line summary of a Compare or Calc block ("" for shapes without one).
    static QString CalcSummary(const MEditClass &b);
};
