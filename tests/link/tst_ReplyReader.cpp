/*
 * Checks ReplyReader, which picks one servo reply out of a byte stream. A test names the flag and
 * servo ID it waits for with Expect, pushes bytes in with Feed and asks TakeReply for a finished
 * reply. The cases check that junk, damaged replies, other servos' replies and echoed requests are
 * passed over. They also check that nothing is handed on before the last byte arrives, that
 * SoundReplies counts only replies that pass every check, and that Buffered never grows past
 * kMaxBuffer. Reply builds the expected bytes by hand, so they do not come from the reader itself.
 */
#include "link/ReplyReader.h"

#include <QtTest>

namespace {

QByteArray Hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// A servo reply laid out by hand: FD DF, ID, flag, address, length, count,
// data, then the XOR of everything from the ID on.
QByteArray Reply(quint8 id, quint8 flag, quint8 address, const QByteArray &data)
{
    QByteArray bytes = Hex("FD DF");
    bytes.append(char(id));
    bytes.append(char(flag));
    bytes.append(char(address));
    bytes.append(char(data.size()));
    // The count byte is fixed at 1. The length byte before it is the data size, 18 for AngleReply.
    bytes.append(char(1));
    bytes.append(data);
    quint8 sum = 0;
    // The checksum starts at index 2, after FD DF. For AngleReply, 03^09^2A^12^01^2C^01 gives
    // 0x1E, since the zero bytes change nothing, and 0x1E goes on as byte 26.
    for (qsizetype i = 2; i < bytes.size(); ++i)
        sum ^= quint8(bytes.at(i));
    bytes.append(char(sum));
    return bytes;
}

// RAM 42..59 of servo 3 with the present position 30.0 degrees.
QByteArray AngleReply(quint8 id = 3)
{
    QByteArray data(18, 0);
    // 2C 01 read low byte first is 0x012C, which is 300: the 30.0 degrees above, in tenths.
    data[0] = char(0x2C);
    data[1] = char(0x01);
    return Reply(id, 0x09, 42, data);
}

} // namespace

class tst_ReplyReader : public QObject
{
    Q_OBJECT

private slots:
    void fixtureIsTheWireLayout()
    {
        const QByteArray reply = AngleReply();
        // 2 header bytes, 5 fields, 18 data bytes and the checksum make 26.
        QCOMPARE(reply.size(), 26);
        QCOMPARE(reply.left(9).toHex(' '), Hex("FD DF 03 09 2A 12 01 2C 01").toHex(' '));
    }

