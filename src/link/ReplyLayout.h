#pragma once

#include <QByteArray>

#include <optional>

// How a servo lays out its reply to each return request: FD DF, ID, flag,
// address, length, count, the memory area's bytes, then the checksum. The
// packet builders, the reply reader and the read-out's decoder all read it here.
namespace ReplyLayout {

// One memory area a return request asks for.
struct Area
{
    quint8 flag;
    int start; // first memory address
    int size; // data bytes
};

// Header (FD DF), ID, flags, address, length and count before the data, checksum after.
inline constexpr int kFrameBytes = 8;
inline constexpr int kDataOffset = 7; // zero-based index of the area's first byte
inline constexpr int kIdIndex = 2; // the servo that answered

// The area of a request flag, or nothing for a flag no servo answers.
std::optional<Area> AreaOf(quint8 flag);
// The whole reply, FD DF to the checksum; 0 for a flag no servo answers.
int ReplyLength(quint8 flag);
// The byte of memory address `address` in a whole reply to `flag`, when the area holds it.
std::optional<quint8> ByteAt(const QByteArray &reply, quint8 flag, int address);

} // namespace ReplyLayout
