/*
 * Tests the shared menu bar: its fixed menus and items, their texts and shortcuts, and the sharing
 * of the very same QMenu objects by every BarWindow. It also checks that a command goes to the
 * active window's handler before the application-wide one, and that enabling callbacks gate
 * shortcuts as well as menus. The Window menu's document entries are checked too: their order, how
 * titles match and how entries are removed. Each test creates its windows through Track, so
 * cleanup can remove their entries, delete them, reset the globals and refresh the bar for the
 * next test. initTestCase must run first, so the app opens with test-mode paths and does not quit
 * as windows close.
 */
#include "app/App.h"
#include "common/Common.h"
#include "shell/MenuBar1.h"
#include "shell/WindowMenuItem.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStandardPaths>
#include <QtTest>

namespace {

// A top-level window with the shared bar, as every tool window has one.
class BarWindow : public QMainWindow
{
public:
    // Installing the shared bar in the constructor means a new window's menuBar() already lists
    // the shared menus before it is shown, which everyWindowShowsTheSameMenus relies on.
    explicit BarWindow(const QString &title)
    {
        setWindowTitle(title);
        resize(200, 120);
        MenuBar1::Get()->InstallOn(this);
    }
    // When true, closeEvent ignores the close and the window stays open;
    // removingUnknownWindowDoesNothing uses it to show that losing the entry does not depend on
    // the close succeeding.
    bool refuseClose = false;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (refuseClose)
            event->ignore();
        else
            event->accept();
    }
};

// Object names are collected in menu order, separators included, so a whole menu layout compares
// in one QCOMPARE.
QStringList ActionNames(const QMenu *menu)
{
    QStringList names;
    for (const QAction *a : menu->actions())
        names << a->objectName();
    return names;
}

// QVERIFY in a void helper returns only from the helper, so a failed wait marks the test failed
// but the caller carries on.
void Activate(QWidget *w)
{
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
}

} // namespace

class tst_MenuBar1 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void menusInOrder();
    void textsAndShortcuts_data();
    void textsAndShortcuts();
    void everyWindowShowsTheSameMenus();
    void commandGoesToActiveWindowFirst();
    void disabledShortcutDoesNotFire();
    void toolEntriesFollowWindowFlags_data();
    void toolEntriesFollowWindowFlags();
    void documentEntriesListedInOrder();
    void sameTitleShowsFirstAndRemovesByIdentity();
    void titleMatchIgnoresCaseAndFollowsRetitle();
    void removingUnknownWindowDoesNothing();
    void choosingEntryBringsWindowToFront();

private:
    // QPointer turns null once a window is deleted, so cleanup skips windows a test already
    // deleted itself, such as doc in choosingEntryBringsWindowToFront.
    QList<QPointer<QWidget>> mWindows;
    // Returns its argument unchanged after recording it, so a test can wrap each new in Track.
    template <typename W>
    W *Track(W *w)
    {
        mWindows << w;
        return w;
    }
};

void tst_MenuBar1::initTestCase()
{
    // Test mode points QStandardPaths at test locations, so settings the app reads or writes stay
    // away from the user's real ones.
    QStandardPaths::setTestModeEnabled(true);
    // Without this, closing the last test window would quit the application in the middle of the
    // run.
    QApplication::setQuitOnLastWindowClosed(false);
    App::Get()->Event_Open();
}

void tst_MenuBar1::cleanup()
{
    // std::as_const keeps the range-for from detaching the list.
    for (const QPointer<QWidget> &w : std::as_const(mWindows)) {
        if (w) {
            // A null pointer means the test already deleted the window, and deleting it again
            // would be a double delete.
            RemoveWindowMenuItem(w);
            delete w.data();
        }
    }
    mWindows.clear();
    // Flags a test set through Common::G() must not leak into the next test; Refresh then brings
    // every item's enabled state in line with the reset values.
    Common::ResetGlobals();
    MenuBar1::Get()->Refresh();
}

