#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Text primitives of the DO4 reader and writer. Every search, split and
// replacement here ignores the case of ASCII letters, as the format's readers
// always have; only the byte searches that give file offsets compare exactly.
namespace Do4Text {

// The k-th piece (1-based) of `text` split at every `sep`; empty when there are fewer.
QString Field(const QString &text, const QString &sep, int k);

// Number of pieces of `text` split at `sep`: occurrences + 1.
int Count(const QString &text, const QString &sep);

// True when `text` contains `part`, letter case ignored.
bool Has(const QString &text, const QString &part);

// The first "0x" (either case) replaced by the hexadecimal marker "&h".
QString HexFix(const QString &text);

// The number at the start of `text`: hexadecimal digits after "&h", else an
// optionally signed decimal number whose fraction is dropped; 0 when none.
// Values beyond 64 bits saturate.
qint64 Number(const QString &text);

// Low 32 bits as a signed value (two's complement), never undefined.
inline qint32 ToInt32(qint64 v)
{
    return static_cast<qint32>(static_cast<quint32>(static_cast<quint64>(v)));
}
inline qint16 ToInt16(qint64 v)
{
    return static_cast<qint16>(static_cast<quint16>(static_cast<quint64>(v)));
}
inline quint16 ToUInt16(qint64 v)
{
    return static_cast<quint16>(static_cast<quint64>(v));
}

// Every bare CR, bare LF and CR LF turned into CR LF.
QString CrLfLineEnds(const QString &text);

// Byte search for `needle` from `from`, ASCII letters after its first byte
// compared without case.
qsizetype IndexOfBytesNoCase(const QByteArray &hay, const QByteArray &needle, qsizetype from);

} // namespace Do4Text
