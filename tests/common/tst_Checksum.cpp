/*
 * Checks Common::AddCheckSum and Common::CheckSumOK against hand-written packets of the servo
 * protocol. AddCheckSum takes a whole packet whose last byte is a placeholder and returns a copy
 * with that byte set to the checksum, leaving its argument unchanged. CheckSumOK takes a received
 * reply and says whether its last byte matches. The two header bytes are left out of the sum.
 */
#include "common/Common.h"

#include <QtTest>

// The worked packets of the servo protocol, written out by hand with their checksums.
class tst_Checksum : public QObject
{
    Q_OBJECT

private slots:
    void addCheckSumReplacesLastByte_data();
    void addCheckSumReplacesLastByte();
    void checkSumOK_data();
    void checkSumOK();
    void anyCorruptedBodyByteIsRefused();
};

static QByteArray Hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

void tst_Checksum::addCheckSumReplacesLastByte_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<QByteArray>("expected");
    // Each worked packet is written complete. In the first, the bytes after FA AF up to the last
    // one, 01 00 24 01 01 01, XOR to 24, which is its last byte.
    const struct
    {
        const char *name;
        const char *complete;
    } worked[] = {
        {"torque on, ID 1", "FA AF 01 00 24 01 01 01 24"},
        {"torque off, ID 1", "FA AF 01 00 24 01 01 00 25"},
        {"goal 45.0 deg, ID 1", "FA AF 01 00 1E 02 01 C2 01 DF"},
        {"new ID 5 for ID 1 (sum 00)", "FA AF 01 00 04 01 01 05 00"},
        {"set ID 1 to 2", "FA AF 01 00 04 01 01 02 07"},
        {"baud code 7, ID 1", "FA AF 01 00 06 01 01 07 00"},
        {"write to ROM", "FA AF 01 40 FF 00 00 BE"},
        {"restart", "FA AF 01 20 FF 00 00 DE"},
        {"initialise", "FA AF 01 10 FF FF 00 11"},
        {"request ROM, ID 1", "FA AF 01 03 00 00 01 03"},
        {"request ROM, all servos", "FA AF FF 03 00 00 01 FD"},
        {"request RAM 42-59, ID 3", "FA AF 03 09 00 00 01 0B"},
        {"torque on IDs 1 2", "FA AF 00 00 24 02 02 01 01 02 01 27"},
        {"torque on IDs 1 2 3", "FA AF 00 00 24 02 03 01 01 02 01 03 01 24"},
        {"move IDs 1 2 in 800 ms", "FA AF 00 00 1E 05 02 01 00 00 50 00 02 D4 FE 50 00 30"},
    };
    for (const auto &w : worked) {
        const QByteArray complete = Hex(w.complete);
        // Each packet is given twice, ending in FF and in 00, so AddCheckSum must overwrite the
        // last byte whatever it holds.
        QByteArray placeholderFF = complete;
        placeholderFF.back() = char(0xFF);
        QByteArray placeholder00 = complete;
        placeholder00.back() = 0;
        QTest::addRow("%s, placeholder FF", w.name) << placeholderFF << complete;
        QTest::addRow("%s, placeholder 00", w.name) << placeholder00 << complete;
    }
    // With three bytes the last one is still replaced, by 00, since no body bytes remain; with two
    // or fewer, a 00 is appended.
    QTest::newRow("three bytes: last is the checksum") << Hex("FA AF 05") << Hex("FA AF 00");
    QTest::newRow("two bytes gain a 00") << Hex("FA AF") << Hex("FA AF 00");
    QTest::newRow("one byte gains a 00") << Hex("FA") << Hex("FA 00");
    QTest::newRow("empty gives 00") << QByteArray() << Hex("00");
}

void tst_Checksum::addCheckSumReplacesLastByte()
{
    QFETCH(QByteArray, packet);
    QFETCH(QByteArray, expected);
    const QByteArray before = packet;
    QCOMPARE(Common::AddCheckSum(packet).toHex(' '), expected.toHex(' '));
    // The argument must come back unchanged; the result is a separate array.
    QCOMPARE(packet, before);
}

void tst_Checksum::checkSumOK_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("ok");
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("FD DF alone") << Hex("FD DF") << false;
    // Both a bare 00 and a trailing 00 pass, since 00 leaves the sum as it is, whereas a trailing
    // 01 fails.
    QTest::newRow("FD DF 00") << Hex("FD DF 00") << true;
    QTest::newRow("single 00") << Hex("00") << true;
    QTest::newRow("FD DF 07 07") << Hex("FD DF 07 07") << true;
    QTest::newRow("request echo") << Hex("FD DF 01 03 00 00 01 03") << true;
    QTest::newRow("reply with sum 05") << Hex("FD DF 01 05 00 00 01 05") << true;
    QTest::newRow("trailing 01") << Hex("FD DF 01 05 00 00 01 05 01") << false;
    QTest::newRow("trailing 00") << Hex("FD DF 01 05 00 00 01 05 00") << true;
    // The header bytes are not checked: replacing FD DF with 00 00 still passes.
    QTest::newRow("header bytes are not summed") << Hex("00 00 01 03 00 00 01 03") << true;
    // Two valid replies joined together are checked as one and fail.
    QTest::newRow("two replies back to back")
        << Hex("FD DF 01 03 00 00 01 03 FD DF 02 03 00 00 01 00") << false;
}

void tst_Checksum::checkSumOK()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, ok);
    QCOMPARE(Common::CheckSumOK(reply), ok);
}

void tst_Checksum::anyCorruptedBodyByteIsRefused()
{
    const QByteArray good = Hex("FD DF 01 03 00 00 01 03");
    // Starts at index 2 because the header is not summed; flipping bit 0x10 of any later byte, the
    // checksum included, must make the check fail.
    for (qsizetype i = 2; i < good.size(); ++i) {
        QByteArray bad = good;
        bad[i] = char(bad.at(i) ^ 0x10);
        QVERIFY2(!Common::CheckSumOK(bad), qPrintable(QString::number(i)));
    }
}

QTEST_GUILESS_MAIN(tst_Checksum)
#include "tst_Checksum.moc"
