#pragma once

#include <QByteArray>
#include <QString>

// The text encoding of the robot's memory card: CP932 (Shift_JIS with the
// Windows extensions, so "①" and "~" survive), except that a single-byte 0x5C
// is the yen sign "¥", the path separator inside robot programs. Both "¥" and
// "\" are written as 0x5C. Files are handled as raw bytes; no line-end
// conversion happens here.
namespace CardText {

// Card bytes to text. A byte sequence that is not CP932 comes back as U+FFFD.
QString Decode(const QByteArray &cardBytes);

struct Encoded
{
    QByteArray bytes;
    QString error; // empty when every character could be written
    bool ok() const { return error.isEmpty(); }
};

// Text to card bytes. A character the card encoding cannot hold is refused:
// the result names it in `error` and `bytes` is empty, never a "?" in its place.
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
