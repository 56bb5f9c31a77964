/*
 * Opens the memory-map window through MemMapWin::Get and checks its tree list against the map that
 * initTestCase loads once into the globals. The checks cover the header, column widths, table
 * order, alignment, alternating backgrounds, following the window size, and refilling after a
 * reopen. Each test reassigns mWindow. cleanup closes the window and flushes deferred deletes so
 * the next Get starts from a new window. The MemMapWinOpen flag must follow the window's opening
 * and closing.
 */
#include "cardtools/MemMapWin.h"

#include "Screenshot.h"
#include "common/Common.h"
#include "shell/MenuBar1.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QtTest>

// The memory-map window and its 375 rows.
class tst_MemMapWin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase() { MenuBar1::Release(); }
    void listsTheMapInTableOrder();
    void rowsAlternateTheirColour();
    void listFollowsTheWindowSize();
    void reopenFillsOnce();

private:
    // The list is found by its object name on each call, so it always belongs to whichever window
    // mWindow currently holds.
    QTreeWidget *List() const { return mWindow->findChild<QTreeWidget *>(QStringLiteral("mlb")); }

    // QPointer becomes null once the window is deleted, which lets cleanup skip a window that is
    // already gone.
    QPointer<MemMapWin> mWindow;
};

void tst_MemMapWin::initTestCase()
{
    Common::ResetGlobals();
    Common::LoadMemMap();
}

void tst_MemMapWin::cleanup()
{
    if (mWindow)
        mWindow->close();
    // Runs pending deleteLater calls now, so a closed window is really destroyed before the next
    // test calls Get.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_MemMapWin::listsTheMapInTableOrder()
{
    mWindow = MemMapWin::Get();
    QVERIFY(QTest::qWaitForWindowExposed(mWindow));
    QCOMPARE(mWindow->windowTitle(), QStringLiteral("Memory Map"));
    QVERIFY(Common::G().MemMapWinOpen);
    QTreeWidget *list = List();
    QCOMPARE(list->topLevelItemCount(), 375);
    const QTreeWidgetItem *header = list->headerItem();
    QCOMPARE(header->text(0), QStringLiteral("Addr"));
    QCOMPARE(header->text(1), QStringLiteral("Size"));
    QCOMPARE(header->text(2), QStringLiteral("Content"));
    QCOMPARE(list->header()->sectionSize(0), 50);
    QCOMPARE(list->header()->sectionSize(1), 40);
    const auto row = [list](int i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        return QStringList {item->text(0), item->text(1), item->text(2)};
    };
    QCOMPARE(row(0), (QStringList {"0010", "2", "Revision"}));
    QCOMPARE(row(1), (QStringList {"0048", "2", "ServoEnable"}));
    // 0084 comes before 0080, which shows that the list keeps table order and does not sort by
    // address.
    QCOMPARE(row(2).first(), QStringLiteral("0084"));
    QCOMPARE(row(3).first(), QStringLiteral("0080"));
    const QList<QTreeWidgetItem *> flag
        = list->findItems(QStringLiteral("0FF0"), Qt::MatchExactly, 0);
    QCOMPARE(flag.size(), 1);
    QCOMPARE(flag.first()->text(2), QStringLiteral("Flag Character Setting"));
    // Only the address and size columns are required to be right-aligned.
    QVERIFY(flag.first()->textAlignment(0) & Qt::AlignRight);
    QVERIFY(flag.first()->textAlignment(1) & Qt::AlignRight);
    QVERIFY(SaveScreenshot(mWindow, QStringLiteral("MemMapWin.png")));
    mWindow->close();
    QVERIFY(!Common::G().MemMapWinOpen);
}

void tst_MemMapWin::rowsAlternateTheirColour()
{
    mWindow = MemMapWin::Get();
    // Rows 0, 2 and 374 are even and take the first colour; row 1 takes the second. All three
    // columns of a row are checked.
    for (int i : {0, 1, 2, 374}) {
        for (int column = 0; column < 3; ++column)
            QCOMPARE(List()->topLevelItem(i)->background(column).color(),
                i % 2 == 0 ? QColor(0xCF, 0xF5, 0xF3) : QColor(0xFE, 0xFF, 0xDF));
    }
}

void tst_MemMapWin::listFollowsTheWindowSize()
{
    mWindow = MemMapWin::Get();
    QVERIFY(QTest::qWaitForWindowExposed(mWindow));
    mWindow->resize(400, 700);
    QTRY_COMPARE(List()->width(), 400);
    // This is the gap from the list's last pixel row to its parent's bottom edge.
    // geometry().bottom() is the last row inside the list, hence the minus 1, and the gap must be
    // 20 pixels.
    QCOMPARE(List()->parentWidget()->height() - List()->geometry().bottom() - 1, 20);
}

void tst_MemMapWin::reopenFillsOnce()
{
    mWindow = MemMapWin::Get();
    // A second Get while the window is open returns that same window and does not build another
    // one.
    QCOMPARE(MemMapWin::Get(), mWindow.data());
    QCOMPARE(List()->topLevelItemCount(), 375);
    mWindow->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    mWindow = MemMapWin::Get();
    // After the deferred delete, Get builds a new window that again holds exactly 375 rows, so the
    // list is not filled twice.
    QCOMPARE(List()->topLevelItemCount(), 375);
}

QTEST_MAIN(tst_MemMapWin)
#include "tst_MemMapWin.moc"
