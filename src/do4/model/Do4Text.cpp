/*
 * Text helpers for case-folded searching. Field cuts one piece out of a text. Folded lowers the
 * ASCII letters of a text once and then answers searches, splits and fields on that copy; the
 * positions it finds index the original text too, because lowering never changes the length.
 * Folded keeps only a reference to the text it was built from, so that text must outlive it. The
 * file also reads decimal or "0x" numbers, turns line ends into CR LF for text and bytes, and
 * searches bytes ignoring the case of every needle byte after the first.
 */
#include "do4/model/Do4Text.h"

#include <algorithm>

namespace Do4Text {

// Case only matters to a separator that holds a letter; the others are found
// by the faster exact search.
static Qt::CaseSensitivity CaseFor(const QString &sep)
{
    // Any non-ASCII character, or any letter, makes the search ignore case.
    for (const QChar c : sep)
        if (c.unicode() >= 0x80 || c.isLetter())
            return Qt::CaseInsensitive;
    return Qt::CaseSensitive;
}

QString Field(const QString &text, const QString &sep, int k)
{
    // A k below 1 gives empty; with an empty separator the whole text is field 1 and there is no
    // other field.
    if (k < 1 || sep.isEmpty())
        return k == 1 ? text : QString();
    const Qt::CaseSensitivity cs = CaseFor(sep);
    qsizetype start = 0;
    for (int piece = 1; piece < k; ++piece) {
        const qsizetype at = text.indexOf(sep, start, cs);
        if (at < 0)
            return QString();
        // Each step skips past one separator: Field("a,b,c", ",", 2) moves start to 2, finds the
        // next "," at 3, and returns "b".
        start = at + sep.size();
    }
    const qsizetype end = text.indexOf(sep, start, cs);
    return text.mid(start, end < 0 ? -1 : end - start);
}

static bool IsAsciiUpper(char16_t c)
{
    return c >= u'A' && c <= u'Z';
}

QString AsciiLower(const QString &text)
{
    const auto upper = std::find_if(
        text.cbegin(), text.cend(), [](QChar c) { return IsAsciiUpper(c.unicode()); });
    // With no upper-case ASCII letter, the text is returned as it is, without a copy.
    if (upper == text.cend())
        return text;
    QString low = text;
    char16_t *p = reinterpret_cast<char16_t *>(low.data()); // detaches once
    // A select rather than a branch, so that the compiler lowers many at a time.
    for (qsizetype i = upper - text.cbegin(); i < low.size(); ++i)
        p[i] = IsAsciiUpper(p[i]) ? char16_t(p[i] + (u'a' - u'A')) : p[i];
    return low;
}

Folded::Folded(const QString &text)
    : mText(text)
    , mLow(AsciiLower(text))
{
    // The positions are appended in ascending order, which the lower_bound call in Find depends
    // on.
    for (qsizetype at = mLow.indexOf(u'<'); at >= 0; at = mLow.indexOf(u'<', at + 1))
        mTags.append(at);
}

qsizetype Folded::Find(const QString &lowNeedle, qsizetype from) const
{
    // The needle is already lowered, so a plain exact search on mLow ignores ASCII case.
    if (lowNeedle.isEmpty() || lowNeedle[0] != u'<')
        return mLow.indexOf(lowNeedle, from, Qt::CaseSensitive);
    const QStringView low(mLow);
    // Only positions of "<" at or after from can start a needle that begins with "<", so each one
    // is tested in turn instead of scanning the whole text.
    for (auto it = std::lower_bound(mTags.begin(), mTags.end(), from); it != mTags.end(); ++it)
        if (low.mid(*it).startsWith(lowNeedle))
            return *it;
    return -1;
}

QString Folded::Between(const QString &open, const QString &close) const
{
    const QString lowOpen = AsciiLower(open);
    const qsizetype at = Find(lowOpen, 0);
    if (at < 0)
        return QString();
    const qsizetype start = at + open.size();
    const qsizetype end = close.isEmpty() ? -1 : Find(AsciiLower(close), start);
    // A second `open` only matters when it starts before the close ends.
    const qsizetype reach = end < 0 ? -1 : end + close.size() - 1 + open.size() - start;
    // For "<a>x<a>y</a>" with open "<a>" and close "</a>": start is 3, end is 8, reach is 11, and
    // a second "<a>" is found at 1 after start, so the result is "x".
    qsizetype again = QStringView(mLow).mid(start, reach).indexOf(lowOpen);
    // A second open that starts after the close has ended is ignored.
    if (end >= 0 && again >= end + close.size() - start)
        again = -1;
    if (again >= 0) {
        const QString piece = mText.mid(start, again);
        const qsizetype cut = close.isEmpty() ? -1 : AsciiLower(piece).indexOf(AsciiLower(close));
        return cut < 0 ? piece : piece.left(cut);
    }
    return mText.mid(start, end < 0 ? -1 : end - start);
}

bool Folded::Has(const QString &part) const
{
    return IndexOf(part) >= 0;
}

qsizetype Folded::IndexOf(const QString &part) const
{
    return Find(AsciiLower(part), 0);
}

int Folded::Count(const QString &sep) const
{
    // Every match adds one piece, so "a,,b" split at "," counts 3.
    if (sep.isEmpty())
        return 1;
    const QString lowSep = AsciiLower(sep);
    int pieces = 1;
    for (qsizetype at = Find(lowSep, 0); at >= 0; at = Find(lowSep, at + 1))
        ++pieces;
    return pieces;
}

QString Folded::Field(const QString &sep, int k) const
{
    if (k < 1 || sep.isEmpty())
        return k == 1 ? mText : QString();
    const QString lowSep = AsciiLower(sep);
    qsizetype start = 0;
    for (int piece = 1; piece < k; ++piece) {
        const qsizetype at = Find(lowSep, start);
        if (at < 0)
            return QString();
        // Using sep.size() for the lowered separator is correct because lowering keeps lengths.
        start = at + sep.size();
    }
    const qsizetype end = Find(lowSep, start);
    return mText.mid(start, end < 0 ? -1 : end - start);
}

QStringList Folded::Split(const QString &sep) const
{
    if (sep.isEmpty())
        return {mText};
    QStringList pieces;
    const QString lowSep = AsciiLower(sep);
    qsizetype start = 0;
    // Adjacent separators give empty pieces, and the last piece is always appended, so n matches
    // give n+1 pieces.
    for (qsizetype at = Find(lowSep, 0); at >= 0; at = Find(lowSep, start)) {
        pieces.append(mText.mid(start, at - start));
        start = at + sep.size();
    }
    pieces.append(mText.mid(start));
    return pieces;
}

// Where the first "0x" or "0X" starts; -1 when there is none.
static qsizetype HexMarker(QStringView text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X'))
            return i;
    return -1;
}

qint64 HexNumber(QStringView text)
{
    // For " 0x1F", the marker is at 1; only blanks come before it, so the value is read from "1F"
    // as hex digits.
    const qsizetype at = HexMarker(text);
    if (at < 0)
        return Number(text);
    qsizetype i = 0;
    while (i < at && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    if (i < at)
        return Number(text.left(at)); // the marker would end a decimal number
    return Common::HexDigitsValue(text.mid(at + 2));
}

// Every CR is followed by LF and every LF follows a CR: exactly when each
// character is LF just where the one before it is CR. Written without early
// exits so that the compiler can check many characters at a time.
template <typename Char>
static bool HasCrLfLineEnds(const Char *p, qsizetype n)
{
    if (n == 0)
        return true;
    // A text that starts with LF, or ends with CR, already breaks the rule.
    unsigned mismatch = unsigned(p[0] == '\n') | unsigned(p[n - 1] == '\r');
    for (qsizetype i = 1; i < n; ++i)
        mismatch |= unsigned(p[i] == '\n') ^ unsigned(p[i - 1] == '\r');
    return mismatch == 0;
}

template <typename Text>
static Text CrLfCopy(const Text &text, qsizetype *changed)
{
    Text out;
    out.reserve(text.size() + 16);
    qsizetype bare = 0;
    // A CR LF pair is copied once and its LF skipped; a lone CR or LF each count once, so "a\rb\n"
    // becomes "a\r\nb\r\n" with 2 changed.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            else
                ++bare;
            out.append("\r\n");
        } else if (text[i] == '\n') {
            ++bare;
            out.append("\r\n");
        } else {
            out.append(text[i]);
        }
    }
    if (changed)
        *changed = bare;
    return out;
}

QString CrLfLineEnds(const QString &text)
{
    // Text that already conforms is returned as it is, without a copy.
    if (HasCrLfLineEnds(text.utf16(), text.size()))
        return text;
    return CrLfCopy(text, nullptr);
}

QByteArray CrLfBytes(const QByteArray &bytes, qsizetype *changed)
{
    *changed = 0;
    if (HasCrLfLineEnds(bytes.constData(), bytes.size()))
        return bytes;
    return CrLfCopy(bytes, changed);
}

static char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

qsizetype IndexOfBytesNoCase(const QByteArray &hay, const QByteArray &needle, qsizetype from)
{
    // An empty needle matches at from, as long as from is no past the end of hay.
    if (needle.isEmpty())
        return from <= hay.size() ? from : -1;
    const char first = needle[0];
    // Candidates are found by an exact match of the first byte, and the search stops once the
    // needle would run past the end of hay.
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
