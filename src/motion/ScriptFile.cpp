#include "motion/ScriptFile.h"

#include "common/AtomicSave.h"
#include "common/RegularFile.h"

#include <QFileInfo>
#include <QStringDecoder>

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

QString Write(const QString &path, const QString &text, const QString &lineEnd)
{
    QString written = text;
    if (lineEnd != QLatin1String("\n"))
        written.replace(QLatin1Char('\n'), lineEnd);
    return AtomicSave::Write(path, Encode(written));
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
