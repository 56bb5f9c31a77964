#include "motion/ScriptFile.h"

#include "common/AtomicSave.h"
#include "common/RegularFile.h"

#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QStringDecoder>

#include <algorithm>
#include <utility>
#include <vector>

namespace ScriptFile {

namespace {

constexpr char16_t kKeptByteBase = 0xDC00;
// A script is a few kilobytes of lines; anything far larger is no script.
constexpr qint64 kMaxScriptBytes = 16 * 1024 * 1024;

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at `at`, or 0 when the byte
// there begins none (overlong forms, surrogates and code points past U+10FFFF
// included).
qsizetype SequenceLength(const QByteArray &bytes, qsizetype at)
{
    const auto byte = [&bytes](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    unsigned char low = 0x80; // the range of the second byte
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (at + length > bytes.size() || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (qsizetype i = 2; i < length; ++i) {
        if (!IsContinuation(byte(at + i)))
            return 0;
    }
    return length;
}

// A run of well-formed UTF-8 as text. A byte-order mark is a character like
// any other here, at the start of the file or after a foreign byte alike:
// dropping it would change the file on the next save.
QString DecodeRun(const QByteArray &bytes, qsizetype from, qsizetype to)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(bytes).sliced(from, to - from));
}

// Characters the text area takes for line breaks although the script does
// not: shown as their UTF-8 bytes kept, each line of the view stays a line of
// the script, and the file keeps them.
bool BreaksTextAreaLine(char16_t unit)
{
    return unit == 0x2028 || unit == 0x2029 || unit == 0xFDD0 || unit == 0xFDD1;
}

// A line of a script with the line end after it ("" for the last line).
struct EndedLine
{
    QStringView text;
    QStringView end;
};

// The lines of a text as read, with CR LF, CR and LF each ending one.
QList<EndedLine> SplitEnded(QStringView text)
{
    QList<EndedLine> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        const qsizetype endLength = text[i] == u'\r' && text.mid(i + 1, 1) == u"\n" ? 2 : 1;
        lines.append({text.sliced(start, i - start), text.sliced(i, endLength)});
        i += endLength - 1;
        start = i + 1;
    }
    lines.append({text.sliced(start), QStringView()});
    return lines;
}

// Up to this many line pairs are compared one with another. A larger
// stretch is matched edit by edit up to this many lines added or taken out;
// past that it is first cut at the lines each side holds once.
constexpr qsizetype kMaxComparedPairs = 1024 * 1024;
constexpr qsizetype kMaxEdits = 256;

using Lines = QList<QStringView>;

// One stretch of the old and the new lines still to be matched.
struct Stretch
{
    qsizetype oldFrom, oldTo, newFrom, newTo;
};

// The longest run of lines, in order, that two short stretches share; its length.
qsizetype MatchByTable(
    const Lines &old, const Lines &now, const Stretch &s, QList<qsizetype> &match)
{
    const qsizetype rows = s.oldTo - s.oldFrom;
    const qsizetype columns = s.newTo - s.newFrom;
    // common[i][j]: the longest shared run of old[i..] and now[j..] within the stretch.
    std::vector<quint32> common(size_t((rows + 1) * (columns + 1)), 0);
    const auto at = [columns](qsizetype i, qsizetype j) { return size_t(i * (columns + 1) + j); };
    for (qsizetype i = rows - 1; i >= 0; --i) {
        for (qsizetype j = columns - 1; j >= 0; --j) {
            common[at(i, j)] = old[s.oldFrom + i] == now[s.newFrom + j]
                ? common[at(i + 1, j + 1)] + 1
                : std::max(common[at(i + 1, j)], common[at(i, j + 1)]);
        }
    }
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < rows && j < columns) {
        if (old[s.oldFrom + i] == now[s.newFrom + j]) {
            match[s.newFrom + j] = s.oldFrom + i;
            ++i;
            ++j;
        } else if (common[at(i + 1, j)] >= common[at(i, j + 1)]) {
            ++i;
        } else {
            ++j;
        }
    }
    return qsizetype(common[0]);
}

