/*
 * Drives the application object through start-up, the command line, system open requests and
 * direct opens, and checks which editor windows result, their titles, the Window menu and the
 * notes shown for what could not be opened. Editors are found through the Window menu entries, so
 * each test sees only windows registered there. Cleanup deletes launch notes, closes every editor
 * while a timer answers any discard question, and waits until the menu is empty, so each test
 * starts with no document open. Files go into one temporary folder kept for the whole suite, and
 * most tests use a subfolder of their own so that a card root made for one test does not reach
 * another.
 */
#include "app/App.h"
#include "app/DO4Documents.h"
#include "app/TestFiles.h"
#include "app/ToolWin.h"
#include "common/Common.h"
#include "do4/editor/DO4Editor.h"
#include "do4/editor/PanelControls.h"
#include "do4/model/NewDocTemplate.h"
#include "readout/ServoReturnWin.h"
#include "shell/MenuBar1.h"
#include "shell/MessageText.h"
#include "shell/WindowMenuItem.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileOpenEvent>
#include <QLabel>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Collects the editor windows in the order the Window menu lists them; entries whose window is not
// a DO4Editor are skipped, so other tool windows never count.
QList<DO4Editor *> Editors()
{
    QList<DO4Editor *> editors;
    for (WindowMenuItem *entry : WindowMenuEntries()) {
        if (auto *e = qobject_cast<DO4Editor *>(entry->Window()))
            editors << e;
    }
    return editors;
}

// Window titles of the open editors in Window menu order, compared by the tests against
// card-relative or full paths.
QStringList Titles()
{
    QStringList titles;
    for (DO4Editor *e : Editors())
        titles << e->windowTitle();
    return titles;
}

// The message naming the files given at start that opened nothing, if one is up.
QMessageBox *LaunchNote()
{
    // Found by object name among the palette's children, so it is seen only while it is still a
    // child of that window; cleanup deletes every one it finds.
    return ToolWin::Get()->findChild<QMessageBox *>(QStringLiteral("LaunchProblems"));
}

} // namespace

class tst_App : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void startsWithThePaletteOnly();
    void commandLineOpensDocuments_data();
    void commandLineOpensDocuments();
    void commandLineSaysWhatItCannotOpen_data();
    void commandLineSaysWhatItCannotOpen();
    void systemOpenRequestOpensDocument();
    void reopeningKeepsUnsavedText();
    void sameCardPathOnTwoCardsIsTwoDocuments();
    void namesDifferingInCaseAreTwoDocuments();
    void linkToAnOpenFileIsThatDocument();
    void titleIsThePathBelowTheCard();
    void fileBytesAreTakenAsTheyAre();
    void missingFileOpensNothing();
    void fifoIsRefusedWithAMessage();
    void fileWithoutBlocksOpensSayingSo();
    void replyReachesTheReadOutWindow();

private:
    QTemporaryDir mDir;
    QString MakeFile(const QString &relative, const QByteArray &bytes = "<medit>\r\n");
};

void tst_App::initTestCase()
{
    // Test mode keeps the settings this run writes apart from the user's own.
    QStandardPaths::setTestModeEnabled(true);
    // Closing every editor in cleanup must not end the application.
    QApplication::setQuitOnLastWindowClosed(false);
    QVERIFY(mDir.isValid());
}

void tst_App::cleanup()
{
    // Notes left by a test are removed first, so the next test's LaunchNote() finds only its own;
    // the loop runs until none is left.
    while (QMessageBox *note = LaunchNote())
        delete note;
    // Edits a test left in a window are dropped when it closes.
    QTimer discard;
    // Every 10 ms this clicks Discard on whatever message box is modal, so a close that asks about
    // unsaved edits never blocks; boxes without a Discard button are left alone.
    connect(&discard, &QTimer::timeout, [] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (QAbstractButton *drop = box ? box->button(QMessageBox::Discard) : nullptr)
            drop->click();
    });
    discard.start(10);
    for (DO4Editor *e : Editors())
        e->close();
    // QTRY_VERIFY runs the event loop while it polls, which lets the discard timer fire and the
    // closes complete before the menu is checked.
    QTRY_VERIFY(WindowMenuEntries().isEmpty());
}

QString tst_App::MakeFile(const QString &relative, const QByteArray &bytes)
{
    return WriteTestFile(mDir, relative, bytes);
}

