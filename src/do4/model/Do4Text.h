#pragma once

#include "common/Common.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Text primitives of the DO4 reader and writer. Every search, split and
// replacement here ignores the case of ASCII letters, as the format's readers
// always have; only the byte searches that give file offsets compare exactly.
namespace Do4Text {

// The k-th piece (1-based) of `text` split at every `sep`; empty when there are fewer.
QString Field(const QString &text, const QString &sep, int k);

// One text searched many times with ASCII letter case ignored: the searches run
// on a copy with ASCII letters lowered, which keeps every position.
class Folded
{
public:
    explicit Folded(const QString &text);
    // Field 2 of a split at `open`, then field 1 of that at `close`; empty when
    // `open` does not occur.
    QString Between(const QString &open, const QString &close) const;
    bool Has(const QString &part) const;
    // Where `part` first occurs; -1 when it does not.
    qsizetype IndexOf(const QString &part) const;
    int Count(const QString &sep) const;
    QString Field(const QString &sep, int k) const;
    QStringList Split(const QString &sep) const;

private:
    qsizetype Find(const QString &lowNeedle, qsizetype from) const;
    const QString &mText;
    QString mLow;
    QList<qsizetype> mTags; // positions of "<": most markers start there
};

QString AsciiLower(const QString &text);

// The number at the start of `text` (Common::LeadingNumber).
inline qint64 Number(QStringView text)
{
    return Common::LeadingNumber(text).whole;
}
// The number after the first "0x" (either case) read as "&h", the way the
// format's readers always took "0x" words; else Number(text).
qint64 HexNumber(QStringView text);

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
// The same for card bytes (neither byte is ever part of a double-byte
// character); `changed` receives the number of line ends that were not CR LF.
QByteArray CrLfBytes(const QByteArray &bytes, qsizetype *changed);

// Byte search for `needle` from `from`, ASCII letters after its first byte
// compared without case.
qsizetype IndexOfBytesNoCase(const QByteArray &hay, const QByteArray &needle, qsizetype from);

} // namespace Do4Text