// The longest run of lines two long stretches share when a few lines make
// the difference, found by following the diagonals of the edit graph one
// edit at a time; its length, or -1 with nothing matched when more edits
// are needed.
qsizetype MatchByFewEdits(
    const Lines &old, const Lines &now, const Stretch &s, QList<qsizetype> &match)
{
    const qsizetype rows = s.oldTo - s.oldFrom;
    const qsizetype columns = s.newTo - s.newFrom;
    const qsizetype most = std::min(rows + columns, kMaxEdits);
    const auto same
        = [&](qsizetype x, qsizetype y) { return old[s.oldFrom + x] == now[s.newFrom + y]; };
    // furthest[most + k]: the furthest old line reached on diagonal k (x - y).
    std::vector<qsizetype> furthest(size_t(2 * most + 2), 0);
    std::vector<std::vector<qsizetype>> trace;
    for (qsizetype d = 0; d <= most; ++d) {
        trace.push_back(furthest);
        for (qsizetype k = -d; k <= d; k += 2) {
            const bool down
                = k == -d || (k != d && furthest[most + k - 1] < furthest[most + k + 1]);
            qsizetype x = down ? furthest[most + k + 1] : furthest[most + k - 1] + 1;
            qsizetype y = x - k;
            while (x < rows && y < columns && same(x, y)) {
                ++x;
                ++y;
            }
            furthest[most + k] = x;
            if (x < rows || y < columns)
                continue;
            // Back along the path taken: each diagonal step is a shared line.
            for (qsizetype e = d; e >= 0; --e) {
                const std::vector<qsizetype> &before = trace[size_t(e)];
                const qsizetype diagonal = x - y;
                const bool cameDown = diagonal == -e
                    || (diagonal != e && before[most + diagonal - 1] < before[most + diagonal + 1]);
                const qsizetype fromDiagonal = cameDown ? diagonal + 1 : diagonal - 1;
                const qsizetype fromX = before[most + fromDiagonal];
                const qsizetype fromY = fromX - fromDiagonal;
                while (x > fromX && y > fromY) {
                    --x;
                    --y;
                    match[s.newFrom + y] = s.oldFrom + x;
                }
                x = fromX;
                y = fromY;
            }
            return (rows + columns - d) / 2;
        }
    }
    return -1;
}

// Lines changed where they stand are the common edit: where matching each
// line with the one in its own place keeps as many as the longest run does,
// that is the match taken. Repeated lines would otherwise be matched one
// place off and hand each other their line ends.
void KeepInPlace(const Lines &old, const Lines &now, const Stretch &s, qsizetype longest,
    QList<qsizetype> &match)
{
    const qsizetype length = s.oldTo - s.oldFrom;
    if (length != s.newTo - s.newFrom)
        return;
    qsizetype inPlace = 0;
    for (qsizetype t = 0; t < length; ++t)
        inPlace += old[s.oldFrom + t] == now[s.newFrom + t] ? 1 : 0;
    if (inPlace < longest)
        return;
    for (qsizetype t = 0; t < length; ++t)
        match[s.newFrom + t] = old[s.oldFrom + t] == now[s.newFrom + t] ? s.oldFrom + t : -1;
}