void tst_MenuBar1::menusInOrder()
{
    MenuBar1 *bar = MenuBar1::Get();
    // Exactly three menus, in the order File, Edit, Window.
    QCOMPARE(bar->Menus().size(), 3);
    QCOMPARE(bar->Menus()[0]->objectName(), QStringLiteral("FileMenu"));
    QCOMPARE(bar->Menus()[1]->objectName(), QStringLiteral("EditMenu"));
    QCOMPARE(bar->Menus()[2]->objectName(), QStringLiteral("WindowMenu"));
    // Names are compared as the bar assigns them, including the unnumbered last File separator and
    // the Edit separators named UntitledMenu1 and UntitledMenu0.
    QCOMPARE(ActionNames(bar->FileMenu()),
        QStringList({"FileNew", "FileOpen", "FileClose", "FileRevert", "UntitledSeparator0",
            "FileSave", "FileSaveAs", "UntitledSeparator1", "FileExportAsTest", "UntitledSeparator",
            "FileQuit"}));
    QCOMPARE(ActionNames(bar->EditMenu()),
        QStringList({"EditUndo", "UntitledMenu1", "EditCut", "EditCopy", "EditPaste",
            "EditPasteOver", "EditClear", "UntitledMenu0", "EditSelectAll"}));
    QCOMPARE(ActionNames(bar->WindowMenu()),
        QStringList({"WinToolItem", "WinSep0Item", "WinServoItem", "WinSep1Item", "WinPoseItem",
            "WinMotionItem", "WinSep2Item", "WinRoruCharItem", "WinStartUpItem", "WinRecWrdItem",
            "WinMemMapItem", "WinSepDO4Item"}));
    // The last fixed Window-menu item is a separator carrying "DO4FileMenu" as data; document
    // entries are listed right after it.
    QCOMPARE(bar->WinSepDO4Item()->data().toString(), QStringLiteral("DO4FileMenu"));
    QVERIFY(bar->WinSepDO4Item()->isSeparator());
}

void tst_MenuBar1::textsAndShortcuts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shortcut");
    QTest::newRow("new") << "FileNew"
                         << "New"
                         << "Ctrl+N";
    // Open's text has a blank before the ellipsis, unlike Save… and Save As…, and the comparison
    // is exact.
    QTest::newRow("open: blank and ellipsis")
        << "FileOpen" << QString::fromUtf8("Open …") << "Ctrl+O";
    QTest::newRow("close") << "FileClose"
                           << "Close"
                           << "Ctrl+W";
    // An empty shortcut column means the item must carry no shortcut at all.
    QTest::newRow("revert") << "FileRevert"
                            << "Revert"
                            << "";
    QTest::newRow("save") << "FileSave" << QString::fromUtf8("Save…") << "Ctrl+S";
    QTest::newRow("save as") << "FileSaveAs" << QString::fromUtf8("Save As…") << "";
    QTest::newRow("export") << "FileExportAsTest" << QString::fromUtf8("Export Test SD motion…")
                            << "";
    QTest::newRow("quit") << "FileQuit"
                          << "Quit"
                          << "Ctrl+Q";
    QTest::newRow("undo") << "EditUndo"
                          << "Undo"
                          << "Ctrl+Z";
    QTest::newRow("cut") << "EditCut"
                         << "Cut"
                         << "Ctrl+X";
    QTest::newRow("copy") << "EditCopy"
                          << "Copy"
                          << "Ctrl+C";
    QTest::newRow("paste") << "EditPaste"
                           << "Paste"
                           << "Ctrl+V";
    QTest::newRow("paste over") << "EditPasteOver"
                                << "Paste Over Selected Block"
                                << "Ctrl+Shift+V";
    QTest::newRow("clear") << "EditClear"
                           << "Clear"
                           << "";
    QTest::newRow("select all") << "EditSelectAll"
                                << "Select All"
                                << "Ctrl+A";
    QTest::newRow("tool") << "WinToolItem"
                          << "Tool"
                          << "";
    QTest::newRow("servo") << "WinServoItem"
                           << "Servo Tester"
                           << "";
    QTest::newRow("pose") << "WinPoseItem"
                          << "Pose"
                          << "";
    QTest::newRow("motion") << "WinMotionItem"
                            << "Motion"
                            << "";
    // Texts are compared exactly as the bar shows them.
    QTest::newRow("character, spelt as shown") << "WinRoruCharItem"
                                               << "Roru Charactor"
                                               << "";
    QTest::newRow("startup") << "WinStartUpItem"
                             << "Startup Setting"
                             << "";
    QTest::newRow("voice") << "WinRecWrdItem"
                           << "Recog. Word Player"
                           << "";
    QTest::newRow("memory map") << "WinMemMapItem"
                                << "Memory Map"
                                << "";
}

