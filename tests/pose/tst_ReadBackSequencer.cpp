/*
 * Drives ReadBackSequencer by hand, standing in for the read-out window. The test owns the queue
 * list, pops its head where a reply would, and calls TimedOut where a reply never comes. Start
 * replaces whatever the queue held and clears the silent list and the recorded angles. Next names
 * the head without removing it and returns nothing once the queue is empty. TimedOut names the
 * servo last asked as silent, and the data rows pin the ID and angle ranges that Acceptable
 * admits.
 */
#include "pose/ReadBackSequencer.h"

#include <QtTest>

class tst_ReadBackSequencer : public QObject
{
    Q_OBJECT

private slots:
    void asksEachServoInTurn()
    {
        ReadBackSequencer seq;
        // Start must discard this entry, as the comparison after it shows.
        QList<int> queue {9}; // left over from an earlier run
        seq.Start(queue, {2, 3});
        QCOMPARE(queue, (QList<int> {2, 3}));
        QCOMPARE(seq.Next(queue).value_or(0), 2);
        QCOMPARE(queue, (QList<int> {2, 3})); // the head stays until its reply
        queue.removeFirst(); // the read-out window takes the head on a reply
        QCOMPARE(seq.Next(queue).value_or(0), 3);
        queue.removeFirst();
        QVERIFY(!seq.Next(queue));
        // The sequencer stops being active once Next finds the queue empty.
        QVERIFY(!seq.IsActive());
        QVERIFY(seq.Silent().isEmpty());
    }

    void silentServoIsSkippedAndNamed()
    {
        ReadBackSequencer seq;
        QList<int> queue;
        seq.Start(queue, {4, 5, 6});
        QCOMPARE(seq.Next(queue).value_or(0), 4);
        queue.removeFirst();
        QCOMPARE(seq.Next(queue).value_or(0), 5);
        // Servo 5 is still at the head, so the expiry removes it and records it as silent, leaving
        // 6 to ask next.
        seq.TimedOut(queue);
        QCOMPARE(queue, (QList<int> {6}));
        QCOMPARE(seq.Next(queue).value_or(0), 6);
        seq.TimedOut(queue);
        QVERIFY(!seq.Next(queue));
        QCOMPARE(seq.Silent(), (QList<int> {5, 6}));
    }

    void timeOutAfterTheHeadWasTakenDropsNothingElse()
    {
        ReadBackSequencer seq;
        QList<int> queue;
        seq.Start(queue, {4, 5});
        QCOMPARE(seq.Next(queue).value_or(0), 4);
        queue.removeFirst(); // a reply took 4 but its hand-off never came
        // The head is already gone, so the expiry only records 4 as silent and leaves 5 queued.
        seq.TimedOut(queue);
        QCOMPARE(queue, (QList<int> {5}));
        seq.TimedOut(queue); // a second expiry with nothing asked is ignored
        QCOMPARE(seq.Silent(), (QList<int> {4}));
    }

    void restartForgetsTheEarlierRun()
    {
        ReadBackSequencer seq;
        QList<int> queue;
        seq.Start(queue, {4, 5});
        QVERIFY(seq.Next(queue));
        // Servo 4's recorded angle must not survive the restart below.
        seq.Record(4, 100);
        seq.TimedOut(queue);
        seq.Start(queue, {2});
        QVERIFY(seq.Silent().isEmpty());
        QVERIFY(!seq.RecordedAngle(4));
        QCOMPARE(seq.Next(queue).value_or(0), 2);
    }

    void nothingToReadIsIdle()
    {
        ReadBackSequencer seq;
        QList<int> queue;
        seq.Start(queue, {});
        // An empty list leaves the sequencer inactive from the start.
        QVERIFY(!seq.IsActive());
        QVERIFY(!seq.Next(queue));
    }

    void acceptableAngles_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("angle");
        QTest::addColumn<bool>("ok");
        // The rows pin both bounds as inclusive: IDs 1 and 24 pass while 0 and 25 fail, and angles
        // of 1500 and -1500 pass while 1501 and -1501 fail.
        QTest::newRow("upper bound") << 1 << 1500 << true;
        QTest::newRow("past it") << 1 << 1501 << false;
        QTest::newRow("lower bound") << 24 << -1500 << true;
        QTest::newRow("below it") << 24 << -1501 << false;
        QTest::newRow("ID 0 of the first call") << 0 << 0 << false;
        QTest::newRow("ID 25") << 25 << 0 << false;
    }
    void acceptableAngles()
    {
        QFETCH(int, id);
        QFETCH(int, angle);
        QFETCH(bool, ok);
        QCOMPARE(ReadBackSequencer::Acceptable(id, angle), ok);
    }
};

// The sequencer needs no widgets, so a GUI-less main is enough.
QTEST_GUILESS_MAIN(tst_ReadBackSequencer)
#include "tst_ReadBackSequencer.moc"