// The lines that each side of a stretch holds exactly once, matched in
// order: the longest run of them whose old places rise with their new ones.
QList<std::pair<qsizetype, qsizetype>> UniqueAnchors(
    const Lines &old, const Lines &now, const Stretch &s)
{
    struct Places
    {
        qsizetype oldPlace = 0;
        qsizetype newPlace = 0;
        int oldCount = 0;
        int newCount = 0;
    };
    QHash<QStringView, Places> places;
    places.reserve(s.oldTo - s.oldFrom);
    for (qsizetype i = s.oldFrom; i < s.oldTo; ++i) {
        Places &line = places[old[i]];
        line.oldPlace = i;
        line.oldCount = std::min(line.oldCount + 1, 2);
    }
    for (qsizetype j = s.newFrom; j < s.newTo; ++j) {
        const auto line = places.find(now[j]);
        if (line != places.end()) {
            line->newPlace = j;
            line->newCount = std::min(line->newCount + 1, 2);
        }
    }
    QList<std::pair<qsizetype, qsizetype>> pairs; // (old place, new place), by new place
    for (const Places &line : std::as_const(places)) {
        if (line.oldCount == 1 && line.newCount == 1)
            pairs.append({line.oldPlace, line.newPlace});
    }
    std::sort(pairs.begin(), pairs.end(),
        [](const auto &a, const auto &b) { return a.second < b.second; });
    // Longest rising run of old places (patience sorting).
    QList<qsizetype> tails; // index into pairs of the smallest end of each run length
    QList<qsizetype> before(pairs.size(), -1);
    for (qsizetype k = 0; k < pairs.size(); ++k) {
        const auto slot = std::lower_bound(tails.begin(), tails.end(), pairs[k].first,
            [&pairs](qsizetype t, qsizetype place) { return pairs[t].first < place; });
        before[k] = slot == tails.begin() ? -1 : *(slot - 1);
        if (slot == tails.end())
            tails.append(k);
        else
            *slot = k;
    }
    QList<std::pair<qsizetype, qsizetype>> anchors;
    for (qsizetype k = tails.isEmpty() ? -1 : tails.last(); k >= 0; k = before[k])
        anchors.prepend(pairs[k]);
    return anchors;
}

// For each new line, the old line it is (-1 for a new or changed one).
QList<qsizetype> MatchLines(const Lines &old, const Lines &now)
{
    QList<qsizetype> match(now.size(), -1);
    QList<Stretch> work {{0, old.size(), 0, now.size()}};
    while (!work.isEmpty()) {
        Stretch s = work.takeLast();
        while (s.oldFrom < s.oldTo && s.newFrom < s.newTo && old[s.oldFrom] == now[s.newFrom])
            match[s.newFrom++] = s.oldFrom++;
        while (s.oldFrom < s.oldTo && s.newFrom < s.newTo && old[s.oldTo - 1] == now[s.newTo - 1])
            match[--s.newTo] = --s.oldTo;
        if (s.oldFrom == s.oldTo || s.newFrom == s.newTo)
            continue;
        const qsizetype longest = (s.oldTo - s.oldFrom) * (s.newTo - s.newFrom) <= kMaxComparedPairs
            ? MatchByTable(old, now, s, match)
            : MatchByFewEdits(old, now, s, match);
        if (longest >= 0) {
            KeepInPlace(old, now, s, longest, match);
            continue;
        }
        const QList<std::pair<qsizetype, qsizetype>> anchors = UniqueAnchors(old, now, s);
        // Without a line held once on each side, only lines changed where they
        // stand keep the others matched; failing that, the stretch's lines
        // take the file's line end.
        if (anchors.isEmpty())
            KeepInPlace(old, now, s, 0, match);
        qsizetype oldFrom = s.oldFrom;
        qsizetype newFrom = s.newFrom;
        for (const auto &[i, j] : anchors) {
            match[j] = i;
            work.append({oldFrom, i, newFrom, j});
            oldFrom = i + 1;
            newFrom = j + 1;
        }
        if (oldFrom != s.oldFrom)
            work.append({oldFrom, s.oldTo, newFrom, s.newTo});
    }
    return match;
}

} // namespace

QString Decode(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    qsizetype runStart = 0;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype length = SequenceLength(bytes, at);
        if (length > 0) {
            at += length;
            continue;
        }
        text += DecodeRun(bytes, runStart, at);
        text += QChar(char16_t(kKeptByteBase + static_cast<unsigned char>(bytes[at])));
        runStart = ++at;
    }
    text += DecodeRun(bytes, runStart, at);
    return text;
}

