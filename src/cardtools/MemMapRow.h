#pragma once

#include <QString>

// One row of the memory-map window, made from a memory-map line such as
// "0x0FF0,1,Flag Character Setting".
struct MemMapRow
{
    QString address; // without its "0x", upper case: "0FF0"
    QString size; // as written: "1"
    QString name; // as written; empty when the line has no third field

    static MemMapRow From(const QString &line);

    // Background of every cell of a row, 0xRRGGBB: even rows 0xCFF5F3, odd rows 0xFEFFDF.
    static unsigned int Color(int row);
};
