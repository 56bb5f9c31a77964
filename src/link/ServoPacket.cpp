/*
 * Builds the byte packets the servo bus carries and parses what the user types into the tester.
 * Each packet begins with the seven-byte header from Header: the two header bytes, then ID, flag,
 * address, length and count. Data follows, then a zero placeholder where Sealed later puts the
 * checksum. The short, long and flag-command builders check every ID and value first and return
 * nothing when one would not fit its byte, so no number is silently cut. The text parsers turn
 * typed fields into bytes, ID lists and numbers, clamping or rejecting values rather than wrapping
 * them.
 */
#include "link/ServoPacket.h"

#include "common/Common.h"
#include "link/ReplyLayout.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <limits>

namespace ServoPacket {

namespace {

// Checked before any cast to qint16, so a position or time outside -32768..32767 refuses the
// packet instead of wrapping into the wrong bytes.
bool FitsInt16(int value)
{
    return value >= std::numeric_limits<qint16>::min()
        && value <= std::numeric_limits<qint16>::max();
}

// Low byte first, as every 16-bit value on the wire.
void AppendInt16(QByteArray &bytes, int value)
{
    // The double cast keeps the two's-complement bit pattern: 450 (0x01C2) goes out as C2 01, and
    // -1 goes out as FF FF.
    const auto raw = static_cast<quint16>(static_cast<qint16>(value));
    bytes.append(static_cast<char>(raw & 0xFF));
    bytes.append(static_cast<char>(raw >> 8));
}

QByteArray Int16Bytes(int value)
{
    QByteArray bytes;
    AppendInt16(bytes, value);
    return bytes;
}

// Writes the seven header bytes in wire order; the reserve of 16 covers a header, a short write's
// data and the placeholder without a reallocation.
QByteArray Header(int id, quint8 flag, quint8 address, quint8 length, quint8 count)
{
    QByteArray bytes;
    bytes.reserve(16);
    bytes.append(static_cast<char>(kHeader1));
    bytes.append(static_cast<char>(kHeader2));
    bytes.append(static_cast<char>(id));
    bytes.append(static_cast<char>(flag));
    bytes.append(static_cast<char>(address));
    bytes.append(static_cast<char>(length));
    bytes.append(static_cast<char>(count));
    return bytes;
}

// Write to ROM, restart and initialise: no data, address FF.
std::optional<QByteArray> FlagCommand(int id, quint8 flag, quint8 length)
{
    if (!IsTargetId(id))
        return std::nullopt;
    // Address FF and count 0 with no data bytes; the length is whatever the caller passes (0 for
    // ROM write and restart, FF for initialise).
    QByteArray bytes = Header(id, flag, 0xFF, length, 0x00);
    bytes.append(static_cast<char>(kPlaceholder));
    return bytes;
}

// Gives every ID one record holding the same data. An empty ID list, or any ID outside 1..127,
// makes LongWrite refuse the whole packet.
std::optional<QByteArray> SameDataToAll(
    quint8 address, const QList<int> &ids, const QByteArray &data)
{
    std::vector<Record> records;
    records.reserve(static_cast<size_t>(ids.size()));
    for (int id : ids)
        records.push_back({id, data});
    return LongWrite(address, records);
}

// Takes one or two hexadecimal digits only: "FF" gives 255, "1FF" and "" fail for their length,
// and "G1" fails to parse. A field that parses negative is refused.
std::optional<int> HexField(const QString &field)
{
    if (field.isEmpty() || field.size() > 2)
        return std::nullopt;
    bool ok = false;
    const int value = field.toInt(&ok, 16);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

} // namespace

bool IsServoId(int id)
{
    return id >= kMinId && id <= kMaxId;
}

bool IsTargetId(int id)
{
    return IsServoId(id) || id == kAllServos;
}

std::optional<QByteArray> ShortWrite(int id, quint8 address, const QByteArray &data)
{
    // The data length goes into one length byte, so 1..254 data bytes are taken. The count is
    // always 1.
    if (!IsTargetId(id) || data.isEmpty() || data.size() > 0xFE)
        return std::nullopt;
    QByteArray bytes = Header(id, kFlagWrite, address, static_cast<quint8>(data.size()), 0x01);
    bytes.append(data);
    bytes.append(static_cast<char>(kPlaceholder));
    return bytes;
}

std::optional<QByteArray> LongWrite(quint8 address, const std::vector<Record> &records)
{
    // The count byte holds at most 255 records, and an empty list is refused.
    if (records.empty() || records.size() > static_cast<size_t>(kMaxRecords))
        return std::nullopt;
    const qsizetype dataLength = records.front().data.size();
    // The record length counts the record's own ID byte and must fit one byte.
    if (dataLength < 1 || dataLength + 1 > 0xFF)
        return std::nullopt;
    // The header uses ID 00 and a count taken from the list size before the records are checked. A
    // bad record further on still discards the whole packet, so that header is never returned.
    QByteArray bytes = Header(0x00, kFlagWrite, address, static_cast<quint8>(dataLength + 1),
        static_cast<quint8>(records.size()));
    for (const Record &record : records) {
        // Only real servo IDs may appear inside records (255 is refused), and every record must
        // have exactly the first record's data length.
        if (!IsServoId(record.id) || record.data.size() != dataLength)
            return std::nullopt;
        bytes.append(static_cast<char>(record.id));
        bytes.append(record.data);
    }
    bytes.append(static_cast<char>(kPlaceholder));
    return bytes;
}

QByteArray EmptyLongWrite(quint8 address, quint8 recordLength)
{
    QByteArray bytes = Header(0x00, kFlagWrite, address, recordLength, 0);
    bytes.append(static_cast<char>(kPlaceholder));
    return bytes;
}

std::optional<QByteArray> Torque(int id, bool on)
{
    // A one-byte data value of 01 or 00 at the torque address. For servo 1 with torque on this
    // builds FA AF 01 00 24 01 01 01 00.
    return ShortWrite(id, kAddressTorque, QByteArray(1, on ? 0x01 : 0x00));
}

std::optional<QByteArray> TorqueList(const QList<int> &ids, int mode)
{
    // The mode must fit one byte; it is passed through unchanged, whatever value 0..255 it holds.
    if (mode < 0 || mode > 0xFF)
        return std::nullopt;
    return SameDataToAll(kAddressTorque, ids, QByteArray(1, static_cast<char>(mode)));
}

std::optional<QByteArray> GoalPosition(int id, int tenths)
{
    if (!FitsInt16(tenths))
        return std::nullopt;
    return ShortWrite(id, kAddressGoalPosition, Int16Bytes(tenths));
}

std::optional<QByteArray> GoalPositionList(const QList<int> &ids, int tenths)
{
    if (!FitsInt16(tenths))
        return std::nullopt;
    return SameDataToAll(kAddressGoalPosition, ids, Int16Bytes(tenths));
}

std::optional<QByteArray> MoveList(const std::vector<Move> &moves, int timeMs)
{
    // The top limit is the largest time that still divides down to 32767 units (kMaxMoveTimeMs +
    // 9). The division truncates, so 1234 ms becomes 123 units.
    if (timeMs < 0 || timeMs > kMaxMoveTimeMs + kTimeUnitMs - 1)
        return std::nullopt;
    const int units = timeMs / kTimeUnitMs;
    std::vector<Record> records;
    records.reserve(moves.size());
    for (const Move &move : moves) {
        if (!FitsInt16(move.position))
            return std::nullopt;
        // Each record is the position followed by the time, both low byte first. Written from the
        // goal position address, each record is four data bytes, so the record length is 5.
        QByteArray data = Int16Bytes(move.position);
        AppendInt16(data, units);
        records.push_back({move.id, data});
    }
    return LongWrite(kAddressGoalPosition, records);
}

std::optional<QByteArray> SetId(int id, int newId)
{
    // Only the new ID is checked here; the target ID is checked by ShortWrite, which also accepts
    // 255.
    if (!IsServoId(newId))
        return std::nullopt;
    return ShortWrite(id, kAddressId, QByteArray(1, static_cast<char>(newId)));
}

std::optional<QByteArray> SetDirection(int id, int direction)
{
    if (direction != 0 && direction != 1)
        return std::nullopt;
    return ShortWrite(id, kAddressReverse, QByteArray(1, static_cast<char>(direction)));
}

std::optional<QByteArray> SetBaudCode(int id, int code)
{
    if (code < 0 || code > 9)
        return std::nullopt;
    return ShortWrite(id, kAddressBaudCode, QByteArray(1, static_cast<char>(code)));
}

std::optional<QByteArray> WriteRom(int id)
{
    return FlagCommand(id, kFlagWriteRom, 0x00);
}

std::optional<QByteArray> Restart(int id)
{
    return FlagCommand(id, kFlagRestart, 0x00);
}

std::optional<QByteArray> Initialise(int id)
{
    return FlagCommand(id, kFlagInitialise, 0xFF);
}

std::optional<QByteArray> ReturnRequest(int id, quint8 flag)
{
    // Flags with no known reply area are refused, so a request is only built when the reply length
    // can be known. The address and length are 0 and the count is 1.
    if (!IsTargetId(id) || ReplyDataLength(flag) == 0)
        return std::nullopt;
    QByteArray bytes = Header(id, flag, 0x00, 0x00, 0x01);
    bytes.append(static_cast<char>(kPlaceholder));
    return bytes;
}

QByteArray Sealed(const QByteArray &packet)
{
    return Common::AddCheckSum(packet);
}

bool ReplyChecksumOK(const QByteArray &reply)
{
    return Common::CheckSumOK(reply);
}

int BaudCodeForRate(int rate)
{
    const auto &rates = Common::kServoBaudRates;
    // The index into Common::kServoBaudRates is the code. A rate that matches none returns 0, the
    // same as the first rate's code, so callers cannot tell a miss from code 0.
    for (size_t code = 0; code < rates.size(); ++code) {
        if (rates[code] == rate)
            return static_cast<int>(code);
    }
    return 0;
}

int ReplyDataLength(quint8 flag)
{
    const std::optional<ReplyLayout::Area> area = ReplyLayout::AreaOf(flag);
    return area ? area->size : 0;
}

int ReplyLength(quint8 flag)
{
    return ReplyLayout::ReplyLength(flag);
}

QStringList BaudRows()
{
    // The rates a USB adapter and the tester offer; the last row keeps its trailing blank.
    static constexpr std::array<int, 7> kCodes = {0, 1, 2, 3, 4, 5, 7};
    QStringList rows;
    for (int code : kCodes)
        rows.append(QString::number(Common::kServoBaudRates[size_t(code)]));
    // TypedNumber reads the last row's "115200 " as 115200, so the extra blank does not change the
    // rate it opens at.
    rows.last().append(QLatin1Char(' '));
    return rows;
}

std::optional<quint8> RequestFlagForRow(int row)
{
    static constexpr std::array<quint8, 5> kFlags = {kRequestRom0To29, kRequestRam30To59,
        kRequestRom20To29, kRequestRam42To59, kRequestRam30To41};
    if (row < 0 || row >= static_cast<int>(kFlags.size()))
        return std::nullopt;
    return kFlags[static_cast<size_t>(row)];
}

FreePacket ParseFreePacket(const QString &text, int selectedId)
{
    FreePacket result;
    // Blanks are the only separator, and runs of blanks count as one. Tabs or commas make a field
    // fail in HexField.
    const QStringList fields = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (fields.isEmpty()) {
        result.error = QStringLiteral("The packet is empty.");
        return result;
    }
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const std::optional<int> value = HexField(fields.at(i));
        if (!value) {
            result.error = QStringLiteral("\"%1\" is not a byte (one or two hexadecimal digits).")
                               .arg(fields.at(i));
            // On every error the bytes are cleared, so a FreePacket whose ok() is false never
            // carries a partial packet.
            result.bytes.clear();
            return result;
        }
        int byte = *value;
        // Only the third field is touched. In "FA AF 01 …" with ID 5 selected it becomes 05, while
        // "FA AF 00 …" keeps 00 as typed. No checksum is recomputed after the swap.
        if (i == 2 && byte > 0) {
            if (!IsTargetId(selectedId)) {
                result.error = QStringLiteral("The selected ID %1 is not a servo ID (1 to 127).")
                                   .arg(selectedId);
                result.bytes.clear();
                return result;
            }
            byte = selectedId;
        }
        result.bytes.append(static_cast<char>(byte));
    }
    return result;
}

QList<int> ParseIdList(const QString &text)
{
    // Empty fields are kept, so "1  3" yields {0, 1, 0, 3}. An empty text still yields one empty
    // field, giving {0, 0}.
    QList<int> ids {0};
    for (const QString &field : text.split(QLatin1Char(' ')))
        ids.append(TypedNumber(field));
    return ids;
}

int SelectedIdOf(const QString &text)
{
    // Any blank means a list, even a trailing one, so "3 " selects 0.
    if (text.contains(QLatin1Char(' ')))
        return 0;
    // A text that starts with no number, or with 0, selects 1.
    return qMax(1, TypedNumber(text));
}

int TypedNumber(const QString &text)
{
    // Values come back as 64 bits and are clamped to the int range, so a very long digit string
    // gives INT_MAX rather than a wrapped number.
    const qint64 whole = Common::LeadingNumber(text, {}).whole;
    return int(std::clamp<qint64>(
        whole, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace ServoPacket
