/*
 * Checks ServoPacket's builders, sealing, reply checks and text parsing byte for byte against
 * spaced hex wire strings, using Qt Test data tables. Each builder row stores a Builder lambda, so
 * the packet is built inside the test function. There wireBytes seals it and compares the hex, and
 * refusedInsteadOfWrapped expects an empty optional for every out-of-range argument. The other
 * tables feed plain text or bytes to the reply, baud-rate, typed-number and ID-text helpers and
 * compare the results directly.
 */
#include "link/ServoPacket.h"

#include <QtTest>

#include <functional>
#include <optional>

using Builder = std::function<std::optional<QByteArray>()>;
// Registers the std::function type with Qt's metatype system; without it QTest::addColumn and
// QFETCH cannot carry a Builder.
Q_DECLARE_METATYPE(Builder)

namespace {
// Strips the blanks from text such as "FA AF 01" before decoding it to raw bytes.
QByteArray Hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}
} // namespace

class tst_ServoPacket : public QObject
{
    Q_OBJECT

private slots:
    // Every wire string ends in its sealed checksum, the XOR of the bytes from the ID up to the
    // checksum: for FA AF 01 00 24 01 01 01 24, 01^00^24^01^01^01 = 24. Short packets carry ID,
    // flag, address, length, count 01 and the data. List packets use ID 00 and repeat an ID plus
    // data for each record, with the length byte giving one record's size.
    void wireBytes_data()
    {
        using namespace ServoPacket;
        QTest::addColumn<Builder>("build");
        QTest::addColumn<QByteArray>("wire");

        QTest::newRow("torque on, servo 1")
            << Builder([] { return Torque(1, true); }) << Hex("FA AF 01 00 24 01 01 01 24");
        QTest::newRow("torque off, servo 1")
            << Builder([] { return Torque(1, false); }) << Hex("FA AF 01 00 24 01 01 00 25");
        QTest::newRow("torque on, broadcast")
            << Builder([] { return Torque(255, true); }) << Hex("FA AF FF 00 24 01 01 01 DA");
        // Length 02 covers an ID and its value, count 03 the three records, followed by the pairs
        // 01 01, 02 01 and 05 01.
        QTest::newRow("torque on, list 1 2 5") << Builder([] {
            return TorqueList({1, 2, 5}, 1);
        }) << Hex("FA AF 00 00 24 02 03 01 01 02 01 05 01 22");
        QTest::newRow("torque off, list 3 5 7") << Builder([] {
            return TorqueList({3, 5, 7}, 0);
        }) << Hex("FA AF 00 00 24 02 03 03 00 05 00 07 00 24");
        // Positions are written low byte first: 450 is 0x01C2, sent as C2 01.
        QTest::newRow("goal 45.0 deg, servo 1")
            << Builder([] { return GoalPosition(1, 450); }) << Hex("FA AF 01 00 1E 02 01 C2 01 DF");
        QTest::newRow("goal 100 deg, servo 1") << Builder([] { return GoalPosition(1, 1000); })
                                               << Hex("FA AF 01 00 1E 02 01 E8 03 F7");
        QTest::newRow("goal 30 deg, servo 5")
            << Builder([] { return GoalPosition(5, 300); }) << Hex("FA AF 05 00 1E 02 01 2C 01 35");
        // -1400 goes out as its 16-bit two's complement, 0xFA88, low byte first.
        QTest::newRow("goal -140 deg is 88 FA") << Builder([] { return GoalPosition(1, -1400); })
                                                << Hex("FA AF 01 00 1E 02 01 88 FA 6E");
        QTest::newRow("goal 100 deg, list 1 2") << Builder([] {
            return GoalPositionList({1, 2}, 1000);
        }) << Hex("FA AF 00 00 1E 03 02 01 E8 03 02 E8 03 1C");
        // Each MoveList record is five bytes: ID, position and time. 800 ms is sent as 80 (0x50)
        // in 10 ms units.
        QTest::newRow("move 1 and 2 to 0 and -30 deg in 800 ms") << Builder([] {
            return MoveList({{1, 0}, {2, -300}}, 800);
        }) << Hex("FA AF 00 00 1E 05 02 01 00 00 50 00 02 D4 FE 50 00 30");
        // 809 ms divided by 10 is truncated to 80, so the bytes equal the 800 ms row.
        QTest::newRow("move time rounds down to 10 ms units") << Builder([] {
            return MoveList({{1, 0}, {2, -300}}, 809);
        }) << Hex("FA AF 00 00 1E 05 02 01 00 00 50 00 02 D4 FE 50 00 30");
        QTest::newRow("set ID 1 to 2")
            << Builder([] { return SetId(1, 2); }) << Hex("FA AF 01 00 04 01 01 02 07");
        QTest::newRow("broadcast new ID 5")
            << Builder([] { return SetId(255, 5); }) << Hex("FA AF FF 00 04 01 01 05 FE");
        QTest::newRow("direction reverse, servo 1")
            << Builder([] { return SetDirection(1, 1); }) << Hex("FA AF 01 00 05 01 01 01 05");
        QTest::newRow("baud code 7, servo 1")
            << Builder([] { return SetBaudCode(1, 7); }) << Hex("FA AF 01 00 06 01 01 07 00");
        // ROM write, restart and initialise carry no data; the flag byte (40, 20 or 10) names the
        // action, with address FF and count 00.
        QTest::newRow("write to ROM, servo 1")
            << Builder([] { return WriteRom(1); }) << Hex("FA AF 01 40 FF 00 00 BE");
        QTest::newRow("write to ROM, broadcast")
            << Builder([] { return WriteRom(255); }) << Hex("FA AF FF 40 FF 00 00 40");
        QTest::newRow("restart, servo 1")
            << Builder([] { return Restart(1); }) << Hex("FA AF 01 20 FF 00 00 DE");
        QTest::newRow("restart, broadcast")
            << Builder([] { return Restart(255); }) << Hex("FA AF FF 20 FF 00 00 20");
        QTest::newRow("initialise, servo 1")
            << Builder([] { return Initialise(1); }) << Hex("FA AF 01 10 FF FF 00 11");
        // A return request sends its flag with address and length 00 and count 01.
        QTest::newRow("request ROM 0-29, servo 1")
            << Builder([] { return ReturnRequest(1, 0x03); }) << Hex("FA AF 01 03 00 00 01 03");
        QTest::newRow("request ROM 0-29, broadcast")
            << Builder([] { return ReturnRequest(255, 0x03); }) << Hex("FA AF FF 03 00 00 01 FD");
        QTest::newRow("request RAM 42-59, servo 3")
            << Builder([] { return ReturnRequest(3, 0x09); }) << Hex("FA AF 03 09 00 00 01 0B");
    }