void tst_MenuBar1::textsAndShortcuts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, shortcut);
    // Item looks the action up by object name; a null result fails the row before any text is
    // read.
    QAction *item = MenuBar1::Get()->Item(name);
    QVERIFY(item);
    QCOMPARE(item->text(), text);
    // For a set shortcut, contains over shortcuts() lets the item carry extra key sequences
    // besides the listed one.
    if (shortcut.isEmpty())
        QVERIFY(item->shortcut().isEmpty());
    else
        QVERIFY(item->shortcuts().contains(QKeySequence(shortcut)));
}

void tst_MenuBar1::everyWindowShowsTheSameMenus()
{
    auto *a = Track(new BarWindow("A"));
    auto *b = Track(new BarWindow("B"));
    // The menus are compared as pointers, so equality means both windows hold the very same QMenu
    // objects, not copies.
    QList<QMenu *> inA, inB;
    for (QAction *menuAction : a->menuBar()->actions())
        inA << menuAction->menu();
    for (QAction *menuAction : b->menuBar()->actions())
        inB << menuAction->menu();
    QCOMPARE(inA, MenuBar1::Get()->Menus());
    QCOMPARE(inB, MenuBar1::Get()->Menus());

    // An entry added while A is in front shows in B's bar too: same QMenu.
    Activate(a);
    // A's title is appended as the last action of the Window menu (index 2), and B's bar shows it
    // because the menu is shared.
    AddWindowMenuItem(a);
    QCOMPARE(inB[2]->actions().last()->text(), QStringLiteral("A"));
}

void tst_MenuBar1::commandGoesToActiveWindowFirst()
{
    auto *a = Track(new BarWindow("A"));
    auto *b = Track(new BarWindow("B"));
    QStringList calls;
    MenuBar1 *bar = MenuBar1::Get();
    // Handlers are registered per window; a nullptr window registers the application-wide
    // fallback.
    bar->AddMenuHandler(a, "EditClear", [&] {
        calls << "A";
        return true;
    });
    bar->AddMenuHandler(b, "EditClear", [&] {
        calls << "B declines";
        return false;
    });
    bar->AddMenuHandler(nullptr, "EditClear", [&] {
        calls << "app";
        return true;
    });

    Activate(a);
    // With A active, A's handler returns true and consumes the command, so neither B's handler nor
    // the application's runs.
    bar->EditMenu()->findChild<QAction *>("EditClear")->trigger();
    Activate(b);
    // With B active, only B is asked (A is not), and its false lets the command fall through to
    // the application handler, giving the expected three calls.
    bar->Item("EditClear")->trigger();
    QCOMPARE(calls, QStringList({"A", "B declines", "app"}));
    // A nullptr handler clears the application-wide one, whose lambda captures the local calls by
    // reference and would dangle in later tests.
    bar->AddMenuHandler(nullptr, "EditClear", nullptr);
}

void tst_MenuBar1::disabledShortcutDoesNotFire()
{
    auto *w = Track(new BarWindow("W"));
    bool allowClose = false;
    int closes = 0;
    MenuBar1 *bar = MenuBar1::Get();
    bar->AddMenuHandler(w, "FileClose", [&] {
        ++closes;
        return true;
    });
    // The callback runs whenever the bar updates enabled states for w, tying FileClose to
    // allowClose.
    bar->SetEnableMenuItems(w, [&] { bar->FileClose()->setEnabled(allowClose); });
    Activate(w);

    // Enabling is current before any menu is opened, so the key obeys it.
    QTRY_VERIFY(!bar->FileClose()->isEnabled());
    // Ctrl+W is FileClose's shortcut; with the item disabled the key reaches no handler, so closes
    // stays 0.
    QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(closes, 0);

    allowClose = true;
    // Refresh reruns the active window's enabling callback, so allowClose = true takes effect at
    // once and needs no QTRY.
    bar->Refresh();
    QVERIFY(bar->FileClose()->isEnabled());
    QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(closes, 1);

    // Another window without a handler: the item is off while it is in front.
    auto *other = Track(new BarWindow("other"));
    // other registers neither a handler nor a callback for FileClose, and while it is active the
    // bar keeps the item disabled.
    Activate(other);
    QTRY_VERIFY(!bar->FileClose()->isEnabled());
}

