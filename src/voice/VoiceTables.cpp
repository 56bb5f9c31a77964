/*
 * Reads the two built-in CSV tables from Qt resources and splits a table text into a grid with
 * exactly kColumns cells per row.
 */
#include "voice/VoiceTables.h"

#include <QFile>

namespace VoiceTables {

namespace {

QString Resource(const QString &name)
{
    QFile file(QStringLiteral(":/voice/") + name);
    // A resource that cannot be opened gives an empty text. LoadTable turns that into one row of
    // empty cells.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

QString RecognitionWordTable()
{
    return Resource(QStringLiteral("RecognitionWordTable.csv"));
}

QString VoiceTable()
{
    return Resource(QStringLiteral("VoiceTable.csv"));
}

TextGrid LoadTable(const QString &text)
{
    QString unified = text;
    // CR LF is replaced before a lone CR. Example: "a\r\nb" becomes "a\nb", not a line with an
    // empty line after it.
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = unified.split(QLatin1Char('\n'));

    TextGrid grid;
    grid.reserve(lines.size());
    for (const QString &line : lines) {
        // A plain split with no quoting, so a comma inside a field starts a new cell.
        QStringList cells = line.split(QLatin1Char(','));
        if (cells.size() > kColumns)
            cells.resize(kColumns);
        while (cells.size() < kColumns)
            cells.append(QString());
        grid.append(cells);
    }
    return grid;
}

} // namespace VoiceTables