QByteArray Encode(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        const bool pairEnd = i > 0 && text.at(i - 1).isHighSurrogate();
        if (unit < kKeptByteBase + 0x80 || unit > kKeptByteBase + 0xFF || pairEnd)
            continue;
        bytes += QStringView(text).sliced(runStart, i - runStart).toUtf8();
        bytes += static_cast<char>(unit - kKeptByteBase);
        runStart = i + 1;
    }
    bytes += QStringView(text).sliced(runStart).toUtf8();
    return bytes;
}

ReadResult Read(const QString &path)
{
    ReadResult result;
    // Only a regular file is read: a pipe or a device would block or never end.
    const RegularFile::Result read = RegularFile::Read(path, kMaxScriptBytes);
    if (!read.ok()) {
        result.error = QStringLiteral("\"%1\" cannot be read: %2").arg(path, read.reason);
        return result;
    }
    const QByteArray &bytes = read.bytes;
    result.text = Decode(bytes);
    result.lineEnd = LineEndOf(result.text);
    result.text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

QString LineEndOf(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\n'))
            return QStringLiteral("\n");
        if (text[i] == QLatin1Char('\r'))
            return text.mid(i + 1, 1) == QLatin1String("\n") ? QStringLiteral("\r\n")
                                                             : QStringLiteral("\r");
    }
    return QStringLiteral("\n");
}

QString WithLineEnds(const QString &original, const QString &text, const QString &lineEnd)
{
    const QList<EndedLine> before = SplitEnded(original);
    Lines old;
    old.reserve(before.size());
    for (const EndedLine &line : before)
        old.append(line.text);
    const Lines now = QStringView(text).split(u'\n');
    const QList<qsizetype> match = MatchLines(old, now);
    QString written;
    written.reserve(text.size() + text.size() / 16);
    QStringView previousEnd;
    for (qsizetype j = 0; j < now.size(); ++j) {
        written += now[j];
        if (j + 1 == now.size())
            break;
        const qsizetype i = match[j];
        // A line that had no end (the last one) takes the file's, as a new one does.
        QStringView end = i >= 0 && !before[i].end.isEmpty() ? before[i].end : QStringView(lineEnd);
        // An empty line after a lone CR cannot end in LF: the two would read
        // as one CR LF and the blank line would be lost. CR LF keeps it, and
        // leaves the lines after it their own ends.
        if (now[j].isEmpty() && previousEnd == u"\r" && end == u"\n")
            end = u"\r\n";
        written += end;
        previousEnd = end;
    }
    return written;
}

QString Write(const QString &path, const QString &text, const QString &lineEnd,
    const FileAccess::Limit &newFileLimit)
{
    // The file being replaced is the script as it was read: the lines the
    // text still holds keep their own line ends from it.
    const RegularFile::Result replaced = RegularFile::Read(path, kMaxScriptBytes);
    const QString original = replaced.ok() ? Decode(replaced.bytes) : QString();
    return AtomicSave::Write(path, Encode(WithLineEnds(original, text, lineEnd)), newFileLimit);
}

QString ForTextArea(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        if (!BreaksTextAreaLine(c.unicode())) {
            shown += c;
            continue;
        }
        const QByteArray bytes = QString(c).toUtf8();
        for (const char byte : bytes)
            shown += QChar(char16_t(kKeptByteBase + static_cast<unsigned char>(byte)));
    }
    return shown;
}

QString FromTextArea(const QString &raw)
{
    // Every break the area shows is a line end: its own paragraph ends, and
    // a line separator typed with Shift+Return (one read from the file is
    // shown as kept bytes instead).
    QString text = raw;
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    // Kept bytes that form a character again (those shown for a line
    // break, or bytes brought together by an edit) are that character, as the
    // file will read.
    return Decode(Encode(text));
}

QString NewRowName(const QString &untitled, int rows)
{
    return untitled + QString::number(rows + 1) + QStringLiteral(".txt");
}

QString Identity(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace ScriptFile