void tst_MenuBar1::toolEntriesFollowWindowFlags_data()
{
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QStringList>("enabled");
    // An empty flag makes every comparison below false, so all flags are cleared and no tool entry
    // may be enabled.
    const QStringList none;
    QTest::newRow("none open") << "" << none;
    QTest::newRow("servo") << "ServoWinOpen" << QStringList {"WinServoItem"};
    // A single flag can enable two entries: PoseWinOpen turns on both Pose and Motion.
    QTest::newRow("pose enables motion too")
        << "PoseWinOpen" << QStringList {"WinPoseItem", "WinMotionItem"};
    QTest::newRow("character") << "RoruCharWinOpen" << QStringList {"WinRoruCharItem"};
    QTest::newRow("startup") << "StartupEditorOpen" << QStringList {"WinStartUpItem"};
    QTest::newRow("voice") << "RecWrdPlyWinOpen" << QStringList {"WinRecWrdItem"};
    QTest::newRow("memory map") << "MemMapWinOpen" << QStringList {"WinMemMapItem"};
}

void tst_MenuBar1::toolEntriesFollowWindowFlags()
{
    QFETCH(QString, flag);
    QFETCH(QStringList, enabled);
    // Every flag is set from the row, so at most one is true before Refresh recomputes the
    // entries.
    Common::Globals &g = Common::G();
    g.ServoWinOpen = flag == "ServoWinOpen";
    g.PoseWinOpen = flag == "PoseWinOpen";
    g.RoruCharWinOpen = flag == "RoruCharWinOpen";
    g.StartupEditorOpen = flag == "StartupEditorOpen";
    g.RecWrdPlyWinOpen = flag == "RecWrdPlyWinOpen";
    g.MemMapWinOpen = flag == "MemMapWinOpen";
    MenuBar1::Get()->Refresh();

    const QStringList tools = {"WinServoItem", "WinPoseItem", "WinMotionItem", "WinRoruCharItem",
        "WinStartUpItem", "WinRecWrdItem", "WinMemMapItem"};
    // QVERIFY2 names the failing item; an entry must be enabled exactly when the row lists it.
    for (const QString &name : tools)
        QVERIFY2(
            MenuBar1::Get()->Item(name)->isEnabled() == enabled.contains(name), qPrintable(name));
    // The Tool entry stays enabled whatever the flags.
    QVERIFY(MenuBar1::Get()->WinToolItem()->isEnabled());
}

void tst_MenuBar1::documentEntriesListedInOrder()
{
    // Titles stand for document paths, and each entry shows its window's title as text.
    auto *first = Track(new BarWindow("/walk.DO4"));
    auto *second = Track(new BarWindow("/dir/run & stop.DO4"));
    AddWindowMenuItem(first);
    AddWindowMenuItem(second);
    const QList<QAction *> actions = MenuBar1::Get()->WindowMenu()->actions();
    // 12 fixed items plus two entries: the DO4 separator sits at index 11, and entries follow in
    // the order they were added.
    QCOMPARE(actions.size(), 14);
    QCOMPARE(actions[11], MenuBar1::Get()->WinSepDO4Item());
    QCOMPARE(actions[12]->text(), QStringLiteral("/walk.DO4"));
    // "&" shows as itself, not as a keyboard mnemonic.
    QCOMPARE(actions[13]->text(), QStringLiteral("/dir/run && stop.DO4"));
    // WindowMenuEntries holds only the document entries, in the same order as the menu.
    QCOMPARE(WindowMenuEntries().size(), 2);
    QVERIFY(WindowMenuEntries()[1]->IsWindow(second));
}