void tst_App::startsWithThePaletteOnly()
{
    // With no argument, the palette must be the only visible top-level window, and of the window
    // actions only the palette's item may end up enabled.
    App::Get()->Launch({});
    QVERIFY(QTest::qWaitForWindowExposed(ToolWin::Get()));
    QWidgetList shown;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            shown << w;
    }
    QCOMPARE(shown, QWidgetList({ToolWin::Get()}));

    MenuBar1 *bar = MenuBar1::Get();
    // The palette item is polled for, since it may be enabled only after events run; the other
    // items are checked once.
    QTRY_VERIFY(bar->WinToolItem()->isEnabled());
    for (QAction *tool :
        {bar->WinServoItem(), bar->WinPoseItem(), bar->WinMotionItem(), bar->WinRoruCharItem(),
            bar->WinStartUpItem(), bar->WinRecWrdItem(), bar->WinMemMapItem()})
        QVERIFY2(!tool->isEnabled(), qPrintable(tool->objectName()));
}

void tst_App::commandLineOpensDocuments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("titles");
    // Each row gives names created in a fresh folder and the titles expected, in order. A trailing
    // "/" makes the entry a folder, so "dir.DO4/" opens nothing; a lower-case extension and a bare
    // ".DO4" both open, and a file named twice gives one window.
    QTest::newRow("lower-case extension") << QStringList {"walk.do4"} << QStringList {"walk.do4"};
    QTest::newRow("only the extension") << QStringList {".DO4"} << QStringList {".DO4"};
    QTest::newRow("folder with the extension") << QStringList {"dir.DO4/"} << QStringList {};
    QTest::newRow("other extension") << QStringList {"walk.DO4.txt"} << QStringList {};
    QTest::newRow("several, in order")
        << QStringList {"b.DO4", "a.DO4"} << QStringList {"b.DO4", "a.DO4"};
    QTest::newRow("the same file twice") << QStringList {"a.DO4", "a.DO4"} << QStringList {"a.DO4"};
}

void tst_App::commandLineOpensDocuments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, titles);
    // A folder of its own without "STARTUP.XML" above: titles are whole paths.
    QTemporaryDir dir;
    QStringList paths;
    for (const QString &name : arguments) {
        // chopped(1) drops the trailing "/" so the path names the folder itself; a file is created
        // empty by opening it for writing.
        const QString path = dir.filePath(name.endsWith('/') ? name.chopped(1) : name);
        if (name.endsWith('/')) {
            QDir().mkpath(path);
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        paths << path;
    }
    App::Get()->Launch(paths);
    QStringList expected;
    for (const QString &t : titles)
        expected << QDir::toNativeSeparators(dir.filePath(t));
    QCOMPARE(Titles(), expected);
}

void tst_App::commandLineSaysWhatItCannotOpen_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("refused");
    // Rows give arguments relative to the working folder, the titles expected and the start of
    // each line of the launch note, one line per refused argument. E.g. "missing.DO4" then
    // "walk.DO4" opens walk and leaves one "no such file" line; "notes.txt" and the folder
    // "folder.DO4" each get a "not a DO4 program" line and open nothing.
    QTest::newRow("relative name looked up elsewhere")
        << QStringList {"walk.DO4"} << QStringList {"walk.DO4"} << QStringList {};
    QTest::newRow("relative name in a folder")
        << QStringList {"sub/run.DO4"} << QStringList {"sub/run.DO4"} << QStringList {};
    QTest::newRow("missing file said nothing")
        << QStringList {"missing.DO4", "walk.DO4"} << QStringList {"walk.DO4"}
        << QStringList {"missing.DO4\" was not opened: there is no such file."};
    QTest::newRow("not a program said nothing")
        << QStringList {"notes.txt", "folder.DO4"} << QStringList {}
        << QStringList {"notes.txt\" was not opened: it is not a DO4 program",
               "folder.DO4\" was not opened: it is not a DO4 program"};
}

void tst_App::commandLineSaysWhatItCannotOpen()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, refused);
    // Started in a folder of its own without "STARTUP.XML" above: titles are whole paths.
    QTemporaryDir dir;
    QVERIFY(QFile(dir.filePath("walk.DO4")).open(QIODevice::WriteOnly));
    QVERIFY(QFile(dir.filePath("notes.txt")).open(QIODevice::WriteOnly));
    QVERIFY(QDir(dir.path()).mkpath("sub"));
    QVERIFY(QDir(dir.path()).mkpath("folder.DO4"));
    QVERIFY(QFile(dir.filePath("sub/run.DO4")).open(QIODevice::WriteOnly));
    // The working folder is switched only for the launch and restored before any check, so
    // relative arguments resolve inside the temporary folder and later tests keep the folder they
    // started with.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    App::Get()->Launch(arguments);
    QVERIFY(QDir::setCurrent(before));
    QStringList expected;
    for (const QString &t : titles)
        expected << QDir::toNativeSeparators(dir.filePath(t));
    QCOMPARE(Titles(), expected);
    QMessageBox *note = LaunchNote();
    // A note exists exactly when some argument was refused; without one the test ends here.
    QCOMPARE(note != nullptr, !refused.isEmpty());
    if (!note)
        return;
    QVERIFY(note->isVisible());
    const QStringList lines = MessageText::Whole(note).split('\n');
    QCOMPARE(lines.size(), refused.size());
    for (qsizetype i = 0; i < refused.size(); ++i) {
        // Each line must begin with a quote, the folder in native separators, "/" and the refused
        // text, e.g. the folder followed by /missing.DO4" was not opened: there is no such file.
        const QString start = "\"" + QDir::toNativeSeparators(dir.path()) + "/" + refused[i];
        QVERIFY2(lines[i].startsWith(start), qPrintable(lines[i]));
    }
}

