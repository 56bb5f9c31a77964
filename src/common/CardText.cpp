#include "common/CardText.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace CardText {

namespace {

// ICU's name for CP932; it keeps 0x5C as "\" and 0x7E as "~".
constexpr const char *kCodecName = "windows-31j";
constexpr QChar kYen(0x00A5);
constexpr QChar kBackslash(u'\\');

bool Encodable(QStringView character)
{
    QStringEncoder encoder(kCodecName, QStringConverter::Flag::Stateless);
    const QByteArray bytes = encoder.encode(character);
    return !encoder.hasError() && !bytes.isEmpty();
}

QString DescribeCharacter(QStringView character)
{
    const char32_t code = character.size() == 2
        ? QChar::surrogateToUcs4(character.at(0), character.at(1))
        : character.at(0).unicode();
    return QStringLiteral("\"%1\" (U+%2)")
        .arg(character.toString())
        .arg(QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

// The first character (a whole surrogate pair where there is one) that the card cannot hold.
QString FirstUnencodable(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype len = (text.at(i).isHighSurrogate() && i + 1 < text.size()
                                  && text.at(i + 1).isLowSurrogate())
            ? 2
            : 1;
        const QStringView character = QStringView(text).mid(i, len);
        if (!Encodable(character))
            return DescribeCharacter(character);
        i += len - 1;
    }
    return {};
}

} // namespace

QString Decode(const QByteArray &cardBytes)
{
    QStringDecoder decoder(kCodecName, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(cardBytes);
    // Only a single-byte 0x5C decodes to "\": the trail byte 0x5C of a
    // double-byte character ("ソ" is 83 5C) is already part of that character.
    text.replace(kBackslash, kYen);
    return text;
}

Encoded Encode(const QString &text)
{
    QString cardText = text;
    cardText.replace(kYen, kBackslash);
    QStringEncoder encoder(kCodecName, QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder.encode(cardText);
    if (!encoder.hasError())
        return {bytes, {}};
    QString culprit = FirstUnencodable(cardText);
    if (culprit.isEmpty())
        culprit = QStringLiteral("a character");
    return {{}, QStringLiteral("%1 cannot be written in the robot card's encoding.").arg(culprit)};
}

} // namespace CardText
