/*
 * Checks the byte packets built for moving servos and for switching their torque, compared as
 * spaced hex so a failing row shows which byte differs. Each packet starts with four fixed bytes,
 * a byte that differs between move (1E) and torque (24), a byte equal to the record size (5 or 2)
 * and a record count. The records and one trailing byte follow. An empty list gives an empty
 * packet.
 */
#include "pose/PosePackets.h"

#include <QtTest>

class tst_PosePackets : public QObject
{
    Q_OBJECT

private slots:
    // Expected packets end in the placeholder the link overwrites.
    void movePackets_data()
    {
        QTest::addColumn<QList<PosePackets::MoveRecord>>("records");
        QTest::addColumn<int>("units");
        QTest::addColumn<QByteArray>("packet");
        QTest::newRow("servo 2 at -250 in 400 ms")
            << QList<PosePackets::MoveRecord> {{2, -250}} << 40
            << QByteArray::fromHex("FAAF00001E0501"
                                   "0206FF2800"
                                   "01");
        QTest::newRow("servos 2 and 3 in 800 ms")
            << QList<PosePackets::MoveRecord> {{2, 20}, {3, 100}} << 80
            << QByteArray::fromHex("FAAF00001E0502"
                                   "0214005000"
                                   "0364005000"
                                   "01");
        QTest::newRow("extreme angles and the longest time")
            << QList<PosePackets::MoveRecord> {{24, -1500}, {1, 1500}} << 0xFFFF
            << QByteArray::fromHex("FAAF00001E0502"
                                   "1824FAFFFF"
                                   "01DC05FFFF"
                                   "01");
        QTest::newRow("nothing checked") << QList<PosePackets::MoveRecord> {} << 40 << QByteArray();
    }
    void movePackets()
    {
        QFETCH(QList<PosePackets::MoveRecord>, records);
        QFETCH(int, units);
        QFETCH(QByteArray, packet);
        QCOMPARE(PosePackets::Move(records, units).toHex(' '), packet.toHex(' '));
    }

    void torquePackets_data()
    {
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("packet");
        QTest::newRow("servo 2 on")
            << QList<int> {2} << 1 << QByteArray::fromHex("FAAF0000240201020100");
        QTest::newRow("servo 2 off")
            << QList<int> {2} << 0 << QByteArray::fromHex("FAAF0000240201020000");
        QTest::newRow("nothing checked") << QList<int> {} << 1 << QByteArray();
    }
    void torquePackets()
    {
        QFETCH(QList<int>, ids);
        QFETCH(int, mode);
        QFETCH(QByteArray, packet);
        QCOMPARE(PosePackets::Torque(ids, mode).toHex(' '), packet.toHex(' '));
    }

    void torqueForTheServosAsCreated()
    {
        QList<int> ids;
        // IDs 2 to 21 are the twenty servos checked when the pose window is created.
        for (int id = 2; id <= 21; ++id)
            ids.append(id);
        const QByteArray packet = PosePackets::Torque(ids, 1);
        // 7 header bytes, twenty 2-byte records and the trailing byte make 48; the count byte is
        // 0x14 = 20, the record at offset 7 is ID 2 on, and the last at 7 + 19 * 2 = 45 is ID 21
        // (0x15) on.
        QCOMPARE(packet.size(), 48);
        QCOMPARE(packet.mid(0, 7), QByteArray::fromHex("FAAF0000240214"));
        QCOMPARE(packet.mid(7, 2), QByteArray::fromHex("0201"));
        QCOMPARE(packet.mid(45, 2), QByteArray::fromHex("1501"));
    }
};

QTEST_GUILESS_MAIN(tst_PosePackets)
#include "tst_PosePackets.moc"
