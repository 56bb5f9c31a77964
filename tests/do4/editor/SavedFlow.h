#pragma once

// Where each block of a saved DO4 program goes on to when the robot runs it,
// read straight from the file's bytes with the card format's own marks (the
// record marker, the end record's wait line, jump lines with the record
// offset they name), without the program's reader. The window suites compare
// it with what the block list showed.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace SavedFlow {

struct Record
{
    qsizetype at = 0; // offset of the record in the file
    QByteArray bytes;
    QString name; // the block name; "EOF" for the end record
    int type = -1;
};

inline QList<Record> Records(const QByteArray &file)
{
    static const QByteArray marker("\r\n\r\n<medit>\r\n");
    static const QByteArray endLine("\r\n\r\n<wait size=\"1\" adr=\"0x0b43\"/>");
    QList<qsizetype> starts;
    for (qsizetype at = file.indexOf(marker); at >= 0; at = file.indexOf(marker, at + 1))
        starts.append(at + 4);
    qsizetype eof = -1;
    if (!starts.isEmpty()) {
        const qsizetype end = file.indexOf(endLine, starts.last());
        if (end >= 0)
            eof = end + 4;
    }
    static const QRegularExpression kName(QStringLiteral("<block name=\"([^\"]*)\""));
    static const QRegularExpression kType(QStringLiteral(" type=\"(-?\\d+)\""));
    QList<Record> records;
    for (qsizetype i = 0; i < starts.size(); ++i) {
        const qsizetype from = starts[i];
        const qsizetype to = i + 1 < starts.size() ? starts[i + 1] : eof >= 0 ? eof : file.size();
        Record r {from, file.mid(from, to - from), QString(), -1};
        const QString text = QString::fromLatin1(r.bytes);
        r.name = kName.match(text).captured(1);
        r.type = kType.match(text).captured(1).toInt();
        records.append(r);
    }
    if (eof >= 0)
        records.append({eof, file.mid(eof), QStringLiteral("EOF"), 999});
    return records;
}

// One entry a record, in file order after the header: "next|false", each the
// position of the record run next (0 = the first record after the header),
// "-" for none (an END, the end record, a return, the end of the file), or
// "@offset" for a jump to an offset where no record starts; false is "-"
// except for a Compare block, whose failed test goes there.
inline QStringList Successors(const QByteArray &file)
{
    static const QRegularExpression kJump(QStringLiteral("<jump adr=\"0x([0-9a-fA-F]{8})\"/>"));
    const QList<Record> records = Records(file);
    QMap<qsizetype, int> indexAt;
    for (qsizetype i = 0; i < records.size(); ++i)
        indexAt.insert(records[i].at, static_cast<int>(i));
    const auto target = [&indexAt](const QString &hex) {
        const qsizetype at = hex.toLongLong(nullptr, 16);
        const auto found = indexAt.constFind(at);
        return found == indexAt.constEnd() ? QStringLiteral("@%1").arg(at)
                                           : QString::number(*found);
    };
    QStringList out;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const Record &r = records[i];
        const QString text = QString::fromLatin1(r.bytes);
        const QString following
            = i + 1 < records.size() ? QString::number(i + 1) : QStringLiteral("-");
        QString next = QStringLiteral("-");
        QString fail = QStringLiteral("-");
        if (r.type == 1) {
            // The jump inside the calculation is taken when the test holds,
            // one after it when it fails; without either the robot goes on.
            const qsizetype close = text.indexOf(QLatin1String("</calc>"));
            const auto inside = kJump.match(close >= 0 ? text.left(close) : text);
            const auto after = close >= 0 ? kJump.match(text, close) : QRegularExpressionMatch();
            next = inside.hasMatch() ? target(inside.captured(1)) : following;
            fail = after.hasMatch() ? target(after.captured(1)) : following;
        } else if (r.type != 4 && r.type != 999) {
            const auto jump = kJump.match(text);
            if (jump.hasMatch())
                next = target(jump.captured(1));
            else if (!text.contains(QLatin1String("<return/>")))
                next = following;
        }
        out.append(next + u'|' + fail);
    }
    return out;
}

// The bytes of a record between the first `open` and the `close` after it;
// empty when either is missing.
inline QByteArray Between(const QByteArray &record, const QByteArray &open, const QByteArray &close)
{
    const qsizetype from = record.indexOf(open);
    const qsizetype to = from < 0 ? -1 : record.indexOf(close, from + open.size());
    return to < 0 ? QByteArray() : record.mid(from + open.size(), to - from - open.size());
}

// The angle word a POSE record writes for a servo (ID 1..24) as the file
// spells it: the servo words at 0x0a00 hold an angle and a power per servo.
inline QByteArray PoseAngle(const QByteArray &record, int servo)
{
    QByteArray words
        = Between(record, "<mem_w size=\"2\" adr=\"0x0a00\">", "</mem_w>").simplified();
    words.replace(' ', QByteArray());
    return words.split(',').value(2 * (servo - 1));
}

// The move time word of a POSE record, in 20 ms units, as the file spells it.
inline QByteArray PoseSpeed(const QByteArray &record)
{
    return Between(record, "<mem_w size=\"2\" adr=\"0x0b00\">", "</mem_w>");
}

// The card path a Play record's sound line names, in the file's encoding.
inline QByteArray PlayFile(const QByteArray &record)
{
    return Between(record, "<play filename=\"", "\"");
}

// The names of the records in file order.
inline QStringList Names(const QByteArray &file)
{
    QStringList names;
    for (const Record &r : Records(file))
        names.append(r.name);
    return names;
}

} // namespace SavedFlow
