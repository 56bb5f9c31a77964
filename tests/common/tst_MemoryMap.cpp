/*
 * Checks the controller memory map that Common builds. The built-in table text is compared with a
 * list rebuilt here from its address runs, and the parallel line and address lists that LoadMemMap
 * fills in Common's globals are checked against each other. MemMapName's exact-text lookup from an
 * address to a name is also tested. init resets the globals and loads the map before every test,
 * so each test starts from one fresh load.
 */
#include "common/Common.h"

#include <QtTest>

// The controller's memory map, checked against the rules it was written from.
class tst_MemoryMap : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        Common::ResetGlobals();
        Common::LoadMemMap();
    }
    void tableFollowsItsRules();
    void arraysAreParallel();
    void names_data();
    void names();
    void lookupBeforeLoadingFindsNothing();
};

// Formats one table line as "0x" with four upper-case hex digits, then the size and the name;
// address 0xC08, size 2 and name PosSld004 give "0x0C08,2,PosSld004".
static QString Line(int address, int size, const QString &name)
{
    return QStringLiteral("0x%1,%2,%3")
        .arg(QString::number(address, 16).toUpper().rightJustified(4, QLatin1Char('0')))
        .arg(size)
        .arg(name);
}

// The table rebuilt here from its runs, independently of the built-in text.
static QStringList ExpectedLines()
{
    QStringList l;
    // Cells at fixed addresses before the first run, in table order rather than address order:
    // Random at 0x84 comes ahead of TripTime at 0x80.
    const struct
    {
        int address;
        int size;
        const char *name;
    } head[] = {{0x10, 2, "Revision"}, {0x48, 2, "ServoEnable"}, {0x84, 4, "Random"},
        {0x80, 4, "TripTime"}, {0x90, 2, "Voltage"}, {0x17C, 4, "ErrorAdr"}, {0x1FB, 1, "ExecCtrl"},
        {0xB42, 1, "TBuffN"}, {0xB43, 1, "IPBusy"}, {0xB44, 1, "IPReset"}};
    for (const auto &h : head)
        l << Line(h.address, h.size, h.name);
    // 128 two-byte cells from 0xC00 to 0xCFE, named with three zero-padded decimal digits,
    // PosSld000 to PosSld127.
    for (int k = 0; k <= 127; ++k)
        l << Line(0xC00 + 2 * k, 2, QStringLiteral("PosSld%1").arg(k, 3, 10, QLatin1Char('0')));
    for (int n = 1; n <= 24; ++n)
        l << Line(
            0xD00 + 2 * (n - 1), 2, QStringLiteral("ID%1Ovr").arg(n, 2, 10, QLatin1Char('0')));
    for (int n = 1; n <= 24; ++n)
        l << Line(
            0xD80 + 2 * (n - 1), 2, QStringLiteral("ID%1Position").arg(n, 2, 10, QLatin1Char('0')));
    // Each of the 24 two-byte slots from 0xDC0 holds two one-byte cells, MaxTorque at the even
    // address and TorqueEnable at the odd one; these names are unpadded and contain a blank, as in
    // "ID1 MaxTorque".
    for (int n = 1; n <= 24; ++n) {
        l << Line(0xDC0 + 2 * (n - 1), 1, QStringLiteral("ID%1 MaxTorque").arg(n));
        l << Line(0xDC0 + 2 * (n - 1) + 1, 1, QStringLiteral("ID%1 TorqueEnable").arg(n));
    }
    const struct
    {
        int address;
        const char *name;
    } sensors[] = {{0xE00, "GSensorStatus"}, {0xE02, "GSensorX"}, {0xE04, "GSensorY"},
        {0xE06, "GSensorZ"}, {0xE10, "LEDStatus"}, {0xE12, "Sensor0"}, {0xE14, "Sensor1"},
        {0xE50, "BSRM01_Status"}, {0xE52, "BSRM01_SCENE_w"}, {0xE54, "BSRM01_SCENE_r"},
        {0xE56, "BSRM01_SRREG_w"}, {0xE58, "BSRM01_SRREG_r"}, {0xE5A, "BSRM01_STATUS_r"},
        {0xE5C, "BSRM01_RCGCD1H_r"}, {0xE60, "Remote Ctrl Status"}, {0xE62, "Remote Ctrl TX"}};
    for (const auto &s : sensors)
        l << Line(s.address, 2, s.name);
    // Names use two lower-case hex digits, so k = 10 gives "Variable0a"; the 56 cells end at
    // 0xF6E.
    for (int k = 0; k <= 55; ++k)
        l << Line(0xF00 + 2 * k, 2, QStringLiteral("Variable%1").arg(k, 2, 16, QLatin1Char('0')));
    for (int k = 0; k <= 3; ++k)
        l << Line(0xF70 + 4 * k, 4, QStringLiteral("LVariable%1").arg(k, 2, 10, QLatin1Char('0')));
    const struct
    {
        int address;
        int size;
        const char *name;
    } tail[] = {{0xF80, 2, "InitFlag"}, {0xF82, 1, "NowPose"}, {0xF83, 1, "NowLookDir"},
        {0xF84, 1, "NowRecogScene"}, {0xF9E, 2, "ForHumanSn0_1"}, {0xFA0, 2, "ForHumanSn0_2"},
        {0xFA2, 2, "ForHumanSn1_1"}, {0xFA4, 2, "ForHumanSn1_2"}, {0xFA6, 2, "ForVoltage"},
        {0xFA8, 1, "RetuenB"}, {0xFAA, 2, "RetuenW"}, {0xFAC, 4, "RetuenL"}};
    for (const auto &t : tail)
        l << Line(t.address, t.size, t.name);
    // IDs start at 2, so ID 2 sits at 0xFB0 and ID 25 at 0xFB0 + 2 * 23 = 0xFDE.
    for (int n = 2; n <= 25; ++n)
        l << Line(0xFB0 + 2 * (n - 2), 2, QStringLiteral("ForID%1Potentio").arg(n));
    for (int n = 1; n <= 4; ++n)
        l << Line(0xFE0 + 4 * (n - 1), 4, QStringLiteral("ForTripTime%1").arg(n));
    l << Line(0xFF0, 1, "Flag Character Setting") << Line(0xFF1, 1, "Character of Roru");
    // 64-byte stride: ID 23 lands at 0x100A + 64 * 22 = 0x158A, the last line of the table.
    for (int n = 1; n <= 23; ++n)
        l << Line(0x100A + 64 * (n - 1), 2, QStringLiteral("ID%1_Offset").arg(n));
    return l;
}

