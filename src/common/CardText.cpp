#include "common/CardText.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>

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

// Large texts are converted a piece at a time, with the yen sign swapped while
// the piece is still in the cache: a whole-text pass or copy for it would send
// a large file through main memory once more.
constexpr qsizetype kPieceBytes = 64 * 1024;
constexpr qsizetype kPieceChars = 8 * 1024;

// Where a piece of card bytes starting at `from` may end: after a line feed
// that follows another byte below 0x40. Neither byte can start or continue a
// double-byte character, so the converter holds nothing across the cut.
qsizetype PieceEnd(const QByteArray &bytes, qsizetype from)
{
    for (qsizetype at = bytes.indexOf('\n', from + kPieceBytes); at >= 0;
         at = bytes.indexOf('\n', at + 1))
        if (static_cast<unsigned char>(bytes[at - 1]) < 0x40)
            return at + 1;
    return bytes.size();
}

// Every `from` in the n characters at `text` turned into `to`; a select
// rather than a branch, so that the compiler swaps many at a time.
void SwapChar(char16_t *text, qsizetype n, QChar from, QChar to)
{
    const char16_t f = from.unicode();
    const char16_t t = to.unicode();
    for (qsizetype i = 0; i < n; ++i)
        text[i] = text[i] == f ? t : text[i];
}

} // namespace

QString Decode(const QByteArray &cardBytes)
{
    QStringDecoder decoder(kCodecName, QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return QString();
    QString text(0, Qt::Uninitialized); // empty, not null, as the converter gives it
    qsizetype used = 0;
    for (qsizetype from = 0; from < cardBytes.size();) {
        const qsizetype end = PieceEnd(cardBytes, from);
        const QByteArrayView piece = QByteArrayView(cardBytes).sliced(from, end - from);
        const qsizetype room = decoder.requiredSpace(piece.size());
        if (text.size() - used < room)
            text.resize(used + std::max(room, cardBytes.size() - from));
        QChar *const start = text.data() + used;
        QChar *const stop = decoder.appendToBuffer(start, piece);
        // Only a single-byte 0x5C decodes to "\": the trail byte 0x5C of a
        // double-byte character ("ソ" is 83 5C) is already part of that character.
        SwapChar(reinterpret_cast<char16_t *>(start), stop - start, kBackslash, kYen);
        used = stop - text.constData();
        from = end;
    }
    text.truncate(used);
    return text;
}

Encoded Encode(const QString &text)
{
    QStringEncoder encoder(kCodecName, QStringConverter::Flag::Stateless);
    QByteArray bytes(0, Qt::Uninitialized); // empty, not null, as the converter gives it
    qsizetype used = 0;
    std::array<char16_t, kPieceChars> piece;
    for (qsizetype from = 0; from < text.size();) {
        qsizetype length = std::min(kPieceChars, text.size() - from);
        // A surrogate pair stays in one piece.
        if (from + length < text.size() && text.at(from + length - 1).isHighSurrogate())
            --length;
        std::copy_n(text.utf16() + from, length, piece.begin());
        SwapChar(piece.data(), length, kYen, kBackslash);
        const qsizetype room = encoder.requiredSpace(length);
        if (bytes.size() - used < room)
            bytes.resize(used + std::max(room, 2 * (text.size() - from)));
        char *const stop
            = encoder.appendToBuffer(bytes.data() + used, QStringView(piece.data(), length));
        used = stop - bytes.constData();
        from += length;
    }
    bytes.truncate(used);
    if (!encoder.hasError())
        return {bytes, {}};
    QString cardText = text;
    cardText.replace(kYen, kBackslash);
    QString culprit = FirstUnencodable(cardText);
    if (culprit.isEmpty())
        culprit = QStringLiteral("a character");
    return {{}, QStringLiteral("%1 cannot be written in the robot card's encoding.").arg(culprit)};
}

} // namespace CardText
