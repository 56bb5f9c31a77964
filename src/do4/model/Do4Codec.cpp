/*
 * Converts between the card's Windows-31J text and QString, swapping backslash and the yen sign so
 * the text shows yen where the file holds backslash.
 */
#include "do4/model/Do4Codec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace Do4Codec {

static constexpr char16_t kYen = 0x00A5;

QString FromFile(const QByteArray &cardBytes)
{
    QStringDecoder decoder("Windows-31J");
    QString text = decoder.decode(cardBytes);
    text.replace(u'\\', QChar(kYen));
    return text;
}

Bytes ToFile(const QString &text)
{
    QString swapped = text;
    swapped.replace(QChar(kYen), u'\\');
    Bytes out;
    // Each non-ASCII character is encoded on its own first, so the error can name the character
    // that fails; ASCII is passed over.
    for (const QChar c : swapped) {
        if (c.unicode() < 0x80)
            continue;
        QStringEncoder one("Windows-31J");
        const QByteArray b = one.encode(QString(c));
        if (one.hasError() || b == "?") {
            out.error
                = QStringLiteral("The character \"%1\" cannot be written to the card.").arg(c);
            return out;
        }
    }
    QStringEncoder encoder("Windows-31J");
    out.bytes = encoder.encode(swapped);
    return out;
}

} // namespace Do4Codec
