#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The text encoding of the robot's memory card: CP932 (Shift_JIS with the
// Windows extensions, so "①" and "~" survive), except that a single-byte 0x5C
// is the yen sign "¥", the path separator inside robot programs. Both "¥" and
// "\" are written as 0x5C. Files are handled as raw bytes; no line-end
// conversion happens here.
//
// Bytes the card encoding cannot read (0x80, 0xA0, 0xFD-0xFF, a lead byte
// without its second byte, an unassigned pair) are never replaced: each such
// byte b stands in the text as the character U+DC00 + b (a lone low
// surrogate, which no readable card text holds), and Encode writes it back as
// b. So a text decoded and encoded again keeps those bytes as they were.
namespace CardText {

// One run of bytes the card encoding cannot read.
struct Undecodable
{
    qsizetype offset = 0; // of the first byte, in the bytes decoded
    QByteArray bytes;
    bool operator==(const Undecodable &) const = default;
};

struct Decoded
{
    QString text;
    QList<Undecodable> undecodable; // in the order of their offsets
    bool ok() const { return undecodable.isEmpty(); }
};

// Card bytes to text, with every run of bytes that the card encoding cannot
// read listed by its offset.
Decoded DecodeChecked(const QByteArray &cardBytes);

// Card bytes to text, for callers that need no list of unreadable bytes.
QString Decode(const QByteArray &cardBytes);

// "80 at offset 12, 81 41 at offset 30": the first `listed` runs, then how
// many more there are.
QString Describe(const QList<Undecodable> &runs, qsizetype listed = 5);

// Whether `c` stands for a byte the card encoding could not read.
inline bool IsUndecodable(QChar c)
{
    return c.unicode() >= 0xDC00 && c.unicode() <= 0xDCFF;
}
// Whether `text` holds any character that stands for an unreadable byte.
bool HoldsUndecodable(const QString &text);

struct Encoded
{
    QByteArray bytes;
    QString error; // empty when every character could be written
    bool ok() const { return error.isEmpty(); }
};

// Text to card bytes. A character the card encoding cannot hold is refused:
// the result names it in `error` and `bytes` is empty, never a "?" in its place.
// Unreadable bytes carried in the text are written back as they were read,
// unless the text around them has changed so that the card would read them
// as part of another character; that is refused too.
Encoded Encode(const QString &text);

// The two converters the shared module hands out (FromFileConverter, ToFileConverter).
class Decoder
{
public:
    QString Convert(const QByteArray &cardBytes) const { return Decode(cardBytes); }
};

class Encoder
{
public:
    Encoded Convert(const QString &text) const { return Encode(text); }
};

} // namespace CardText
