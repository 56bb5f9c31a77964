/*
 * Checks Common's neck limit tables. For a servo ID 15 angle, LowLimitFor and HighLimitFor pick a
 * row of LowLimitTable and HighLimitTable and return that entry times ten. init resets the globals
 * and fills the tables before each test.
 */
#include "common/Common.h"

#include <QtTest>

#include <limits>

// Servo ID 14's range for a servo ID 15 angle, both in tenths of a degree.
class tst_NeckLimits : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        Common::ResetGlobals();
        Common::InitLimitTables();
    }
    void limits_data();
    void limits();
    void everyRowIsAProperRange();
};

void tst_NeckLimits::limits_data()
{
    QTest::addColumn<int>("angle");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    // The row is floor(angle / 10) + 22, kept within 0 to 30: -11 gives floor(-1.1) = -2 and row
    // 20, 80 gives row 30, and the int extremes land on the end rows.
    QTest::newRow("0: row 22") << 0 << -270 << 410;
    QTest::newRow("9: row 22") << 9 << -270 << 410;
    QTest::newRow("10: row 23") << 10 << -280 << 400;
    QTest::newRow("-1: row 21, floor not truncation") << -1 << -260 << 420;
    QTest::newRow("-10: row 21") << -10 << -260 << 420;
    QTest::newRow("-11: row 20") << -11 << -250 << 430;
    QTest::newRow("-210: row 1") << -210 << -90 << 570;
    QTest::newRow("-211: row 0") << -211 << -80 << 580;
    QTest::newRow("39: row 25") << 39 << -300 << 380;
    QTest::newRow("40: row 26, high falls by 2") << 40 << -310 << 360;
    QTest::newRow("79: row 29") << 79 << -340 << 300;
    QTest::newRow("80: row 30") << 80 << -350 << 280;
    QTest::newRow("-3000 clamps to row 0") << -3000 << -80 << 580;
    QTest::newRow("3000 clamps to row 30") << 3000 << -350 << 280;
    QTest::newRow("int min") << std::numeric_limits<int>::min() << -80 << 580;
    QTest::newRow("int max") << std::numeric_limits<int>::max() << -350 << 280;
    QTest::newRow("-115: row 10") << -115 << -160 << 500;
    QTest::newRow("-95: row 12, low repeats") << -95 << -170 << 490;
}

void tst_NeckLimits::limits()
{
    QFETCH(int, angle);
    QFETCH(int, low);
    QFETCH(int, high);
    QCOMPARE(Common::LowLimitFor(angle), low);
    QCOMPARE(Common::HighLimitFor(angle), high);
}

void tst_NeckLimits::everyRowIsAProperRange()
{
    // -250 maps below row 0 and 120 above row 30, so this sweep covers every row and both clamped
    // ends.
    for (int a = -250; a <= 120; ++a)
        QVERIFY2(Common::LowLimitFor(a) < Common::HighLimitFor(a), qPrintable(QString::number(a)));
    // Row 22 holds -27 and 41 in degrees; LowLimitFor(0) and HighLimitFor(0) return them as -270
    // and 410 in tenths.
    QCOMPARE(Common::G().LowLimitTable[22], -27);
    QCOMPARE(Common::G().HighLimitTable[22], 41);
}

QTEST_GUILESS_MAIN(tst_NeckLimits)
#include "tst_NeckLimits.moc"
