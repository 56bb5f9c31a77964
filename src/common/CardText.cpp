#include "common/CardText.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <cstring>

namespace CardText {

namespace {

// ICU's name for CP932; it keeps 0x5C as "\" and 0x7E as "~".
constexpr const char *kCodecName = "windows-31j";
constexpr char16_t kYen = 0x00A5;
constexpr char16_t kBackslash = u'\\';
constexpr char16_t kNone = 0xFFFF; // no character: the bytes cannot be read
constexpr char16_t kEscapeBase = 0xDC00;
constexpr int kLeadCount = 60; // 0x81-0x9F and 0xE0-0xFC

bool IsLead(uchar b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool IsTrail(uchar b)
{
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

int LeadIndex(uchar lead)
{
    return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31;
}

// What every byte and every lead/trail pair of the card encoding reads as,
// taken once from the converter. Reading through the tables finds each
// unreadable byte where it stands, which the converter's own error flag
// cannot tell, and keeps the yen sign in the single-byte table.
struct Tables
{
    std::array<char16_t, 256> single {}; // kNone for a lead byte and an unreadable byte
    std::array<char16_t, kLeadCount * 256> pair {};
    // Every byte below 0x80 reads as itself, but 0x5C and the control bytes
    // 0x1A, 0x1C and 0x7F, which the converter moves among each other.
    bool asciiAsItself = true;

    Tables()
    {
        single.fill(kNone);
        pair.fill(kNone);
        QStringDecoder decoder(kCodecName, QStringConverter::Flag::Stateless);
        if (!decoder.isValid())
            return;
        const auto read = [&decoder](const char *bytes, int n) -> char16_t {
            decoder.resetState();
            const QString text = decoder.decode(QByteArrayView(bytes, n));
            // The converter marks what it cannot read with U+001A or U+FFFD.
            return text.size() == 1 ? text.at(0).unicode() : kNone;
        };
        for (int b = 0; b < 256; ++b) {
            if (IsLead(uchar(b)))
                continue;
            const char byte = char(b);
            char16_t c = read(&byte, 1);
            // 0x7F reads as U+001A, the converter's mark for an error: only a
            // fresh converter's error flag tells the two apart.
            if (c == 0x001A || c == 0xFFFD) {
                QStringDecoder fresh(kCodecName, QStringConverter::Flag::Stateless);
                const QString again = fresh.decode(QByteArrayView(&byte, 1));
                c = fresh.hasError() || again.size() != 1 ? kNone : c;
            }
            single[std::size_t(b)] = b == 0x5C ? kYen : c;
        }
        for (int b = 0; b < 0x80; ++b)
            if (b != 0x5C && b != 0x1A && b != 0x1C && b != 0x7F && single[std::size_t(b)] != b)
                asciiAsItself = false;
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!IsLead(uchar(lead)))
                continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                if (!IsTrail(uchar(trail)))
                    continue;
                const char bytes[2] = {char(lead), char(trail)};
                const char16_t c = read(bytes, 2);
                pair[std::size_t(LeadIndex(uchar(lead)) * 256 + trail)]
                    = (c == 0x001A || c == 0xFFFD) ? kNone : c;
            }
        }
    }
};

const Tables &CardTables()
{
    static const Tables tables;
    return tables;
}

// Printable ASCII, TAB, CR and LF: the same bytes in both encodings, but for 0x5C.
bool Plain(char16_t c)
{
    return (c >= 0x20 && c < 0x7f) || c == u'\t' || c == u'\r' || c == u'\n';
}

bool AllPlain(const uchar *p, qsizetype n)
{
    // No early exit: the compiler checks many bytes at a time.
    unsigned other = 0;
    for (qsizetype i = 0; i < n; ++i)
        other |= unsigned(!Plain(p[i]));
    return other == 0;
}

// Every `from` in the n characters at `text` turned into `to`; a select
// rather than a branch, so that the compiler swaps many at a time.
void SwapChar(char16_t *text, qsizetype n, char16_t from, char16_t to)
{
    for (qsizetype i = 0; i < n; ++i)
        text[i] = text[i] == from ? to : text[i];
}

// Whether any of the eight bytes in `word` is `byte`.
bool HasByte(quint64 word, uchar byte)
{
    constexpr quint64 kOnes = 0x0101010101010101ull;
    const quint64 x = word ^ (kOnes * byte);
    return ((x - kOnes) & ~x & (kOnes * 0x80)) != 0;
}

// Eight bytes that read as themselves, but for 0x5C (the yen sign).
bool PlainWord(const uchar *p)
{
    quint64 word;
    std::memcpy(&word, p, sizeof word);
    return (word & 0x8080808080808080ull) == 0 && !HasByte(word, 0x1A) && !HasByte(word, 0x1C)
        && !HasByte(word, 0x7F);
}

void AddUndecodable(QList<Undecodable> &runs, qsizetype at, const uchar *bytes, qsizetype n)
{
    if (!runs.isEmpty() && runs.last().offset + runs.last().bytes.size() == at)
        runs.last().bytes.append(reinterpret_cast<const char *>(bytes), n);
    else
        runs.append({at, QByteArray(reinterpret_cast<const char *>(bytes), n)});
}

QString HexBytes(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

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
QString FirstUnencodable(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype len = (text.at(i).isHighSurrogate() && i + 1 < text.size()
                                  && text.at(i + 1).isLowSurrogate())
            ? 2
            : 1;
        const QStringView character = text.mid(i, len);
        if (!Encodable(character))
            return DescribeCharacter(character);
        i += len - 1;
    }
    return {};
}

// Large texts are encoded a piece at a time, with the yen sign swapped while
// the piece is still in the cache: a whole-text pass or copy for it would send
// a large file through main memory once more.
constexpr qsizetype kPieceChars = 8 * 1024;

// Text that holds no unreadable bytes to card bytes.
Encoded EncodeText(QStringView text)
{
    const char16_t *p = text.utf16();
    unsigned other = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        other |= unsigned(!Plain(p[i]) && p[i] != kYen);
    if (other == 0) {
        QByteArray bytes(text.size(), Qt::Uninitialized);
        char *out = bytes.data();
        for (qsizetype i = 0; i < text.size(); ++i)
            out[i] = p[i] == kYen ? '\\' : char(p[i]);
        return {bytes, {}};
    }
    QStringEncoder encoder(kCodecName, QStringConverter::Flag::Stateless);
    QByteArray bytes(0, Qt::Uninitialized); // empty, not null, as the converter gives it
    qsizetype used = 0;
    std::array<char16_t, kPieceChars> piece;
    for (qsizetype from = 0; from < text.size();) {
        qsizetype length = std::min(kPieceChars, text.size() - from);
        // A surrogate pair stays in one piece.
        if (from + length < text.size() && text.at(from + length - 1).isHighSurrogate())
            --length;
        std::copy_n(p + from, length, piece.begin());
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
    QString cardText = text.toString();
    cardText.replace(QChar(kYen), QChar(kBackslash));
    QString culprit = FirstUnencodable(cardText);
    if (culprit.isEmpty())
        culprit = QStringLiteral("a character");
    return {{}, QStringLiteral("%1 cannot be written in the robot card's encoding.").arg(culprit)};
}

bool HoldsSurrogate(QStringView text)
{
    const char16_t *p = text.utf16();
    unsigned any = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        any |= unsigned((p[i] & 0xF800) == 0xD800);
    return any != 0;
}

} // namespace

Decoded DecodeChecked(const QByteArray &cardBytes)
{
    Decoded out;
    const auto *p = reinterpret_cast<const uchar *>(cardBytes.constData());
    const qsizetype n = cardBytes.size();
    if (AllPlain(p, n)) {
        out.text = QString::fromLatin1(cardBytes);
        if (out.text.isNull())
            out.text = QString(0, Qt::Uninitialized); // empty, not null
        else
            SwapChar(reinterpret_cast<char16_t *>(out.text.data()), n, kBackslash, kYen);
        return out;
    }
    const Tables &tables = CardTables();
    // Never more characters than bytes: a pair reads as one character.
    out.text = QString(n, Qt::Uninitialized);
    char16_t *o = reinterpret_cast<char16_t *>(out.text.data());
    qsizetype k = 0;
    for (qsizetype i = 0; i < n;) {
        // Runs of ASCII go eight bytes at a time: most of a program file is ASCII.
        while (tables.asciiAsItself && i + 8 <= n && PlainWord(p + i)) {
            for (int j = 0; j < 8; ++j)
                o[k + j] = p[i + j] == 0x5C ? kYen : char16_t(p[i + j]);
            i += 8;
            k += 8;
        }
        if (i >= n)
            break;
        const uchar b = p[i];
        qsizetype length = 1;
        char16_t c = tables.single[b];
        if (IsLead(b)) {
            // Only a byte that can follow a lead byte pairs with it; any other
            // is read on its own, as the card reads it.
            if (i + 1 < n && IsTrail(p[i + 1])) {
                length = 2;
                c = tables.pair[std::size_t(LeadIndex(b) * 256 + p[i + 1])];
            }
        }
        if (c == kNone) {
            for (qsizetype j = 0; j < length; ++j)
                o[k++] = char16_t(kEscapeBase + p[i + j]);
            AddUndecodable(out.undecodable, i, p + i, length);
        } else {
            o[k++] = c;
        }
        i += length;
    }
    out.text.truncate(k);
    return out;
}

QString Decode(const QByteArray &cardBytes)
{
    return DecodeChecked(cardBytes).text;
}

QString Describe(const QList<Undecodable> &runs, qsizetype listed)
{
    QStringList parts;
    for (qsizetype i = 0; i < runs.size() && i < listed; ++i)
        parts << QStringLiteral("%1 at offset %2").arg(HexBytes(runs[i].bytes)).arg(runs[i].offset);
    QString text = parts.join(QStringLiteral(", "));
    if (runs.size() > listed)
        text += QStringLiteral(" and %1 more").arg(runs.size() - listed);
    return text;
}

bool HoldsUndecodable(const QString &text)
{
    if (!HoldsSurrogate(text))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (IsUndecodable(text[i]))
            return true;
    }
    return false;
}