void tst_MemoryMap::tableFollowsItsRules()
{
    const QString table = Common::MemoryMapTable();
    QVERIFY(!table.contains(QLatin1Char('\r')));
    QVERIFY(!table.endsWith(QLatin1Char('\n')));
    const QStringList expected = ExpectedLines();
    // 10 head cells + 128 + 24 + 24 + 48 + 16 sensors + 56 + 4 + 12 tail cells + 24 + 4 + 2 + 23
    // offsets = 375 lines.
    QCOMPARE(expected.size(), 375);
    // The table has bare LF breaks and no final break, so splitting on LF gives one entry per line
    // with no empty last entry.
    const QStringList actual = table.split(QLatin1Char('\n'));
    QCOMPARE(actual.size(), expected.size());
    // Compared one line at a time, so a failure names the first line that differs instead of
    // dumping both lists.
    for (qsizetype i = 0; i < expected.size(); ++i)
        QCOMPARE(actual.at(i), expected.at(i));
}

void tst_MemoryMap::arraysAreParallel()
{
    // If the second load appended instead of replacing, both lists would hold 750 entries and the
    // size checks below would fail.
    Common::LoadMemMap(); // a second load replaces the lists
    const auto &g = Common::G();
    QCOMPARE(g.MemMapLines.size(), 375);
    QCOMPARE(g.MemMapAddresses.size(), 375);
    QCOMPARE(g.MemMapAddresses.first(), QString("0x0010"));
    QCOMPARE(g.MemMapAddresses.last(), QString("0x158A"));
    // Index 14 is the fifth PosSld line after the ten head cells; index 250 is the first line
    // after the 234 run lines and 16 sensor lines before the Variable run.
    QCOMPARE(g.MemMapLines.at(14), QString("0x0C08,2,PosSld004"));
    QCOMPARE(g.MemMapLines.at(250), QString("0x0F00,2,Variable00"));
    QSet<QString> addresses;
    QSet<QString> names;
    for (qsizetype i = 0; i < g.MemMapLines.size(); ++i) {
        // Each line must begin with its own address and a comma, which ties the two lists together
        // index by index.
        QVERIFY(g.MemMapLines.at(i).startsWith(g.MemMapAddresses.at(i) + ","));
        addresses.insert(g.MemMapAddresses.at(i));
        // section(',', 2) takes everything from the third field on, so a name containing a blank
        // stays whole.
        names.insert(g.MemMapLines.at(i).section(',', 2));
    }
    // 375 distinct addresses and 375 distinct names mean no address or name appears twice.
    QCOMPARE(addresses.size(), 375);
    QCOMPARE(names.size(), 375);
}

void tst_MemoryMap::names_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("name");
    QTest::newRow("first line") << "0x0010"
                                << "Revision";
    QTest::newRow("last line") << "0x158A"
                               << "ID23_Offset";
    // Letter case is ignored in the hex digits and in the X, so "0x0f00", "0x0F00" and "0X0F00"
    // all find Variable00.
    QTest::newRow("lower-case digits") << "0x0f00"
                                       << "Variable00";
    QTest::newRow("upper-case digits") << "0x0F00"
                                       << "Variable00";
    QTest::newRow("upper-case X") << "0X0F00"
                                  << "Variable00";
    QTest::newRow("blank inside the name") << "0x0DC0"
                                           << "ID1 MaxTorque";
    QTest::newRow("Random before TripTime") << "0x0084"
                                            << "Random";
    QTest::newRow("TripTime") << "0x0080"
                              << "TripTime";
    QTest::newRow("misspelt name kept") << "0x0fac"
                                        << "RetuenL";
    // These rows find nothing: an empty address, 0x0011 inside Revision's two bytes, 0x0F9C in the
    // gap between 0xF84 and 0xF9E, fewer than four digits, or a blank on either side.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("not a cell") << "0x0011"
                                << "";
    QTest::newRow("gap at 0x0F9C") << "0x0F9C"
                                   << "";
    QTest::newRow("fewer digits") << "0x10"
                                  << "";
    QTest::newRow("leading blank") << " 0x0010"
                                   << "";
    QTest::newRow("trailing blank") << "0x0010 "
                                    << "";
}

void tst_MemoryMap::names()
{
    QFETCH(QString, address);
    QFETCH(QString, name);
    const QString result = Common::MemMapName(address);
    QCOMPARE(result, name);
}

void tst_MemoryMap::lookupBeforeLoadingFindsNothing()
{
    // ResetGlobals without LoadMemMap leaves no lines to search, so even the first table address
    // finds nothing.
    Common::ResetGlobals();
    QCOMPARE(Common::MemMapName("0x0010"), QString());
}

QTEST_GUILESS_MAIN(tst_MemoryMap)
#include "tst_MemoryMap.moc"
