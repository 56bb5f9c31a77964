/*
 * Builds the default start-up file as one string, section by section, in a fixed order that ends
 * with a jump to the start-up motion file. Each section is a comment line, a body of mem_w writes
 * and a blank line. Short writes keep their values inside a single tag line. Long writes go
 * through LongWrite, which spreads the values over TAB-indented lines. The motor section repeats
 * one 32-word layout for each of 64 blocks: named blocks get addresses, calibrated blocks get an
 * offset from kOffsets, and the rest are filled with zeros.
 */
#include "cardtools/StartupTemplate.h"

#include "common/Common.h"

#include <QStringList>

#include <array>

namespace {

constexpr int kMotorBlocks = 64;
// Blocks below this count get an ID name and ADR0/ADREN addresses; later blocks get an empty name
// and zeros there.
constexpr int kNamedMotors = Common::kServoCount; // servo IDs 1 to 24
// kOffsets has exactly this many entries, so MotorWords reads it only for k below 21.
constexpr int kCalibratedMotors = 21; // blocks 0 to 20 carry an offset
constexpr int kWordsPerMotor = 32;
constexpr int kWordsPerLine = 8;

// Offsets of servo IDs 1 to 21, 16-bit two's complement.
constexpr std::array<int, kCalibratedMotors> kOffsets
    = {0x0000, 0x0019, 0x0078, 0xfed4, 0x0073, 0xffec, 0xfff1, 0xff88, 0x0104, 0xff6f, 0x0023,
        0x0014, 0x0014, 0x004b, 0xffab, 0xffe2, 0x0262, 0x01b3, 0x0032, 0xfdb2, 0xfe61};

// The 24 words that tie the LEDs to pose sliders.
constexpr std::array<int, 24> kLedWords = {0x0c80, 0x0c82, 0x0c84, 0x0c86, 0x0c88, 0x0c8a, 0x0c8c,
    0x0c8c, 0x008a, 0x008a, 0x008a, 0x008a, 0x008a, 0x008a, 0x008a, 0x008a, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0c8e, 0x0c8e};

// UTF-16 name of the motion file in the closing jump line, turned into a QString by fromUtf16.
const char16_t kStartMotion[]
    = u"main5_InitFlag\u78ba\u8a8d\u88dc\u5b8c\u7121\u3057_\u30b7\u30fc\u30f3"
      u"1\u56fa\u5b9a0415_test2.DO4";

QString Word(int value)
{
    // Four lower-case hex digits, zero-padded: 300 gives "0x012c".
    return QStringLiteral("0x%1").arg(value, 4, 16, QLatin1Char('0'));
}

QString StartTag(int size, int address)
{
    // For example, size 2 and address 0x0d00 give <mem_w size="2" adr="0x0d00">.
    return QStringLiteral("<mem_w size=\"%1\" adr=\"%2\">").arg(size).arg(Word(address));
}

QString ShortWrite(int size, int address, const QString &values)
{
    return StartTag(size, address) + values + QStringLiteral("</mem_w>");
}

// A long write: start tag alone, value lines that begin with a TAB and end
// with "," (all but the last), end tag alone.
QStringList LongWrite(int size, int address, const QStringList &values, int perLine)
{
    QStringList lines {StartTag(size, address)};
    // Steps by perLine, so 128 values at 8 per line make 16 lines, and only the sixteenth lacks
    // the trailing comma.
    for (qsizetype at = 0; at < values.size(); at += perLine) {
        const bool last = at + perLine >= values.size();
        lines.append(QLatin1Char('\t') + values.mid(at, perLine).join(QLatin1Char(','))
            + (last ? QString() : QStringLiteral(",")));
    }
    lines.append(QStringLiteral("</mem_w>"));
    return lines;
}

QStringList InterpolationSection()
{
    QStringList values;
    for (int n = 0; n < 128; ++n)
        values.append(QString::number((n % 2 == 1 && n <= 47) || n == 71 ? 3 : 1));
    return LongWrite(1, 0x0b80, values, kWordsPerLine);
}

QStringList MotorWords(int k)
{
    const bool named = k < kNamedMotors;
    const bool calibrated = k < kCalibratedMotors;
    // Value-initialised, so words 8 to 20 and 22 to 31 stay zero.
    std::array<int, kWordsPerMotor> words {};
    // For k = 2 this gives ADRRDP 0x0d84, ADR0 0x0c08, ADREN 0x0c0a and ADROVR 0x0d04.
    words[0] = 0x0d80 + 2 * k; // ADRRDP
    words[1] = named ? 0x0c00 + 4 * k : 0; // ADR0
    words[2] = named ? 0x0c02 + 4 * k : 0; // ADREN
    words[3] = 0x0d00 + 2 * k; // ADROVR
    words[4] = 0x0100; // K0
    words[5] = calibrated ? kOffsets[k] : 0; // OFS
    words[6] = 0x8001; // LIML
    words[7] = 0x7fff; // LIMH
    words[21] = calibrated ? 0x003c : 0;
    QStringList texts;
    for (int word : words)
        texts.append(Word(word));
    return texts;
}

QStringList MotorBlock(int k)
{
    // Block 0 is named ID1, so a block's name is its index plus one.
    const QString name = k < kNamedMotors ? QStringLiteral("ID%1").arg(k + 1) : QString();
    QStringList lines {
        QStringLiteral("#MOT%1 \"%2\"").arg(k).arg(name),
        QStringLiteral("<medit>\t<motor name=\"%1\" data=\"%2\"/>").arg(name).arg(k),
        QStringLiteral("</medit>"),
    };
    // 32 two-byte words fill exactly 0x40 bytes, so each block ends where the next starts, for
    // example block 1 at 0x1040.
    lines += LongWrite(2, 0x1000 + 0x40 * k, MotorWords(k), kWordsPerLine);
    lines.append(QString());
    return lines;
}

QStringList MotorSection()
{
    QStringList lines {
        QStringLiteral("#  ADRRDP,ADR0,ADREN,ADROVR,K0,OFS,LIML,LIMH,"),
        QStringLiteral("#  ADR2A,ADR2B,K3,ADR3A,ADR3B,K4,ADR4A,ADR4B,"),
        QStringLiteral("#  (ONDELAY<<8) + KSIGN,SOFTST,SU16_ADRRDMT,reserved..."),
    };
    for (int k = 0; k < kMotorBlocks; ++k)
        lines += MotorBlock(k);
    return lines;
}

QStringList OverrideSection()
{
    // 64 copies of 0x8000 at six per line make 11 lines, the last holding four values.
    return LongWrite(2, 0x0d00, QStringList(kMotorBlocks, QStringLiteral("0x8000")), 6);
}

QStringList LedSection()
{
    QStringList values;
    for (int word : kLedWords)
        values.append(Word(word));
    // The 24 LED words written as two-byte values from 0x0e20, eight per line in three lines.
    return LongWrite(2, 0x0e20, values, kWordsPerLine);
}

void AddSection(QStringList &lines, const char *comment, const QStringList &body)
{
    // The blank line after each body separates the sections once they are joined with CR.
    lines.append(QLatin1String(comment));
    lines += body;
    lines.append(QString());
}

} // namespace

