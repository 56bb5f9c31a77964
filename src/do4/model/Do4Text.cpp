#include "do4/model/Do4Text.h"

#include <limits>

namespace Do4Text {

QString Field(const QString &text, const QString &sep, int k)
{
    if (k < 1 || sep.isEmpty())
        return k == 1 ? text : QString();
    qsizetype start = 0;
    for (int piece = 1; piece < k; ++piece) {
        const qsizetype at = text.indexOf(sep, start, Qt::CaseInsensitive);
        if (at < 0)
            return QString();
        start = at + sep.size();
    }
    const qsizetype end = text.indexOf(sep, start, Qt::CaseInsensitive);
    return text.mid(start, end < 0 ? -1 : end - start);
}

int Count(const QString &text, const QString &sep)
{
    if (sep.isEmpty())
        return 1;
    return static_cast<int>(text.count(sep, Qt::CaseInsensitive)) + 1;
}

bool Has(const QString &text, const QString &part)
{
    return text.contains(part, Qt::CaseInsensitive);
}

QString HexFix(const QString &text)
{
    const qsizetype at = text.indexOf(QLatin1String("0x"), 0, Qt::CaseInsensitive);
    if (at < 0)
        return text;
    QString fixed = text;
    fixed.replace(at, 2, QLatin1String("&h"));
    return fixed;
}

static int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

qint64 Number(const QString &text)
{
    constexpr quint64 kLimit = static_cast<quint64>(std::numeric_limits<qint64>::max());
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    if (i + 1 < text.size() && text[i] == u'&' && (text[i + 1] == u'h' || text[i + 1] == u'H')) {
        quint64 value = 0;
        for (i += 2; i < text.size() && HexDigit(text[i]) >= 0; ++i) {
            if (value > (kLimit >> 4))
                return std::numeric_limits<qint64>::max();
            value = value * 16 + static_cast<quint64>(HexDigit(text[i]));
        }
        return static_cast<qint64>(value);
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    quint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const quint64 digit = text[i].unicode() - u'0';
        if (value > (kLimit - digit) / 10)
            return negative ? std::numeric_limits<qint64>::min()
                            : std::numeric_limits<qint64>::max();
        value = value * 10 + digit;
    }
    return negative ? -static_cast<qint64>(value) : static_cast<qint64>(value);
}

QString CrLfLineEnds(const QString &text)
{
    bool clean = true;
    for (qsizetype i = 0; i < text.size() && clean; ++i) {
        if (text[i] == u'\r') {
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            else
                clean = false;
        } else if (text[i] == u'\n') {
            clean = false;
        }
    }
    if (clean)
        return text;
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r') {
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += QLatin1String("\r\n");
        } else if (text[i] == u'\n') {
            out += QLatin1String("\r\n");
        } else {
            out += text[i];
        }
    }
    return out;
}

static char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

qsizetype IndexOfBytesNoCase(const QByteArray &hay, const QByteArray &needle, qsizetype from)
{
    if (needle.isEmpty())
        return from <= hay.size() ? from : -1;
    const char first = needle[0];
    for (qsizetype at = hay.indexOf(first, from); at >= 0 && at + needle.size() <= hay.size();
         at = hay.indexOf(first, at + 1)) {
        qsizetype k = 1;
        while (k < needle.size() && Lower(hay[at + k]) == Lower(needle[k]))
            ++k;
        if (k == needle.size())
            return at;
    }
    return -1;
}

} // namespace Do4Text
