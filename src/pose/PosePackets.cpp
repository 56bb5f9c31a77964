/*
 * Builds the two long packets: a seven-byte head of four fixed bytes, then address, record length
 * and record count, followed by fixed-size records and one trailing byte. Both builders return an
 * empty array for an empty input, so a caller can skip sending.
 */
#include "pose/PosePackets.h"

namespace PosePackets {

namespace {
void AppendInt16(QByteArray &packet, int value)
{
    // Little-endian: low byte first. Negative values go out in two's complement, so -5 becomes FB
    // FF.
    packet.append(char(value & 0xFF));
    packet.append(char((value >> 8) & 0xFF));
}

QByteArray LongHead(char address, char recordLength, qsizetype count)
{
    QByteArray packet("\xFA\xAF\x00\x00", 4);
    packet.append(address);
    packet.append(recordLength);
    // The record count goes out as a single byte.
    packet.append(char(count));
    return packet;
}
} // namespace

QByteArray Move(const QList<MoveRecord> &records, int goalTimeUnits)
{
    if (records.isEmpty())
        return {};
    QByteArray packet = LongHead(0x1E, 0x05, records.size());
    for (const MoveRecord &record : records) {
        packet.append(char(record.id));
        AppendInt16(packet, record.angle);
        AppendInt16(packet, goalTimeUnits);
    }
    packet.append(char(0x01));
    return packet;
}

QByteArray Torque(const QList<int> &ids, int mode)
{
    if (ids.isEmpty())
        return {};
    QByteArray packet = LongHead(0x24, 0x02, ids.size());
    for (int id : ids) {
        packet.append(char(id));
        packet.append(char(mode & 0xFF));
    }
    packet.append(char(0x00));
    return packet;
}

} // namespace PosePackets