    // The builder runs here, not in the data function. The size comparison shows the builder
    // already holds the checksum byte, so Sealed only overwrites it and the hex comparison then
    // checks every field.
    void wireBytes()
    {
        QFETCH(Builder, build);
        QFETCH(QByteArray, wire);
        const std::optional<QByteArray> packet = build();
        QVERIFY(packet.has_value());
        QCOMPARE(packet->size(), wire.size());
        QCOMPARE(ServoPacket::Sealed(*packet).toHex(' '), wire.toHex(' '));
    }

    // Out-of-range arguments give an empty optional rather than bytes cut to 8 or 16 bits. Target
    // IDs 0, 128, 256 and -1 are refused, while 255 builds as the broadcast in the rows above.
    // Lists also refuse 255 and must hold 1 to 255 records.
    void refusedInsteadOfWrapped_data()
    {
        using namespace ServoPacket;
        QTest::addColumn<Builder>("build");
        QTest::newRow("ID 0") << Builder([] { return Torque(0, true); });
        QTest::newRow("ID 128") << Builder([] { return WriteRom(128); });
        // 256 cut to one byte would be 00, the ID that marks a list packet.
        QTest::newRow("ID 256 would wrap to a long header")
            << Builder([] { return GoalPosition(256, 300); });
        QTest::newRow("negative ID") << Builder([] { return Restart(-1); });
        QTest::newRow("new ID 0") << Builder([] { return SetId(255, 0); });
        QTest::newRow("new ID 255 written to ROM") << Builder([] { return SetId(255, 255); });
        QTest::newRow("list holds ID 0") << Builder([] { return TorqueList({1, 2, 0}, 1); });
        QTest::newRow("list holds 300") << Builder([] { return TorqueList({300, 2}, 1); });
        QTest::newRow("list holds the broadcast ID")
            << Builder([] { return GoalPositionList({255}, 0); });
        QTest::newRow("empty list") << Builder([] { return TorqueList({}, 1); });
        QTest::newRow("256 records") << Builder([] { return TorqueList(QList<int>(256, 1), 1); });
        // 32768 is one past the largest signed 16-bit value.
        QTest::newRow("goal beyond 16 bits") << Builder([] { return GoalPosition(1, 32768); });
        QTest::newRow("negative move time") << Builder([] { return MoveList({{1, 0}}, -10); });
        // 327680 ms is 32768 units of 10 ms, again past signed 16 bits.
        QTest::newRow("move time beyond 16 bits") << Builder([] {
            return MoveList({{1, 0}}, 327680);
        });
        QTest::newRow("direction 2") << Builder([] { return SetDirection(1, 2); });
        QTest::newRow("baud code 10") << Builder([] { return SetBaudCode(1, 10); });
        QTest::newRow("unknown request flag") << Builder([] { return ReturnRequest(1, 0x04); });
    }

