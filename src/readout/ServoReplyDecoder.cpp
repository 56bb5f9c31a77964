/*
 * Decodes one servo reply by table: the request code picks a memory area, each table row whose
 * address lies inside it reads one or two bytes from the reply, and FormatValue turns the value
 * into label text plus unit. Each row also names the read-out column and label index it fills. The
 * servo ID at address 4 and the present position at address 42 come back as numbers too when the
 * area covers them.
 */
#include "readout/ServoReplyDecoder.h"

#include "common/Common.h"
#include "link/ReplyLayout.h"

#include <array>

namespace {

// Byte reads one byte; Int16 joins it with the byte at the next address; Model reads both but
// keeps them apart for FormatValue.
enum class Kind { Model, Byte, Int16 };

enum class Format {
    Decimal,
    Reverse,
    BaudRate,
    ReturnDelay,
    Tenths,
    Hundredths,
    TimesTen,
    TorqueMode,
    Model
};

struct Row
{
    int address;
    Kind kind;
    Format format;
    const char *unit;
    ServoReplyDecoder::Column column;
    // Label position within column; it must stay below the size of that column's label array in
    // the read-out window, which is indexed with it unchecked.
    int index;
};

using C = ServoReplyDecoder::Column;

// The fields of a servo's memory that the read-out window shows, in address order.
// Addresses 3, 12-13, 16-21, 34, 37-41 and 54-59 are read with their area but not shown.
constexpr std::array<Row, 26> kRows {{
    {0, Kind::Model, Format::Model, "", C::ROM, 0}, {2, Kind::Byte, Format::Decimal, "", C::ROM, 1},
    {4, Kind::Byte, Format::Decimal, "", C::ROM, 2},
    {5, Kind::Byte, Format::Reverse, "", C::ROM, 3},
    {6, Kind::Byte, Format::BaudRate, "", C::ROM, 4},
    {7, Kind::Byte, Format::ReturnDelay, "", C::ROM, 5},
    {8, Kind::Int16, Format::Tenths, "", C::ROM, 6}, // tenths of a degree
    {10, Kind::Int16, Format::Tenths, "", C::ROM, 7},
    {14, Kind::Int16, Format::Decimal, "C", C::ROM, 8},
    {22, Kind::Byte, Format::Decimal, "", C::ROM, 9},
    {23, Kind::Byte, Format::Hundredths, "sec", C::ROM, 10}, // hundredths of a second
    {24, Kind::Byte, Format::Tenths, "deg", C::ROM, 11},
    {25, Kind::Byte, Format::Tenths, "deg", C::ROM, 12},
    {26, Kind::Byte, Format::Decimal, "deg", C::ROM, 13},
    {27, Kind::Byte, Format::Decimal, "deg", C::ROM, 14},
    {28, Kind::Int16, Format::Hundredths, "%", C::ROM, 15}, // hundredths of a percent
    {30, Kind::Int16, Format::Tenths, "deg", C::RAM30, 0},
    {32, Kind::Int16, Format::TimesTen, "ms", C::RAM30, 1}, // 10 ms units
    {35, Kind::Byte, Format::Decimal, "%", C::RAM30, 2},
    {36, Kind::Byte, Format::TorqueMode, "", C::RAM30, 3},
    {42, Kind::Int16, Format::Tenths, "deg", C::RAM42, 0},
    {44, Kind::Int16, Format::TimesTen, "ms", C::RAM42, 1},
    {46, Kind::Int16, Format::Decimal, "deg/sec", C::RAM42, 2},
    {48, Kind::Int16, Format::Decimal, "mA", C::RAM42, 3},
    {50, Kind::Int16, Format::Decimal, "C", C::RAM42, 4},
    {52, Kind::Int16, Format::Hundredths, "V", C::RAM42, 5}, // hundredths of a volt
}};

constexpr int kServoIdAddress = 4;
constexpr int kPresentPositionAddress = 42;

// Uppercase hexadecimal without padding, e.g. 10 gives "A".
QString HexText(int byte)
{
    return QString::number(byte, 16).toUpper();
}

QString FormatValue(Format format, int value, int byteAtNextAddress)
{
    switch (format) {
    case Format::Decimal:
        return QString::number(value);
    case Format::Reverse:
        return Common::ReverseText(value);
    case Format::BaudRate:
        return Common::BaudRateText(value);
    case Format::ReturnDelay:
        return Common::ReturnDelayText(value);
    case Format::Tenths:
        return ServoReplyDecoder::ScaledText(value, 10);
    case Format::Hundredths:
        return ServoReplyDecoder::ScaledText(value, 100);
    // Counts of 10 ms, e.g. 25 gives 250.
    case Format::TimesTen:
        return QString::number(value * 10);
    case Format::TorqueMode:
        return Common::TorqueModeText(value);
    // e.g. 0x05 at address 0 and 0x10 at address 1 give "10" + "5" = "105".
    case Format::Model:
        // High byte first, each without leading zeros: kept as the servo owners know it.
        return HexText(byteAtNextAddress) + HexText(value);
    }
    return {};
}

} // namespace

int ServoReplyDecoder::ReplyLength(int code)
{
    // Codes outside one byte ask for nothing and give 0 before ReplyLayout is consulted.
    return code < 0 || code > 0xFF ? 0 : ReplyLayout::ReplyLength(static_cast<quint8>(code));
}

ServoReplyDecoder::Result ServoReplyDecoder::Decode(int code, const QByteArray &reply)
{
    Result result;
    if (code < 0 || code > 0xFF)
        return result;
    const std::optional<ReplyLayout::Area> area = ReplyLayout::AreaOf(static_cast<quint8>(code));
    if (!area || reply.size() < area->size + kFrameBytes)
        return result;

    // Maps a memory address to its reply position: the area's first address sits at kDataOffset.
    auto byteAt = [&](int address) {
        return static_cast<quint8>(reply.at(kDataOffset + address - area->start));
    };
    for (const Row &row : kRows) {
        if (row.address < area->start || row.address >= area->start + area->size)
            continue;
        const int low = byteAt(row.address);
        // Byte rows read no second byte; Int16 rows join the two with Common::MakeInt16, and Model
        // rows keep the first as value and pass the second along.
        const int next = row.kind == Kind::Byte ? 0 : byteAt(row.address + 1);
        const int value = row.kind == Kind::Int16 ? Common::MakeInt16(low, next) : low;
        result.fields.push_back(
            {row.column, row.index, FormatValue(row.format, value, next) + row.unit});
        if (row.address == kServoIdAddress)
            result.servoId = value;
        if (row.address == kPresentPositionAddress)
            result.presentPosition = value;
    }
    // Set for any reply long enough for its area, even when none of the rows fell inside it.
    result.replyId = static_cast<quint8>(reply.at(ReplyLayout::kIdIndex));
    return result;
}

QString ServoReplyDecoder::ScaledText(int value, int divisor)
{
    // Working on the magnitude keeps the minus sign of values between -divisor and 0, e.g. -5 over
    // 10 gives "-0.5".
    const int magnitude = value < 0 ? -value : value;
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    const int whole = magnitude / divisor;
    int fraction = magnitude % divisor;
    if (fraction == 0)
        return sign + QString::number(whole);
    // Trailing zeros go and leading ones are padded: 1050 / 100 gives 10.5, 5 / 100 gives 0.05,
    // 1234 / 100 gives 12.34.
    int digits = divisor == 100 ? 2 : 1;
    while (fraction % 10 == 0) {
        fraction /= 10;
        --digits;
    }
    return sign + QString::number(whole) + u'.'
        + QString::number(fraction).rightJustified(digits, u'0');
}