QString StartupTemplate()
{
    QStringList lines;
    AddSection(lines, "# Robot name, one byte per character (dedad4)",
        {ShortWrite(1, 0x0020, QStringLiteral("0x64,0x65,0x64,0x61,0x64,0x34"))});
    AddSection(lines, "# Basic control cycle in microseconds",
        {ShortWrite(4, 0x0040, QStringLiteral("16667"))});
    AddSection(
        lines, "# Voice attenuator, 0 to 7", {ShortWrite(2, 0x0046, QStringLiteral("0x0000"))});
    AddSection(lines, "# Interpolation method, 128 entries", InterpolationSection());
    AddSection(lines, "# Motor settings, 64 entries", MotorSection());
    AddSection(
        lines, "# Reset of the interpolation buffer", {ShortWrite(1, 0x0b44, QStringLiteral("1"))});
    AddSection(lines, "# Servo override values, initialised with 0x8000", OverrideSection());
    AddSection(lines, "# LED pose-slider settings", LedSection());
    AddSection(lines, "# Servo motor power on", {ShortWrite(2, 0x0048, QStringLiteral("0x0001"))});
    AddSection(lines, "# Start-up motion",
        {QStringLiteral("<jump filename=\"%1\"/>").arg(QString::fromUtf16(kStartMotion))});
    // The last section's blank line plus this final CR end the text with the jump line, CR, CR.
    return lines.join(QLatin1Char('\r')) + QLatin1Char('\r');
}