    void refusedInsteadOfWrapped()
    {
        QFETCH(Builder, build);
        QVERIFY(!build().has_value());
    }

    // The count byte at index 6 follows the records. 24 IDs give 0x18 and a size of 7 header
    // bytes, 24 two-byte records and the checksum. 255 records, the most one byte can count, give
    // 0xFF.
    void longPacketCountsItsRecords()
    {
        QList<int> ids;
        for (int id = 1; id <= 24; ++id)
            ids.append(id);
        const std::optional<QByteArray> packet = ServoPacket::TorqueList(ids, 1);
        QVERIFY(packet);
        QCOMPARE(static_cast<quint8>(packet->at(6)), quint8(0x18));
        QCOMPARE(packet->size(), 8 + 24 * 2);
        const std::optional<QByteArray> full = ServoPacket::TorqueList(QList<int>(255, 7), 0);
        QVERIFY(full);
        QCOMPARE(static_cast<quint8>(full->at(6)), quint8(0xFF));
    }

    // Sealed appends one zero byte to a packet shorter than three bytes. Otherwise it overwrites
    // the last byte with the XOR of the bytes from index 2 up to it; with nothing between them, as
    // in FA AF 05, that XOR is 00.
    void sealing_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<QByteArray>("wire");
        QTest::newRow("empty") << QByteArray() << Hex("00");
        QTest::newRow("one byte") << Hex("FA") << Hex("FA 00");
        QTest::newRow("header only") << Hex("FA AF") << Hex("FA AF 00");
        QTest::newRow("third byte is the checksum's place") << Hex("FA AF 05") << Hex("FA AF 00");
        QTest::newRow("placeholder of any value")
            << Hex("FA AF 01 00 24 01 01 01 77") << Hex("FA AF 01 00 24 01 01 01 24");
    }

    void sealing()
    {
        QFETCH(QByteArray, packet);
        QFETCH(QByteArray, wire);
        QCOMPARE(ServoPacket::Sealed(packet).toHex(' '), wire.toHex(' '));
    }

    // A reply is sound when its last byte equals the XOR of the bytes from index 2 up to it, so
    // the header is not summed and two bytes fail. For FD DF 01 05 00 00 01 05: 01^05^00^00^01 =
    // 05. Two joined replies fail because the first reply and the second header enter the sum.
    void replyChecksum_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        QTest::newRow("sound reply") << Hex("FD DF 01 05 00 00 01 05") << true;
        QTest::newRow("data byte changed") << Hex("FD DF 01 05 00 01 01 05") << false;
        QTest::newRow("header byte is not summed") << Hex("FD 00 01 05 00 00 01 05") << true;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("header alone") << Hex("FD DF") << false;
        QTest::newRow("shortest") << Hex("FD DF 00") << true;
        QTest::newRow("two replies back to back")
            << Hex("FD DF 01 05 00 00 01 05 FD DF 01 05 00 00 01 05") << false;
    }

    void replyChecksum()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, ok);
        QCOMPARE(ServoPacket::ReplyChecksumOK(reply), ok);
    }

    // A flag with no known reply gives length 0. RequestFlagForRow maps row 3 to flag 09 and has
    // no flag for row 5.
    void replyLengths()
    {
        QCOMPARE(ServoPacket::ReplyLength(0x03), 38);
        QCOMPARE(ServoPacket::ReplyLength(0x05), 38);
        QCOMPARE(ServoPacket::ReplyLength(0x07), 18);
        QCOMPARE(ServoPacket::ReplyLength(0x09), 26);
        QCOMPARE(ServoPacket::ReplyLength(0x0B), 20);
        QCOMPARE(ServoPacket::ReplyLength(0x00), 0);
        QCOMPARE(ServoPacket::RequestFlagForRow(3), std::optional<quint8>(0x09));
        QCOMPARE(ServoPacket::RequestFlagForRow(5), std::optional<quint8>());
    }

    // A rate missing from the table falls back to code 0, the same code as 9600.
    void baudCodes_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("code");
        QTest::newRow("9600") << 9600 << 0;
        QTest::newRow("57600") << 57600 << 5;
        QTest::newRow("76800") << 76800 << 6;
        QTest::newRow("115200") << 115200 << 7;
        QTest::newRow("230400") << 230400 << 9;
        QTest::newRow("not in the table") << 4800 << 0;
    }

    void baudCodes()
    {
        QFETCH(int, rate);
        QFETCH(int, code);
        QCOMPARE(ServoPacket::BaudCodeForRate(rate), code);
    }

    // TypedNumber skips leading blanks, reads an optional sign and decimal digits, and stops at
    // the first other character. It gives 0 when there are no digits and clamps to the int range
    // instead of overflowing.
    void typedNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("trailing blank") << "115200 " << 115200;
        QTest::newRow("placeholder text") << "ID ?" << 0;
        QTest::newRow("digits then letters") << "12abc" << 12;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("negative") << "-3" << -3;
        QTest::newRow("leading blanks") << "  7" << 7;
        QTest::newRow("huge saturates") << "99999999999" << 2147483647;
        QTest::newRow("huge negative saturates") << "-99999999999" << -2147483647 - 1;
        QTest::newRow("no hex in the tester") << "&h10" << 0;
        QTest::newRow("a fraction ends the number") << "12.7" << 12;
    }

    void typedNumber()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(ServoPacket::TypedNumber(text), value);
    }

    // ParseFreePacket reads blank-separated hex fields. A short packet's ID field, 01 here, takes
    // the selected ID, so it becomes 05 and the checksum reseals to DB. A list packet keeps its
    // 00.
    void freePacket_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QByteArray>("wire");
        QTest::newRow("short packet goes to the selected servo")
            << "FA AF 01 00 1E 02 01 C2 01 DF" << 5 << Hex("FA AF 05 00 1E 02 01 C2 01 DB");
        QTest::newRow("blanks around and between fields")
            << "  FA  AF 01 00   1E 02 01 C2 01 DF " << 5 << Hex("FA AF 05 00 1E 02 01 C2 01 DB");
        QTest::newRow("long packet keeps its 00")
            << "FA AF 00 00 24 02 01 03 01 00" << 5 << Hex("FA AF 00 00 24 02 01 03 01 25");
        // With no checksum field, Sealed overwrites the last typed byte: 01^00^24^01^01 = 25
        // replaces the final 01.
        QTest::newRow("no checksum field: the last data byte becomes its place")
            << "FA AF 01 00 24 01 01 01" << 1 << Hex("FA AF 01 00 24 01 01 25");
        // Two fields are below Sealed's three-byte size, so one zero byte is appended.
        QTest::newRow("fewer than three fields") << "FA AF" << 1 << Hex("FA AF 00");
    }

    void freePacket()
    {
        QFETCH(QString, text);
        QFETCH(int, selected);
        QFETCH(QByteArray, wire);
        const ServoPacket::FreePacket packet = ServoPacket::ParseFreePacket(text, selected);
        QVERIFY2(packet.ok(), qPrintable(packet.error));
        QCOMPARE(ServoPacket::Sealed(packet.bytes).toHex(' '), wire.toHex(' '));
    }

    // Blank text, a field that is not a hex byte from 00 to FF, or a selected ID of 0 or 300 gives
    // an error and empty bytes.
    void freePacketRefusesWhatItCannotSendAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selected");
        QTest::newRow("empty") << "   " << 1;
        QTest::newRow("field above FF") << "FA AF 100 00" << 1;
        QTest::newRow("not hexadecimal") << "FA AF 0G 00" << 1;
        QTest::newRow("negative") << "FA AF -1 00" << 1;
        QTest::newRow("selected ID 0 in list mode") << "FA AF 01 00 24 01 01 01 00" << 0;
        QTest::newRow("selected ID 300") << "FA AF 01 00 24 01 01 01 00" << 300;
    }

    void freePacketRefusesWhatItCannotSendAsTyped()
    {
        QFETCH(QString, text);
        QFETCH(int, selected);
        const ServoPacket::FreePacket packet = ServoPacket::ParseFreePacket(text, selected);
        QVERIFY(!packet.ok());
        QVERIFY(packet.bytes.isEmpty());
    }

    // SelectedIdOf gives the typed ID, 1 for 0 or empty text, and 0 when the text holds several
    // IDs. In every row ParseIdList starts with a 0 slot, then adds one entry per blank-separated
    // field, with 0 for an empty field, so "3  5" yields 0, 3, 0, 5.
    void idTextSelectsAServoOrAList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QList<int>>("list");
        QTest::newRow("one servo") << "3" << 3 << QList<int> {0, 3};
        QTest::newRow("zero reads as 1") << "0" << 1 << QList<int> {0, 0};
        QTest::newRow("empty reads as 1") << "" << 1 << QList<int> {0, 0};
        QTest::newRow("a list") << "3 5 7" << 0 << QList<int> {0, 3, 5, 7};
        QTest::newRow("two blanks make an empty field") << "3  5" << 0 << QList<int> {0, 3, 0, 5};
        QTest::newRow("a trailing blank too") << "3 5 " << 0 << QList<int> {0, 3, 5, 0};
    }

    void idTextSelectsAServoOrAList()
    {
        QFETCH(QString, text);
        QFETCH(int, selected);
        QFETCH(QList<int>, list);
        QCOMPARE(ServoPacket::SelectedIdOf(text), selected);
        QCOMPARE(ServoPacket::ParseIdList(text), list);
    }
};

// The GUI-less test main is enough here because no widgets are created.
QTEST_GUILESS_MAIN(tst_ServoPacket)
#include "tst_ServoPacket.moc"
