/*
 * Parses memory-map text lines into display rows and supplies the alternating row colours.
 */
#include "cardtools/MemMapRow.h"

#include <QStringList>

MemMapRow MemMapRow::From(const QString &line)
{
    const QStringList fields = line.split(QLatin1Char(','));
    const auto field = [&fields](int i) { return i < fields.size() ? fields.at(i) : QString(); };
    QString address = field(0);
    // Removes the first "0x" in either case wherever it stands, so "0x0ff0" becomes "0FF0". A
    // missing field becomes empty.
    const qsizetype prefix = address.indexOf(QLatin1String("0x"), 0, Qt::CaseInsensitive);
    if (prefix >= 0)
        address.remove(prefix, 2);
    return {address.toUpper(), field(1), field(2)};
}

unsigned int MemMapRow::Color(int row)
{
    return row % 2 == 0 ? 0xCFF5F3u : 0xFEFFDFu;
}