Encoded Encode(const QString &text)
{
    if (!HoldsSurrogate(text))
        return EncodeText(text);
    QByteArray bytes;
    QByteArray carried;
    qsizetype from = 0;
    const auto flush = [&](qsizetype to) {
        const Encoded piece = EncodeText(QStringView(text).mid(from, to - from));
        bytes += piece.bytes;
        return piece;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i; // a character beyond the card's reach: the converter names it
            continue;
        }
        if (!IsUndecodable(text[i]))
            continue;
        const Encoded piece = flush(i);
        if (!piece.ok())
            return piece;
        const char byte = char(text[i].unicode() - kEscapeBase);
        bytes += byte;
        carried += byte;
        from = i + 1;
    }
    const Encoded rest = flush(text.size());
    if (!rest.ok())
        return rest;
    // A carried lead byte now followed by a byte that completes it, or a
    // carried byte that completes a lead byte before it, would be read back
    // as another character: the card would no longer hold what the text says.
    QString expected = text;
    expected.replace(QChar(kBackslash), QChar(kYen));
    if (!carried.isEmpty() && DecodeChecked(bytes).text != expected)
        return {{},
            QStringLiteral("The unreadable card bytes %1 would be read together with the "
                           "characters now beside them.")
                .arg(HexBytes(carried))};
    return {bytes, {}};
}

} // namespace CardText
