/*
 * Checks the shared globals behind Common::G() in two states: as ResetGlobals leaves them and as
 * InitGlobals fills them. Before each test, init resets them and points the Documents folder at a
 * temporary directory, so every test starts from the same values and no preference file of the
 * user is read. A data-driven pair checks the home position and direction InitGlobals gives each
 * of the 24 servos.
 */
#include "common/Common.h"

#include <QTemporaryDir>
#include <QtTest>

// The shared globals from process start to their working values.
class tst_Common : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Resetting first keeps values set by one test, such as PoseWinOpen in
        // initGlobalsGivesWorkingValues, from reaching the next, whatever order the tests run in.
        Common::ResetGlobals();
        // InitGlobals reads the preference files: keep it away from the user's Documents.
        QVERIFY(mDocs.isValid());
        Common::OverrideDocumentsFolder(mDocs.path());
    }
    void cleanupTestCase() { Common::OverrideDocumentsFolder(QString()); }
    void startValuesAreEmpty();
    void initGlobalsGivesWorkingValues();
    void homeAndDirectionDefaults_data();
    void homeAndDirectionDefaults();

private:
    // Made once for the test object, so every test reads its preferences from the same folder.
    QTemporaryDir mDocs;
};

void tst_Common::startValuesAreEmpty()
{
    const auto &g = Common::G();
    QVERIFY(!g.ServoWinOpen && !g.PoseWinOpen && !g.MemMapWinOpen);
    for (int i = 0; i < Common::kServoCount; ++i) {
        QCOMPARE(g.HomePosition[i], 0);
        QCOMPARE(g.ServoDirection[i], 0);
    }
    QVERIFY(g.MemMapLines.isEmpty());
    QVERIFY(!g.FromFileConverter.has_value());
    QVERIFY(!g.ToFileConverter.has_value());
    QVERIFY(g.CRLF.isEmpty());
    QVERIFY(!g.BlockClipboard);
    QCOMPARE(g.UntitledCount, 0);
}

void tst_Common::initGlobalsGivesWorkingValues()
{
    // Set before InitGlobals so the checks below can tell that it keeps them.
    Common::G().PoseWinOpen = true;
    Common::G().UntitledCount = 3;
    Common::InitGlobals();
    const auto &g = Common::G();
    QCOMPARE(g.CRLF, QString("\r\n"));
    QCOMPARE(g.CR, QString("\r"));
    QCOMPARE(g.LF, QString("\n"));
    QCOMPARE(g.TAB, QString("\t"));
    QVERIFY(g.FromFileConverter.has_value());
    QVERIFY(g.ToFileConverter.has_value());
    // A backslash read from a file comes back as the yen sign.
    QCOMPARE(g.FromFileConverter->Convert("a\\b"), QString::fromUtf8("a¥b"));
    QCOMPARE(g.MemMapLines.size(), 375);
    QCOMPARE(g.MemMapAddresses.size(), 375);
    QCOMPARE(g.LowLimitTable[22], -27);
    QCOMPARE(g.HighLimitTable[30], 28);
    // Flags, the port and the counter belong to the windows; start-up leaves them alone.
    QVERIFY(g.PoseWinOpen);
    QCOMPARE(g.UntitledCount, 3);
    QVERIFY(g.SelectedPort.isEmpty());
    QVERIFY(!g.BlockClipboard);
}

void tst_Common::homeAndDirectionDefaults_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("home");
    QTest::addColumn<int>("direction");
    const int home[] = {0, 20, 100, -250, 150, -20, -20, -100, 250, -150, 20, 0, 40, 0, 0, -30, 600,
        400, 30, -600, -400, 0, 0, 0};
    const int direction[]
        = {1, -1, -1, -1, 1, -1, -1, 1, 1, -1, -1, -1, -1, -1, 1, 1, -1, 1, -1, 1, 1, 1, 1, 1};
    // Servo ids run from 1 and the arrays from 0, hence id - 1 here and in the test.
    for (int id = 1; id <= 24; ++id)
        QTest::addRow("servo %d", id) << id << home[id - 1] << direction[id - 1];
}

void tst_Common::homeAndDirectionDefaults()
{
    QFETCH(int, id);
    QFETCH(int, home);
    QFETCH(int, direction);
    Common::InitGlobals();
    QCOMPARE(Common::G().HomePosition[id - 1], home);
    QCOMPARE(Common::G().ServoDirection[id - 1], direction);
}

QTEST_GUILESS_MAIN(tst_Common)
#include "tst_Common.moc"
