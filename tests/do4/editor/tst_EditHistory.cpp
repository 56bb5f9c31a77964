/*
 * Checks EditHistory, a list of visited block IDs with a current index. Visit appends an ID unless
 * it is already current, and cuts any entries ahead of the index. Back and Fore move the index and
 * return the ID there, or nullopt at either end. Remap renames IDs after a renumbering and Drop
 * forgets one; both merge neighbours that become equal.
 */
#include "do4/editor/EditHistory.h"

#include <QtTest>

class tst_EditHistory : public QObject
{
    Q_OBJECT

private slots:
    void visitBackAndFore();
    void remapFollowsRenumbering_data();
    void remapFollowsRenumbering();
    void dropForgetsDeletedBlocks();
};

void tst_EditHistory::visitBackAndFore()
{
    EditHistory h;
    QVERIFY(!h.CanBack() && !h.CanFore());
    QCOMPARE(h.Back(), std::nullopt);
    // An empty history has index -1.
    QCOMPARE(h.mForeBackNum(), -1);
    h.Visit(1);
    h.Visit(1); // the current entry again adds nothing
    h.Visit(2);
    h.Visit(3);
    QCOMPARE(h.mForeBackList(), QList<qint32>({1, 2, 3}));
    QCOMPARE(h.mForeBackNum(), 2);
    QVERIFY(h.CanBack() && !h.CanFore());
    QCOMPARE(h.Back(), std::optional<qint32>(2));
    QVERIFY(h.CanBack() && h.CanFore());
    QCOMPARE(h.Back(), std::optional<qint32>(1));
    QVERIFY(!h.CanBack() && h.CanFore());
    QCOMPARE(h.Back(), std::nullopt);
    // Back at the first entry leaves the index at 0.
    QCOMPARE(h.mForeBackNum(), 0);
    h.Visit(1); // Back landed on it: no new entry
    QCOMPARE(h.mForeBackList().size(), 3);
    h.Visit(4); // a new block cuts the entries ahead
    // From index 0, entries 2 and 3 are cut and 4 is appended, giving {1, 4} at index 1.
    QCOMPARE(h.mForeBackList(), QList<qint32>({1, 4}));
    QCOMPARE(h.mForeBackNum(), 1);
    QCOMPARE(h.Fore(), std::nullopt);
}

void tst_EditHistory::remapFollowsRenumbering_data()
{
    QTest::addColumn<QList<qint32>>("visits");
    QTest::addColumn<int>("backs");
    QTest::addColumn<QList<qint32>>("list");
    QTest::addColumn<int>("num");
    // Renumbering 7 -> 1, 3 -> 2, 9 -> 3; 5 was deleted before.
    QTest::newRow("all follow") << QList<qint32> {7, 3, 9} << 1 << QList<qint32> {1, 2, 3} << 1;
    QTest::newRow("a gone block is dropped")
        << QList<qint32> {7, 5, 9} << 0 << QList<qint32> {1, 3} << 1;
    // Visits 7, 5, 9 and one Back leave 5 current; 5 is dropped, so the index moves to the 1 that
    // 7 became, at index 0.
    QTest::newRow("the current entry gone: the one before it")
        << QList<qint32> {7, 5, 9} << 1 << QList<qint32> {1, 3} << 0;
    // Dropping 5 leaves 1, 1, 2; the two 1s merge, and the current 3, now 2, sits at index 1.
    QTest::newRow("neighbours that meet are one entry")
        << QList<qint32> {7, 5, 7, 3} << 0 << QList<qint32> {1, 2} << 1;
    QTest::newRow("nothing left") << QList<qint32> {5} << 0 << QList<qint32> {} << -1;
}

void tst_EditHistory::remapFollowsRenumbering()
{
    QFETCH(QList<qint32>, visits);
    QFETCH(int, backs);
    QFETCH(QList<qint32>, list);
    QFETCH(int, num);
    EditHistory h;
    for (const qint32 id : visits)
        h.Visit(id);
    for (int i = 0; i < backs; ++i)
        h.Back();
    // IDs missing from the map, here 5, are dropped.
    h.Remap({{7, 1}, {3, 2}, {9, 3}});
    QCOMPARE(h.mForeBackList(), list);
    QCOMPARE(h.mForeBackNum(), num);
}

void tst_EditHistory::dropForgetsDeletedBlocks()
{
    EditHistory h;
    for (const qint32 id : {1, 2, 1, 3})
        h.Visit(id);
    h.Back();
    // The list is {1, 2, 1, 3} with Back on the second 1; dropping 2 makes the two 1s neighbours,
    // merged at index 0, so Fore gives 3.
    h.Drop(2);
    QCOMPARE(h.mForeBackList(), QList<qint32>({1, 3}));
    QCOMPARE(h.mForeBackNum(), 0);
    QCOMPARE(h.Fore(), std::optional<qint32>(3));
}

QTEST_GUILESS_MAIN(tst_EditHistory)
#include "tst_EditHistory.moc"