    void handsOnOneReplyAfterWhateverPrecedesIt_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<int>("sound");
        QTest::newRow("clean") << QByteArray() << QByteArray() << 1;
        QTest::newRow("junk and a command header") << Hex("00 FA AF") << QByteArray() << 1;
        QTest::newRow("false header in garbage") << Hex("13 FD DF 77 FD") << QByteArray() << 1;
        QTest::newRow("a damaged reply first")
            << AngleReply().replace(10, 1, QByteArray(1, char(0x55))) << QByteArray() << 1;
        QTest::newRow("reply of another servo first") << AngleReply(4) << QByteArray() << 1;
        QTest::newRow("trailing 00 is no second reply") << QByteArray() << Hex("00") << 1;
        QTest::newRow("an echoed request behind it is none")
            << QByteArray() << Hex("FA AF 03 09 00 00 01 0B") << 1;
        QTest::newRow("a cut-off reply behind it is none")
            << QByteArray() << AngleReply().left(20) << 1;
        // Only this row ends with a second reply that passes every check. SoundReplies is 2 here,
        // while TakeReply still returns the first reply.
        QTest::newRow("a second reply behind it") << QByteArray() << AngleReply() << 2;
    }

    // Only a second sound reply counts as a second servo; stray bytes never do.
    void handsOnOneReplyAfterWhateverPrecedesIt()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(int, sound);
        ReplyReader reader;
        reader.Expect(0x09, 3);
        reader.Feed(before + AngleReply() + after);
        const std::optional<QByteArray> reply = reader.TakeReply();
        QVERIFY(reply.has_value());
        QCOMPARE(reply->toHex(' '), AngleReply().toHex(' '));
        QCOMPARE(reader.SoundReplies(), sound);
        QVERIFY(!reader.Pending());
        // Once the reply is taken, a later stray byte neither yields a reply nor changes the
        // count.
        reader.Feed(Hex("00"));
        QVERIFY(!reader.TakeReply().has_value());
        QCOMPARE(reader.SoundReplies(), sound);
    }

    void waitsForTheWholeReplyWhateverTheChunking_data()
    {
        QTest::addColumn<int>("chunk");
        QTest::newRow("byte by byte") << 1;
        QTest::newRow("two bytes") << 2;
        QTest::newRow("halves") << 13;
        QTest::newRow("all but the checksum, then the checksum") << 25;
    }

    void waitsForTheWholeReplyWhateverTheChunking()
    {
        QFETCH(int, chunk);
        const QByteArray reply = Hex("00 FD") + AngleReply();
        ReplyReader reader;
        reader.Expect(0x09, 3);
        // TakeReply is asked before each feed, so a reply handed on before the last chunk fails
        // the case. With chunk 13, the 28 bytes go in as 13, 13 and 2.
        for (qsizetype at = 0; at < reply.size(); at += chunk) {
            QVERIFY2(!reader.TakeReply().has_value(), "handed on before the reply was complete");
            reader.Feed(reply.mid(at, chunk));
        }
        const std::optional<QByteArray> taken = reader.TakeReply();
        QVERIFY(taken.has_value());
        QCOMPARE(*taken, AngleReply());
    }

    // "FD DF 00" alone passes the checksum rule: only the length tells it is no reply.
    void aPrefixThatSumsToItsLastByteIsNotAReply()
    {
        // 30 data bytes make a 38-byte reply. Feeding 3, then 10, then 25 bytes shows that neither
        // the bare header with ID 0 nor the 13-byte prefix is taken.
        QByteArray data(30, 0);
        data[4] = char(0x07);
        const QByteArray reply = Reply(0x00, 0x03, 0, data);
        ReplyReader reader;
        // Target 255 accepts any ID, so the reply from ID 0 is taken.
        reader.Expect(0x03, 255);
        reader.Feed(reply.left(3));
        QVERIFY(!reader.TakeReply().has_value());
        reader.Feed(reply.mid(3, 10));
        QVERIFY(!reader.TakeReply().has_value());
        reader.Feed(reply.mid(13));
        QCOMPARE(reader.TakeReply(), std::optional<QByteArray>(reply));
    }

    void checksTheAnsweringServo_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("answering");
        QTest::addColumn<bool>("taken");
        QTest::newRow("the one asked") << 3 << 3 << true;
        QTest::newRow("another servo") << 3 << 4 << false;
        QTest::newRow("broadcast takes any") << 255 << 17 << true;
    }

    void checksTheAnsweringServo()
    {
        QFETCH(int, target);
        QFETCH(int, answering);
        QFETCH(bool, taken);
        ReplyReader reader;
        reader.Expect(0x09, target);
        reader.Feed(AngleReply(quint8(answering)));
        QCOMPARE(reader.TakeReply().has_value(), taken);
        // A refused reply leaves the request open, so Pending stays true.
        QCOMPARE(reader.Pending(), !taken);
    }

    void nothingIsHandedOnWithoutARequest()
    {
        ReplyReader reader;
        reader.Feed(AngleReply());
        QVERIFY(!reader.TakeReply().has_value());
        // Bytes fed with no Expect are dropped rather than kept.
        QCOMPARE(reader.Buffered(), 0);
    }

    void aNewRequestForgetsTheOldBytes()
    {
        ReplyReader reader;
        reader.Expect(0x09, 3);
        reader.Feed(AngleReply().left(20));
        // The second Expect drops the 20 bytes already held. The last 6 bytes then complete
        // nothing until a whole reply follows.
        reader.Expect(0x09, 3);
        reader.Feed(AngleReply().mid(20));
        QVERIFY(!reader.TakeReply().has_value());
        reader.Feed(AngleReply());
        QVERIFY(reader.TakeReply().has_value());
    }

    void aChatteringLineStaysBounded()
    {
        ReplyReader reader;
        reader.Expect(0x09, 3);
        // 100 rounds of 1000 header-start bytes: the bound must hold after every feed, not only at
        // the end.
        const QByteArray noise(1000, char(0xFD));
        for (int i = 0; i < 100; ++i) {
            reader.Feed(noise);
            QVERIFY(reader.Buffered() <= ReplyReader::kMaxBuffer);
        }
        // A full FD DF header followed by filler checks that the bound holds even once a header
        // has been seen. A whole reply after it must still come out intact.
        reader.Feed(Hex("DF") + QByteArray(60, char(0x11)));
        QVERIFY(reader.Buffered() <= ReplyReader::kMaxBuffer);
        reader.Feed(AngleReply());
        QCOMPARE(reader.TakeReply(), std::optional<QByteArray>(AngleReply()));
    }
};

QTEST_GUILESS_MAIN(tst_ReplyReader)
#include "tst_ReplyReader.moc"
