/*
 * Maps each return-request flag to the memory area its reply carries, and derives from that area
 * the reply's length and where a memory address sits in it.
 */
#include "link/ReplyLayout.h"

#include <array>

namespace ReplyLayout {

namespace {

constexpr std::array<Area, 5> kAreas {{
    {0x03, 0, 30}, // ROM 0 to 29
    {0x05, 30, 30}, // RAM 30 to 59
    {0x07, 20, 10}, // ROM 20 to 29
    {0x09, 42, 18}, // RAM 42 to 59
    {0x0B, 30, 12}, // RAM 30 to 41
}};

} // namespace

std::optional<Area> AreaOf(quint8 flag)
{
    for (const Area &area : kAreas) {
        if (area.flag == flag)
            return area;
    }
    return std::nullopt;
}

int ReplyLength(quint8 flag)
{
    const std::optional<Area> area = AreaOf(flag);
    return area ? area->size + kFrameBytes : 0;
}

std::optional<quint8> ByteAt(const QByteArray &reply, quint8 flag, int address)
{
    const std::optional<Area> area = AreaOf(flag);
    if (!area || address < area->start || address >= area->start + area->size
        || reply.size() < area->size + kFrameBytes)
        return std::nullopt;
    // For flag 0x09 and address 45, the index is 7 + 45 - 42 = 10, in a reply of at least 18 + 8 =
    // 26 bytes.
    return static_cast<quint8>(reply.at(kDataOffset + address - area->start));
}

} // namespace ReplyLayout
