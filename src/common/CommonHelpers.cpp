/*
 * Implements the shared helpers declared in Common.h: servo packet checksums, servo reply texts,
 * hex and decimal texts for program files, the reading of leading numbers, marked text sections,
 * block and operator names, and the clipboard command tests. LeadingNumber is the one number
 * reader; it builds on HexDigitsValue and SaturatedWhole, which stop at the 64-bit limit instead
 * of wrapping, and TextToInt narrows its whole part to 32 bits. None of these functions keeps
 * state between calls.
 */
#include "common/Common.h"

#include <cmath>
#include <limits>

namespace Common {

namespace {

constexpr qsizetype kCommandPrefixLength = 5; // "Move(" and "Play("

// XORs every byte but the first two and the last. For FA AF 01 00 1E 01 01 00 XX, i runs from 2 to
// 7, so the ID through the byte before XX count. A packet of fewer than three bytes gives 0.
char XorOfBody(const QByteArray &bytes)
{
    // Positions 3 to n-1 (1-based): the ID up to the byte before the checksum.
    char sum = 0;
    // The bound i + 1 < size leaves out the last byte, whether it is a placeholder or a received
    // checksum.
    for (qsizetype i = 2; i + 1 < bytes.size(); ++i)
        sum = char(sum ^ bytes.at(i));
    return sum;
}

// The width only pads with zeros and never cuts, so callers mask the value to 32 or 16 bits first.
QString HexDigits(quint64 value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toLower();
}

// The prefix is compared without regard to case. The text must end in ")" exactly. Commas are
// counted anywhere in the text, so "play(a,b)" passes IsPlayCommand.
bool IsCommand(const QString &text, QLatin1String prefix, qsizetype minCommas)
{
    if (text.size() < kCommandPrefixLength
        || QStringView(text).left(kCommandPrefixLength).compare(prefix, Qt::CaseInsensitive) != 0)
        return false;
    if (!text.endsWith(QLatin1Char(')')))
        return false;
    return text.count(QLatin1Char(',')) >= minCommas;
}

// Returns -1 for a non-hex character; the digit loops stop on it.
int HexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

// With three or more bytes, the last byte is dropped and the XOR is appended in its place. "FA AF"
// becomes "FA AF 00".
QByteArray AddCheckSum(const QByteArray &packet)
{
    // A packet shorter than three bytes has no placeholder to replace: it keeps every byte.
    QByteArray result = packet.size() >= 3 ? packet.left(packet.size() - 1) : packet;
    result.append(XorOfBody(packet));
    return result;
}

bool CheckSumOK(const QByteArray &reply)
{
    if (reply.isEmpty())
        return false;
    return reply.back() == XorOfBody(reply);
}

QString BaudRateText(int code)
{
    if (code < 0 || code >= int(kServoBaudRates.size()))
        return QString();
    return QString::number(kServoBaudRates[size_t(code)]) + QLatin1String("bps");
}

QString ReturnDelayText(int n)
{
    // 32-bit arithmetic as the servo setting is defined; wrap explicitly rather than overflow.
    const auto delay = qint32(quint32(n) * 50u + 100u);
    return QString::number(delay) + QStringLiteral(u"\u00B5s");
}

QString ReverseText(int direction)
{
    return direction == 0 ? QStringLiteral("Forward") : QStringLiteral("Reverse");
}

QString TorqueModeText(int mode)
{
    switch (mode) {
    case 0:
        return QStringLiteral("OFF");
    case 1:
        return QStringLiteral("ON");
    case 2:
        return QStringLiteral("Break");
    default:
        return QString();
    }
}

// Example: low 0x18 and high 0xFC make 0xFC18, which reads as -1000.
qint16 MakeInt16(int low, int high)
{
    return qint16(quint16((low & 0xFF) | ((high & 0xFF) << 8)));
}

// Example: -1 with prefix "&h" gives "&hffffffff".
QString Hex32Text(qint64 value, const QString &prefix)
{
    return prefix + HexDigits(quint64(value) & 0xFFFFFFFFu, 8);
}

QString Hex16Text(qint64 value, const QString &prefix)
{
    return prefix + HexDigits(quint64(value) & 0xFFFFu, 4);
}

QString HexU16Text(qint64 value, const QString &prefix)
{
    return prefix + HexDigits(quint64(value) & 0xFFFFu, 4);
}

QString Int64Text(qint64 value)
{
    // Zero is "0": an empty field would break the program text it is written into.
    return QString::number(value);
}

// Stops at the first non-hex character. Before each shift it checks whether value exceeds max >>
// 4, since another digit would then pass qint64's maximum; in that case it returns the maximum.
qint64 HexDigitsValue(QStringView digits)
{
    constexpr quint64 kLimit = quint64(std::numeric_limits<qint64>::max());
    quint64 value = 0;
    for (qsizetype i = 0; i < digits.size() && HexValue(digits[i]) >= 0; ++i) {
        if (value > (kLimit >> 4))
            return std::numeric_limits<qint64>::max();
        value = value * 16 + quint64(HexValue(digits[i]));
    }
    return qint64(value);
}

namespace {

bool IsDecimalDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

qsizetype DecimalDigitsEnd(QStringView text, qsizetype i)
{
    while (i < text.size() && IsDecimalDigit(text[i]))
        ++i;
    return i;
}

// "&h" and hex digits; the double grows past any limit into infinity.
LeadingNumberValue HexNumber(QStringView digits)
{
    // found is set only once a hex digit follows "&h", so a bare "&h" reads as no number. value
    // keeps growing in the double, while whole saturates.
    LeadingNumberValue number;
    number.whole = HexDigitsValue(digits);
    for (qsizetype i = 0; i < digits.size() && HexValue(digits[i]) >= 0; ++i) {
        number.found = true;
        number.value = number.value * 16 + HexValue(digits[i]);
    }
    return number;
}

// digits holds decimal digits only. The check value > (limit - digit) / 10 tests before the
// multiply, so value * 10 + digit never passes the limit. A negative run that overflows gives the
// qint64 minimum.
qint64 SaturatedWhole(QStringView digits, bool negative)
{
    constexpr quint64 kLimit = quint64(std::numeric_limits<qint64>::max());
    quint64 value = 0;
    for (const QChar c : digits) {
        const quint64 digit = c.unicode() - u'0';
        if (value > (kLimit - digit) / 10)
            return negative ? std::numeric_limits<qint64>::min()
                            : std::numeric_limits<qint64>::max();
        value = value * 10 + digit;
    }
    return negative ? -qint64(value) : qint64(value);
}

} // namespace

// Example with fraction and exponent allowed: " -3.5e2x" gives whole -3 and value -350. With
// kCardNumber the "." ends the number, so "-3.5" gives whole -3 and value -3.
LeadingNumberValue LeadingNumber(QStringView text, NumberSyntax syntax)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    if (syntax.hex && i + 1 < text.size() && text[i] == u'&'
        && (text[i + 1] == u'h' || text[i + 1] == u'H'))
        return HexNumber(text.mid(i + 2));

