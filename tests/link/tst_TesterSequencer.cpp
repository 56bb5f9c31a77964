/*
 * Unit tests of TesterSequencer that run without a GUI, each case on a sequencer of its own. A
 * check, or an ID set, is begun with a Start call, and Next is then pulled step by step; each
 * step's action, angle and delay are compared with an Expected table. Other cases check that only
 * one sequence may run at a time, which new IDs are accepted, and how the board's ID buttons step
 * and wrap.
 */
#include "link/TesterSequencer.h"

#include <QtTest>

using Action = TesterSequencer::Action;

// One step written as "action angle next", e.g. "turn -30 1000".
struct Expected
{
    Action action;
    int angle;
    // Delay in ms before the next step; the tables use -1 for the final step.
    int nextMs;
};
// Registers QList<Expected> with the meta-type system, so it can be used as a test data column.
Q_DECLARE_METATYPE(QList<Expected>)

class tst_TesterSequencer : public QObject
{
    Q_OBJECT

private slots:
    void rotationSchedule_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QList<Expected>>("steps");
        const Expected on {Action::TorqueOn, 0, 100};
        const Expected zero {Action::Turn, 0, 500};
        const Expected off {Action::TorqueOff, 0, 100};
        const Expected end {Action::EndTest, 0, -1};
        // A step of Action::None with a 1 ms delay stands for a turning direction that the row
        // leaves out.
        const Expected skip {Action::None, 0, 1};
        // ±30 turns both ways: to +30 with 500 ms, then to -30 with 1000 ms, then back to 0.
        QTest::newRow("both ways") << QStringLiteral("\u00B130")
                                   << QList<Expected> {on, {Action::Turn, 30, 500},
                                          {Action::Turn, -30, 1000}, zero, off, end};
        QTest::newRow("plus only") << QStringLiteral(
            "+50") << QList<Expected> {on, {Action::Turn, 50, 500}, skip, zero, off, end};
        QTest::newRow("minus only") << QStringLiteral(
            "-50") << QList<Expected> {on, skip, {Action::Turn, -50, 500}, zero, off, end};
        // A "-" row skips the plus turn and turns to angle 0.
        QTest::newRow("separator row turns nowhere") << QStringLiteral(
            "-") << QList<Expected> {on, skip, {Action::Turn, 0, 500}, zero, off, end};
    }

    void rotationSchedule()
    {
        QFETCH(QString, row);
        QFETCH(QList<Expected>, steps);
        TesterSequencer sequencer;
        QVERIFY(sequencer.StartCheck());
        // Ending the check with servo 7 and an angle row moves the sequencer into the rotation
        // test, aimed at servo 7.
        sequencer.EndCheck(7, row);
        QCOMPARE(sequencer.state(), TesterSequencer::State::RotationTest);
        QCOMPARE(sequencer.Target(), 7);
        for (int i = 0; i < steps.size(); ++i) {
            const TesterSequencer::Step step = sequencer.Next();
            QCOMPARE(int(step.action), int(steps[i].action));
            QCOMPARE(step.angle, steps[i].angle);
            QCOMPARE(step.nextMs, steps[i].nextMs);
        }
        // Once the last step has been taken, the sequencer is idle again.
        QVERIFY(sequencer.IsIdle());
    }

    void idSetSchedule()
    {
        TesterSequencer sequencer;
        QVERIFY(sequencer.StartSetId(5));
        // While the new ID 5 is sent, the sequencer targets the broadcast ID 255, and NewId
        // reports 5 at every step.
        QCOMPARE(sequencer.Target(), 255);
        const QList<Expected> steps = {{Action::SendNewId, 0, 500}, {Action::SendWriteRom, 0, 1000},
            {Action::SendRestart, 0, 1000}, {Action::ShowNewId, 0, -1}};
        for (const Expected &expected : steps) {
            const TesterSequencer::Step step = sequencer.Next();
            QCOMPARE(int(step.action), int(expected.action));
            QCOMPARE(step.nextMs, expected.nextMs);
            QCOMPARE(sequencer.NewId(), 5);
        }
        QVERIFY(sequencer.IsIdle());
    }

    void oneSequenceAtATime()
    {
        TesterSequencer sequencer;
        QVERIFY(sequencer.StartCheck());
        QVERIFY(!sequencer.StartCheck());
        QVERIFY(!sequencer.StartSetId(5));
        sequencer.EndCheck(3, QStringLiteral("+10"));
        // The rotation test that follows EndCheck still counts as running, so both starts are
        // refused until Abort.
        QVERIFY(!sequencer.StartCheck());
        QVERIFY(!sequencer.StartSetId(5));
        sequencer.Abort();
        QVERIFY(sequencer.StartSetId(5));
        // A running ID set blocks a check in the same way.
        QVERIFY(!sequencer.StartCheck());
    }

    void checkWithoutTestEndsIdle()
    {
        TesterSequencer sequencer;
        QVERIFY(sequencer.StartCheck());
        // Ending a check without a servo and with an empty row skips the rotation test entirely,
        // and Next then yields only None.
        sequencer.EndCheck(std::nullopt, QString());
        QVERIFY(sequencer.IsIdle());
        QCOMPARE(int(sequencer.Next().action), int(Action::None));
    }

    void newIdMustFitAServo_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("accepted");
        // Only 1 to 127 are accepted as new IDs; 0, 128, 255 and 256 are refused.
        QTest::newRow("0") << 0 << false;
        QTest::newRow("1") << 1 << true;
        QTest::newRow("127") << 127 << true;
        QTest::newRow("128") << 128 << false;
        QTest::newRow("broadcast") << 255 << false;
        QTest::newRow("256 would wrap to 0") << 256 << false;
    }

    void newIdMustFitAServo()
    {
        QFETCH(int, id);
        QFETCH(bool, accepted);
        TesterSequencer sequencer;
        QCOMPARE(sequencer.StartSetId(id), accepted);
    }

    void upAndDownStayOnTheBoard_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("to");
        QTest::newRow("up from 29 wraps") << 29 << true << 1;
        QTest::newRow("down from 1 wraps") << 1 << false << 29;
        QTest::newRow("up from 9") << 9 << true << 10;
        QTest::newRow("up from the broadcast ID") << 255 << true << 1;
        QTest::newRow("down from 0") << 0 << false << 29;
        // Any ID outside 1..29, such as 127, steps down to 29, just as 0 does.
        QTest::newRow("down from 127") << 127 << false << 29;
    }

    void upAndDownStayOnTheBoard()
    {
        QFETCH(int, from);
        QFETCH(bool, up);
        QFETCH(int, to);
        QCOMPARE(TesterSequencer::SteppedBoardId(from, up), to);
    }
};

// QTEST_GUILESS_MAIN creates only a QCoreApplication, which is enough because these cases use no
// widgets.
QTEST_GUILESS_MAIN(tst_TesterSequencer)
#include "tst_TesterSequencer.moc"
