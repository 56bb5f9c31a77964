/*
 * Drives the Find window against temporary cards. Each case points Common::G().HartFolder at a
 * card, gets the window from DebugFindWin::Get, clicks StartPB or StopPB and compares the text of
 * the "fta" text edit. In the results, the link passed over comes first, then each program lacking
 * END, then lacking/found. cleanup closes the window and runs deferred deletes, so a window
 * deleted on close is gone before the next case asks for one.
 */
#include "cardtools/DebugFindWin.h"

#include "Screenshot.h"
#include "app/TestFiles.h"
#include "common/Common.h"
#include "shell/MenuBar1.h"

#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

// The search window, run on a temporary card.
class tst_DebugFindWin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase() { MenuBar1::Release(); }
    void listsProgramsWithoutAnEndBlock();
    void stopEndsTheSearchAtTheNextTick();
    void noCardRootIsSaid();
    void folderPassedOverIsShownWithNoProgramToRead();
    void nameCannotForgeALine();

private:
    // The view, buttons and timer are found by object name, so these names must match the ones the
    // window sets.
    QTextEdit *Text() const { return mWindow->findChild<QTextEdit *>(QStringLiteral("fta")); }
    void Click(const char *name)
    {
        QTest::mouseClick(mWindow->findChild<QPushButton *>(QLatin1String(name)), Qt::LeftButton);
    }

    QPointer<DebugFindWin> mWindow;
    QTemporaryDir mCard;
};

// Must equal the search's wording exactly, since whole result texts are compared.
static const QString kLinkNotFollowed = QStringLiteral(
    ": a link to a folder, not searched (links are not followed, so the search stays on the card "
    "and reads no folder twice)");

void tst_DebugFindWin::initTestCase()
{
    WriteTestFile(mCard, QStringLiteral("a.DO4"), "<block type=\"4\">");
    WriteTestFile(mCard, QStringLiteral("MOTION/b.DO4"), "<block type=\"4\" name=\"END\">");
    WriteTestFile(mCard, QStringLiteral("MOTION/c.do4"), "no end");
    WriteTestFile(mCard, QStringLiteral("readme.txt"), "");
    // MOTION/loop points back at the card root; the search must list it rather than enter it, or
    // it would walk the card again and again.
    QVERIFY(QFile::link(mCard.path(), mCard.filePath(QStringLiteral("MOTION/loop"))));
}

void tst_DebugFindWin::cleanup()
{
    if (mWindow)
        mWindow->close();
    // Runs the deletions close may have posted now, so the QPointer reads null for a window that
    // was deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_DebugFindWin::listsProgramsWithoutAnEndBlock()
{
    Common::G().HartFolder = mCard.path();
    mWindow = DebugFindWin::Get();
    QVERIFY(QTest::qWaitForWindowExposed(mWindow));
    QCOMPARE(mWindow->windowTitle(), QStringLiteral("Find"));
    Click("StartPB");
    // 2/3: three programs are found (a.DO4, b.DO4, c.do4), and two lack END because b.DO4 holds
    // name="END"; readme.txt is not counted.
    const QString result = "MOTION/loop" + kLinkNotFollowed + "\na.DO4\nc.do4\n2/3";
    QTRY_COMPARE(Text()->toPlainText(), result);
    QVERIFY(SaveScreenshot(mWindow, QStringLiteral("DebugFindWin.png")));
    // A second Start must replace the first result, not append to it.
    Click("StartPB"); // again, from the start
    QTRY_COMPARE(Text()->toPlainText(), result);
}

void tst_DebugFindWin::stopEndsTheSearchAtTheNextTick()
{
    Common::G().HartFolder = mCard.path();
    mWindow = DebugFindWin::Get();
    Click("StartPB");
    Click("StopPB"); // before the first tick: it reads nothing
    // 0/0: Stop before any tick leaves only what Start listed, which is the link passed over.
    const QString result = "MOTION/loop" + kLinkNotFollowed + "\n0/0";
    QTRY_COMPARE(Text()->toPlainText(), result);
    Click("StopPB"); // nothing pending: no change, and no tick left to come
    QCOMPARE(Text()->toPlainText(), result);
    // The window's FndTmr must be stopped, so no later tick can change the text.
    QVERIFY(!mWindow->findChild<QTimer *>(QStringLiteral("FndTmr"))->isActive());
}

void tst_DebugFindWin::noCardRootIsSaid()
{
    // With no card folder set, Start must say so in the text instead of searching.
    Common::G().HartFolder.clear();
    mWindow = DebugFindWin::Get();
    Click("StartPB");
    QVERIFY(Text()->toPlainText().contains(QLatin1String("No robot card")));
}

void tst_DebugFindWin::folderPassedOverIsShownWithNoProgramToRead()
{
    QTemporaryDir card;
    QVERIFY(QFile::link(mCard.path(), card.filePath(QStringLiteral("old"))));
    Common::G().HartFolder = card.path();
    mWindow = DebugFindWin::Get();
    Click("StartPB");
    // Plain QCOMPARE, not QTRY: with no program to read the result must be final at once, and the
    // timer must not be left running.
    QCOMPARE(Text()->toPlainText(), "old" + kLinkNotFollowed + "\n0/0");
    QVERIFY(!mWindow->findChild<QTimer *>(QStringLiteral("FndTmr"))->isActive());
}

// A line break in a file name shows escaped, so the result keeps one line per
// program, and so does a right-to-left override, which would turn the rest of
// its line round; a program passed over is named with its folder.
void tst_DebugFindWin::nameCannotForgeALine()
{
    QTemporaryDir card;
    WriteTestFile(card,
        QStringLiteral("x\nMOTION: a folder that cannot be read (Permission denied)\n.DO4"),
        "<block type=\"4\">");
    WriteTestFile(card, QStringLiteral("y\u202Etxt.DO4"), "<block type=\"4\">");
    QFile big(WriteTestFile(card, QStringLiteral("MOTION/big.DO4"), QByteArray()));
    QVERIFY(big.resize(16 * 1024 * 1024 + 1)); // sparse: past the editor's limit
    Common::G().HartFolder = card.path();
    mWindow = DebugFindWin::Get();
    Click("StartPB");
    // The too-large program is named with its folder and the limit; the escaped line feeds and
    // override keep each program on one line. 2/3 counts the two small programs lacking END
    // against three found.
    const QString result
        = QStringLiteral("MOTION/big.DO4: too large for a DO4 program (the limit is 16 MiB)\n"
                         "x\\x0AMOTION: a folder that cannot be read (Permission denied)\\x0A.DO4\n"
                         "y\\xE2\\x80\\xAEtxt.DO4\n2/3");
    QTRY_COMPARE(Text()->toPlainText(), result);
    // Four blocks prove that no raw line break from a file name reached the view.
    QCOMPARE(Text()->document()->blockCount(), 4);
}

QTEST_MAIN(tst_DebugFindWin)
#include "tst_DebugFindWin.moc"