    const qsizetype start = i;
    const bool negative = i < text.size() && text[i] == u'-';
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    const qsizetype digits = i;
    i = DecimalDigitsEnd(text, i);
    LeadingNumberValue number;
    number.found = i > digits;
    number.whole = SaturatedWhole(text.sliced(digits, i - digits), negative);
    if (syntax.fraction && i < text.size() && text[i] == u'.') {
        const qsizetype fraction = i + 1;
        i = DecimalDigitsEnd(text, fraction);
        // A fraction with no digits before it counts as found: "-.5" gives whole 0 and value -0.5.
        number.found = number.found || i > fraction;
    }
    // Returns all defaults: found false, whole 0, value 0.
    if (!number.found)
        return {};
    if (syntax.exponent && i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype power = i + 1;
        if (power < text.size() && (text[power] == u'-' || text[power] == u'+'))
            ++power;
        const qsizetype end = DecimalDigitsEnd(text, power);
        // An "e" with no digits after it is not part of the number: "12e" reads as 12.
        if (end > power)
            i = end;
    }
    bool ok = false;
    number.value = text.sliced(start, i - start).toDouble(&ok);
    if (!ok || !std::isfinite(number.value))
        number.value = negative ? -std::numeric_limits<double>::infinity()
                                : std::numeric_limits<double>::infinity();
    return number;
}

qint32 TextToInt(const QString &text)
{
    // A leading blank gives 0 here, while LeadingNumber would skip it.
    if (text.startsWith(QLatin1Char(' ')) || text.startsWith(QLatin1Char('\t')))
        return 0;
    const qint64 value = LeadingNumber(text).whole;
    // "&hFFFFFFFF" reads as whole 4294967295, and its low 32 bits give -1.
    if (text.startsWith(QLatin1String("&h"), Qt::CaseInsensitive))
        return qint32(quint32(quint64(value))); // eight digits read as a 32-bit two's complement
    // Example: "3000000000" is clamped to 2147483647.
    return qint32(qBound(qint64(std::numeric_limits<qint32>::min()), value,
        qint64(std::numeric_limits<qint32>::max())));
}

// The closing marker is looked for only before the next opening marker. For "<a>x<a>y</a>", with
// open "<a>" and close "</a>", the result is "x".
QString Between(const QString &source, const QString &open, const QString &close)
{
    const qsizetype at = source.indexOf(open, 0, Qt::CaseInsensitive);
    if (at < 0)
        return QString();
    const qsizetype start = at + open.size();
    const qsizetype nextOpen = source.indexOf(open, start, Qt::CaseInsensitive);
    const QString piece = source.mid(start, nextOpen < 0 ? -1 : nextOpen - start);
    const qsizetype end = piece.indexOf(close, 0, Qt::CaseInsensitive);
    return end < 0 ? piece : piece.left(end);
}

void ReplaceBetween(
    QString &source, const QString &open, const QString &close, const QString &newContent)
{
    if (open.isEmpty() || source.indexOf(open, 0, Qt::CaseInsensitive) < 0)
        return;
    // When the closing marker is missing, oldSection holds a close that the source does not
    // contain. The replace then finds nothing and changes nothing.
    const QString oldSection = open + Between(source, open, close) + close;
    source.replace(oldSection, open + newContent + close, Qt::CaseInsensitive);
}

QString BlockTypeName(int code)
{
    // Codes 0 to 10 index the names; 999 and -1 are special cases; any other code gives "Unknown"
    // and its number.
    static const char *const kNames[]
        = {"POSE", "Comp", "Calc", "START", "END", "Call", "Play", "Read", "Write", "REM", "WAIT"};
    if (code >= 0 && code < int(std::size(kNames)))
        return QLatin1String(kNames[code]);
    if (code == 999)
        return QStringLiteral("EOF");
    if (code == -1)
        return QStringLiteral("Not Selected");
    return QStringLiteral("Unknown ") + QString::number(code);
}

QString CompOpName(int code)
{
    // Code 6 maps to an empty name, the same result as a code out of range.
    static const char *const kNames[] = {"=", "!=", ">=", ">", "<=", "<", "", "and !="};
    if (code < 0 || code >= int(std::size(kNames)))
        return QString();
    return QLatin1String(kNames[code]);
}

QString CalcOpName(int code)
{
    // Code 0 has an empty name, so operators start at 1.
    static const char *const kNames[] = {"", "+", "-", "*", "/", "mod", "and", "or", "xor"};
    if (code < 0 || code >= int(std::size(kNames)))
        return QString();
    return QLatin1String(kNames[code]);
}

bool IsMoveCommand(const QString &text)
{
    // A field for each servo and the move time.
    return IsCommand(text, QLatin1String("Move("), kServoCount);
}

bool IsPlayCommand(const QString &text)
{
    return IsCommand(text, QLatin1String("Play("), 1);
}

} // namespace Common