void tst_App::systemOpenRequestOpensDocument()
{
    // The application object is fetched before the events are sent to qApp; a .do4 file opens one
    // editor, and a .txt file sent the same way adds none.
    App::Get();
    const QString path = MakeFile("system/walk.do4");
    QFileOpenEvent open(path);
    QApplication::sendEvent(qApp, &open);
    QCOMPARE(Editors().size(), 1);
    QFileOpenEvent notAProgram(MakeFile("system/notes.txt"));
    QApplication::sendEvent(qApp, &notAProgram);
    QCOMPARE(Editors().size(), 1);
}

void tst_App::reopeningKeepsUnsavedText()
{
    const QString path = MakeFile("card1/walk.DO4", NewDocumentText());
    App::Get()->Event_OpenDocument(path);
    QCOMPARE(Editors().size(), 1);
    DO4Editor *w = Editors()[0];
    int pose = 0;
    // Finds the row of the block named "POSE 0" in the new-document text, stopping at rowCount if
    // there is none.
    while (pose < w->lbModel()->rowCount() && w->lbModel()->BlockAt(pose)->mNameUTF != "POSE 0")
        ++pose;
    PanelControls::Rename(w, pose, QStringLiteral("Unsaved"));
    // After the unsaved rename, the same path is opened twice, once directly and once through the
    // application; both must bring back the one existing window with the new name kept in the
    // model and in the UTF text.
    OpenDO4File(path);
    App::Get()->Event_OpenDocument(path);
    QCOMPARE(Editors(), QList<DO4Editor *> {w});
    QCOMPARE(w->lbModel()->BlockAt(pose)->mNameUTF, QStringLiteral("Unsaved"));
    QVERIFY(w->Doc().mDataNowUTF.contains(QStringLiteral("name=\"Unsaved\"")));
}

void tst_App::sameCardPathOnTwoCardsIsTwoDocuments()
{
    // Both folders hold STARTUP.XML, so each is a card root and alone each program would be titled
    // "/walk.DO4"; the contents "A" and "B" show which window holds which file.
    MakeFile("cardA/STARTUP.XML");
    MakeFile("cardB/STARTUP.XML");
    const QString a = MakeFile("cardA/walk.DO4", "A");
    const QString b = MakeFile("cardB/walk.DO4", "B");
    OpenDO4File(a);
    QCOMPARE(Titles(), QStringList({"/walk.DO4"}));
    OpenDO4File(b);
    // They are two files, each in its own window, and the titles and the
    // Window menu name each one's card.
    const QStringList apart {"/walk.DO4 (cardA)", "/walk.DO4 (cardB)"};
    QCOMPARE(Titles(), apart);
    QStringList entries;
    for (WindowMenuItem *entry : WindowMenuEntries())
        entries << entry->text();
    QCOMPARE(entries, apart);
    QCOMPARE(Editors()[0]->Doc().mDataSJIS, QByteArray("A"));
    QCOMPARE(Editors()[1]->Doc().mDataSJIS, QByteArray("B"));
    // Alone again, the other one has its usual title back.
    Editors()[0]->close();
    // Polled, since the other window's title and menu text are updated only after the close has
    // run through the event loop.
    QTRY_COMPARE(Titles(), QStringList({"/walk.DO4"}));
    QCOMPARE(WindowMenuEntries().constFirst()->text(), QStringLiteral("/walk.DO4"));
}

void tst_App::namesDifferingInCaseAreTwoDocuments()
{
    const QString lower = MakeFile("case/walk.DO4", "lower");
    const QString upper = MakeFile("case/Walk.DO4", "upper");
    // The two names differ only in letter case; two windows show the paths are not matched
    // ignoring case.
    OpenDO4File(lower);
    OpenDO4File(upper);
    QCOMPARE(Editors().size(), 2);
}

void tst_App::linkToAnOpenFileIsThatDocument()
{
    const QString real = MakeFile("linked/walk.DO4");
    const QString link = mDir.filePath("linked/alias.DO4");
    // QFile::link makes a symbolic link; opening it after the real file must bring back that
    // file's window rather than a second one.
    QVERIFY(QFile::link(real, link));
    OpenDO4File(real);
    OpenDO4File(link);
    QCOMPARE(Editors().size(), 1);
}

