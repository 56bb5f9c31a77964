#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Builders of every command the servo bus carries. Each returns the whole
// packet with a placeholder last byte (the checksum's place, filled on send),
// or nothing when an ID or a value would not fit its field: no number is ever
// wrapped into a packet byte.
namespace ServoPacket {

inline constexpr quint8 kHeader1 = 0xFA;
inline constexpr quint8 kHeader2 = 0xAF;
inline constexpr quint8 kReplyHeader1 = 0xFD;
inline constexpr quint8 kReplyHeader2 = 0xDF;
inline constexpr quint8 kPlaceholder = 0x00;
// Bit times a byte takes on the line (8N1: a start bit, eight data bits, a stop bit).
inline constexpr int kBitsPerByte = 10;

// The broadcast ID: every servo on the line takes the packet.
inline constexpr int kAllServos = 255;
inline constexpr int kMinId = 1;
inline constexpr int kMaxId = 127;
inline constexpr int kMaxRecords = 255;

// Command flags.
inline constexpr quint8 kFlagWrite = 0x00;
inline constexpr quint8 kFlagWriteRom = 0x40;
inline constexpr quint8 kFlagRestart = 0x20;
inline constexpr quint8 kFlagInitialise = 0x10;

// Return-request flags, one per memory area.
inline constexpr quint8 kRequestRom0To29 = 0x03;
inline constexpr quint8 kRequestRam30To59 = 0x05;
inline constexpr quint8 kRequestRom20To29 = 0x07;
inline constexpr quint8 kRequestRam42To59 = 0x09;
inline constexpr quint8 kRequestRam30To41 = 0x0B;

// Servo memory addresses the program writes.
inline constexpr quint8 kAddressId = 0x04;
inline constexpr quint8 kAddressReverse = 0x05;
inline constexpr quint8 kAddressBaudCode = 0x06;
inline constexpr quint8 kAddressGoalPosition = 0x1E;
inline constexpr quint8 kAddressGoalTime = 0x20;
inline constexpr quint8 kAddressTorque = 0x24;

// Goal times travel in 10 ms units as a signed 16-bit value.
inline constexpr int kTimeUnitMs = 10;
inline constexpr int kMaxMoveTimeMs = 32767 * kTimeUnitMs;

// A single servo ID (1..127), or 255 where the caller means every servo.
bool IsServoId(int id);
bool IsTargetId(int id);

// A record of a long packet: one servo and the data bytes for it.
struct Record
{
    int id = 0;
    QByteArray data;
};

// One servo's goal position (tenths of a degree) in a move.
struct Move
{
    int id = 0;
    int position = 0;
};

// Short memory write to one servo (or 255).
std::optional<QByteArray> ShortWrite(int id, quint8 address, const QByteArray &data);
// Long memory write; every record carries the same number of data bytes.
std::optional<QByteArray> LongWrite(quint8 address, const std::vector<Record> &records);
// A long write with no record (count 0) that no servo takes: what a motion
// line sends when every one of its fields is "x".
QByteArray EmptyLongWrite(quint8 address, quint8 recordLength);

std::optional<QByteArray> Torque(int id, bool on);
// mode: 0 off, 1 on (the pose and motion windows pass the mode byte).
std::optional<QByteArray> TorqueList(const QList<int> &ids, int mode);
std::optional<QByteArray> GoalPosition(int id, int tenths);
std::optional<QByteArray> GoalPositionList(const QList<int> &ids, int tenths);
// Goal position and time for each servo; the time is rounded down to 10 ms units.
std::optional<QByteArray> MoveList(const std::vector<Move> &moves, int timeMs);

std::optional<QByteArray> SetId(int id, int newId);
// direction: 0 forward, 1 reverse.
std::optional<QByteArray> SetDirection(int id, int direction);
std::optional<QByteArray> SetBaudCode(int id, int code);
std::optional<QByteArray> WriteRom(int id);
std::optional<QByteArray> Restart(int id);
std::optional<QByteArray> Initialise(int id);
std::optional<QByteArray> ReturnRequest(int id, quint8 flag);

// The bytes that go on the wire: the placeholder replaced by the XOR of the
// bytes from the ID to the last data byte (the header is not included).
QByteArray Sealed(const QByteArray &packet);
// Whether a reply's last byte is the XOR of its bytes from the ID on.
bool ReplyChecksumOK(const QByteArray &reply);

// The baud code a rate is written as (exact match; any other rate gives 0).
int BaudCodeForRate(int rate);
// The rows of the tester's rate lists and menu: "9600" to "115200 " (the
// last with a trailing blank); the link opens at the number a row reads as.
QStringList BaudRows();
// The row the tester starts with: 115200.
inline constexpr int kDefaultBaudRow = 6;

// Data bytes a servo sends back for a request flag; 0 for an unknown flag.
int ReplyDataLength(quint8 flag);
// The whole reply, FD DF to the checksum; 0 for an unknown flag.
int ReplyLength(quint8 flag);

// The flag of a row of the tester's request list (rows 0..4), or nothing.
std::optional<quint8> RequestFlagForRow(int row);

// Bytes typed as blank-separated hexadecimal fields. The third field is
// replaced by the selected ID when it is above 0, so a short packet typed for
// any servo goes to the selected one; a long packet (00 there) stays as typed.
struct FreePacket
{
    QByteArray bytes;
    QString error;
    bool ok() const { return error.isEmpty(); }
};
FreePacket ParseFreePacket(const QString &text, int selectedId);

// The tester's ID text as a list of servos: every blank ends a field, so two
// blanks in a row make an empty field, read as 0. Element 0 is always 0.
QList<int> ParseIdList(const QString &text);
// The one servo an ID text selects: 0 for a list (the text holds a blank),
// otherwise its number, at least 1.
int SelectedIdOf(const QString &text);

// A number typed into the tester: the whole decimal number a text starts with
// (no "&h" hex), 0 when it starts with none; "115200 " reads as 115200. Values
// beyond the int range saturate rather than wrap.
int TypedNumber(const QString &text);

} // namespace ServoPacket
