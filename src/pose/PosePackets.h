#pragma once

#include <QByteArray>
#include <QList>

// The two long packets the pose window sends: goal position and time, and the
// torque switch. The last byte is a placeholder the link replaces by the checksum.
namespace PosePackets {

struct MoveRecord
{
    int id = 0;
    int angle = 0; // tenths of a degree
};

// FA AF 00 00 1E 05 n, then per record ID, position lo/hi, time lo/hi, then 01.
// Empty when there is no record: nothing is to be sent.
QByteArray Move(const QList<MoveRecord> &records, int goalTimeUnits);

// FA AF 00 00 24 02 n, then per servo ID and mode, then 00. Empty without IDs.
QByteArray Torque(const QList<int> &ids, int mode);

} // namespace PosePackets
