#pragma once

#include <QByteArray>
#include <QString>

// The card encoding as the DO4 model uses it: every conversion between the
// program's text and the bytes of a card file goes through here.
namespace Do4Codec {

struct Bytes
{
    QByteArray bytes;
    QString error; // empty when every character could be written
    bool ok() const { return error.isEmpty(); }
};

QString FromFile(const QByteArray &cardBytes);
Bytes ToFile(const QString &text);

} // namespace Do4Codec