void tst_App::titleIsThePathBelowTheCard()
{
    MakeFile("outer/STARTUP.XML");
    MakeFile("outer/inner/STARTUP.XML");
    // Both outer and outer/inner are card roots; the program under inner takes the nearer one, so
    // its title starts below inner and the shared HartFolder becomes that root.
    OpenDO4File(MakeFile("outer/inner/dir/walk.DO4"));
    QCOMPARE(Titles(), QStringList({"/dir/walk.DO4"}));
    QCOMPARE(Common::G().HartFolder, mDir.filePath("outer/inner"));
    QCOMPARE(WindowMenuEntries()[0]->text(), QStringLiteral("/dir/walk.DO4"));
}

void tst_App::fileBytesAreTakenAsTheyAre()
{
    // Shift_JIS "歩く" and a lone CR: nothing converted, nothing normalised.
    const QByteArray bytes("\x95\xe0\x82\xad\r<medit>\n\r\n", 13);
    OpenDO4File(MakeFile("raw/walk.DO4", bytes));
    // All 13 bytes must be stored exactly as written, while the UTF view decodes them.
    QCOMPARE(Editors()[0]->Doc().mDataSJIS, bytes);
    QVERIFY(Editors()[0]->Doc().mDataUTF.startsWith(QString::fromUtf8("歩く")));
}

void tst_App::missingFileOpensNothing()
{
    // No file exists at the path, so neither an editor nor a Window menu entry may appear.
    App::Get()->Event_OpenDocument(mDir.filePath("nowhere/missing.DO4"));
    QVERIFY(Editors().isEmpty());
    QVERIFY(WindowMenuEntries().isEmpty());
}

void tst_App::fifoIsRefusedWithAMessage()
{
    // Opening a FIFO for reading would wait for a writer forever.
    const QString fifo = mDir.filePath("pipe.DO4");
    // mkfifo must return 0; mode 0600 lets the owner read and write the FIFO.
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QString shown;
    // The zero-delay timer fires once the event loop runs inside the modal box, records its whole
    // text and accepts it; if no modal box is up then, shown stays empty and the check below
    // prints it.
    QTimer::singleShot(0, [&shown] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown = MessageText::Whole(box);
            box->accept();
        }
    });
    OpenDO4File(fifo);
    QVERIFY2(shown.contains("pipe.DO4") && shown.contains("not a regular file"), qPrintable(shown));
    QVERIFY(Editors().isEmpty());
}

// A picture saved under a program's name opens, and its window says at once
// that it holds no block rather than showing an empty program.
void tst_App::fileWithoutBlocksOpensSayingSo()
{
    const QByteArray picture("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\xff\xfe", 18);
    OpenDO4File(MakeFile("data/picture.DO4", picture));
    QCOMPARE(Editors().size(), 1);
    DO4Editor *editor = Editors()[0];
    QCOMPARE(editor->Doc().mDataSJIS, picture);
    // The editor must keep the bytes unchanged and show its NotesLB label, whose tooltip carries
    // the no-block text.
    auto *notes = editor->findChild<QLabel *>(QStringLiteral("NotesLB"));
    QVERIFY(notes && notes->isVisible());
    QVERIFY2(notes->toolTip().startsWith("No DO4 block was found"), qPrintable(notes->toolTip()));
}

void tst_App::replyReachesTheReadOutWindow()
{
    // Any read-out window left open is closed and waited away first, so the window checked below
    // is the one this reply brings up.
    if (ServoReturnWin *open = ServoReturnWin::IfOpen())
        open->close();
    QTRY_VERIFY(!ServoReturnWin::IfOpen());

    // Reply of servo 7 to "ROM 0 to 29": FD DF, ID, flags, address 00, length 1E,
    // count 01, thirty data bytes (address 4 holds the ID), checksum.
    const QByteArray reply = QByteArray::fromHex("FDDF0700001E01"
                                                 "0000000007000000000000000000000000000000"
                                                 "00000000000000000000"
                                                 "1F");
    // The reply must open the read-out window, which reports ID 7 and shows "7" in ROMLv(2).
    App::Get()->GetReturn(3, reply);
    ServoReturnWin *readOut = ServoReturnWin::IfOpen();
    QVERIFY(readOut);
    QCOMPARE(readOut->LastID(), 7);
    QCOMPARE(readOut->ROMLv(2)->text(), QStringLiteral("7"));

    // A second identical reply keeps the same window rather than opening another.
    App::Get()->GetReturn(3, reply);
    QCOMPARE(ServoReturnWin::IfOpen(), readOut);
    readOut->close();
}

QTEST_MAIN(tst_App)
#include "tst_App.moc"