void tst_MenuBar1::sameTitleShowsFirstAndRemovesByIdentity()
{
    auto *first = Track(new BarWindow("/walk.DO4"));
    auto *second = Track(new BarWindow("/walk.DO4"));
    AddWindowMenuItem(first);
    AddWindowMenuItem(second);
    // Both start hidden, so whichever window ShowOpenDO4Window shows can be told apart.
    first->hide();
    second->hide();

    // With two entries of one title, the first one added is shown and the call returns true.
    QVERIFY(ShowOpenDO4Window("/walk.DO4"));
    QVERIFY(first->isVisible());
    QVERIFY(!second->isVisible());

    second->show();
    // Removal goes by the window itself, not by its title: first is closed and loses its entry,
    // while second keeps its entry and stays visible.
    RemoveWindowMenuItem(first);
    QVERIFY(!first->isVisible());
    QVERIFY(second->isVisible());
    QCOMPARE(WindowMenuEntries().size(), 1);
    QVERIFY(WindowMenuEntries()[0]->IsWindow(second));
}

void tst_MenuBar1::titleMatchIgnoresCaseAndFollowsRetitle()
{
    auto *w = Track(new BarWindow("/Dir/Walk.DO4"));
    AddWindowMenuItem(w);
    // The match ignores case: "/dir/walk.do4" finds the window titled "/Dir/Walk.DO4".
    QVERIFY(ShowOpenDO4Window("/dir/walk.do4"));

    // After a retitle the new title is found and the old one is not, so matching reads the
    // window's current title.
    w->setWindowTitle("/dir/run.DO4");
    QVERIFY(ShowOpenDO4Window("/dir/run.DO4"));
    QVERIFY(!ShowOpenDO4Window("/Dir/Walk.DO4"));
    // The entry follows the title, so two entries never show one stale text.
    QCOMPARE(WindowMenuEntries()[0]->text(), QStringLiteral("/dir/run.DO4"));
}

void tst_MenuBar1::removingUnknownWindowDoesNothing()
{
    // With no entries the call finds nothing and returns false.
    QVERIFY(!ShowOpenDO4Window("/walk.DO4"));
    auto *listed = Track(new BarWindow("/walk.DO4"));
    auto *unlisted = Track(new BarWindow("/walk.DO4"));
    AddWindowMenuItem(listed);
    listed->show();
    unlisted->show();
    // unlisted has no entry, so removing it neither closes it nor touches listed's entry.
    RemoveWindowMenuItem(unlisted);
    QVERIFY(unlisted->isVisible());
    QCOMPARE(WindowMenuEntries().size(), 1);

    // A window that refuses to close still loses its entry first, so a second
    // call from its own close event finds nothing to do.
    listed->refuseClose = true;
    // The close is refused, yet the entry is gone; the second call must do nothing.
    RemoveWindowMenuItem(listed);
    QVERIFY(WindowMenuEntries().isEmpty());
    RemoveWindowMenuItem(listed);
}

void tst_MenuBar1::choosingEntryBringsWindowToFront()
{
    auto *doc = Track(new BarWindow("/walk.DO4"));
    auto *other = Track(new BarWindow("other"));
    AddWindowMenuItem(doc);
    Activate(doc);
    Activate(other);
    // Triggering an entry's action activates its window; QTRY waits because activation arrives
    // through the event loop.
    WindowMenuEntries()[0]->trigger();
    QTRY_COMPARE(QApplication::activeWindow(), doc);

    // A window deleted without its close event takes its entry along.
    delete doc;
    // No RemoveWindowMenuItem is called here; QTRY waits in case the entry goes only on a later
    // turn of the event loop.
    QTRY_VERIFY(WindowMenuEntries().isEmpty());
}

// QTEST_MAIN builds the QApplication these widget tests need and runs every private slot in
// declaration order.
QTEST_MAIN(tst_MenuBar1)
#include "tst_MenuBar1.moc"
