#include "motion/ScriptFile.h"

#include "common/AtomicSave.h"

#include <QFile>
#include <QFileInfo>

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
        text += QString::fromUtf8(bytes.constData() + runStart, at - runStart);
        text += QChar(char16_t(kKeptByteBase + static_cast<unsigned char>(bytes[at])));
        runStart = ++at;
    }
    text += QString::fromUtf8(bytes.constData() + runStart, at - runStart);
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
    // Only a regular file is opened: a pipe or a device would block or never end.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        result.error = QStringLiteral("\"%1\" cannot be read: it is not a regular file").arg(path);
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("\"%1\" cannot be read: %2").arg(path, file.errorString());
        return result;
    }
    const QByteArray bytes = file.read(kMaxScriptBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        result.error = QStringLiteral("\"%1\" cannot be read: %2").arg(path, file.errorString());
        return result;
    }
    if (bytes.size() > kMaxScriptBytes) {
        result.error = QStringLiteral("\"%1\" cannot be read: it is larger than %2 bytes")
                           .arg(path)
                           .arg(kMaxScriptBytes);
        return result;
    }
    result.text = Decode(bytes);
    result.text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

QString Write(const QString &path, const QString &text)
{
    return AtomicSave::Write(path, Encode(text));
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
