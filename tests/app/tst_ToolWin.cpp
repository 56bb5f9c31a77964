/*
 * Qt Test suite that drives the palette window through simulated clicks, drag-and-drop and menu
 * commands, and checks what the user would see. It covers the button layout, that each tool button
 * opens or brings forward a single window, the numbering of new documents, and which drops the
 * Open button takes. It also checks how Quit gathers an answer from every window holding unsaved
 * work before it closes any. initTestCase launches the App and palette once, and cleanupTestCase
 * releases them. After each test, cleanup closes every other window with Discard answers and
 * resets the untitled counter, so each test starts with only the palette. Tests give the answers
 * to expected message boxes to a QuestionAnswers in the order they should come, and read back
 * through Asked() what was asked.
 */
#include "Screenshot.h"
#include "app/App.h"
#include "app/DO4Documents.h"
#include "app/QuestionAnswers.h"
#include "app/TestFiles.h"
#include "app/ToolWin.h"
#include "app/ToolWindows.h"
#include "cardtools/FileDialogAnswer.h"
#include "cardtools/MemMapWin.h"
#include "cardtools/RoruCharWin.h"
#include "cardtools/StartupEditor.h"
#include "cardtools/StartupTemplate.h"
#include "common/CardText.h"
#include "common/Common.h"
#include "do4/editor/DO4Editor.h"
#include "do4/editor/PanelControls.h"
#include "do4/model/NewDocTemplate.h"
#include "motion/MotionTestKit.h"
#include "shell/MenuBar1.h"
#include "shell/Pictures.h"
#include "shell/UnsavedWork.h"
#include "shell/WindowFront.h"
#include "shell/WindowMenuItem.h"
#include "voice/RecWrdPlyWin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

// Titles of the Window menu entries, in the order WindowMenuEntries gives them; tests compare
// whole lists, so that order matters.
QStringList DocumentTitles()
{
    QStringList titles;
    for (WindowMenuItem *entry : WindowMenuEntries())
        titles << entry->text();
    return titles;
}

// Only entries whose window casts to DO4Editor are kept; qobject_cast yields null for other kinds,
// which are skipped. The list is empty when no program is open.
QList<DO4Editor *> Editors()
{
    QList<DO4Editor *> editors;
    for (WindowMenuItem *entry : WindowMenuEntries()) {
        if (auto *e = qobject_cast<DO4Editor *>(entry->Window()))
            editors << e;
    }
    return editors;
}

// Sends a drag of `mime` onto `target` and drops it there.
void DropOn(QWidget *target, QMimeData *mime)
{
    // The events only borrow the mime data; taking ownership here frees it on every return, the
    // early one included, so callers pass a new QMimeData and must not touch it afterwards.
    const std::unique_ptr<QMimeData> owned(mime);
    // The events are sent straight to the target, so the point is in the target's own coordinates.
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // As in a real drag, a drop follows only an accepted drag enter; a target that refuses the
    // enter never sees the drop.
    if (!enter.isAccepted())
        return;
    // QDropEvent takes its position as QPointF.
    QDropEvent drop(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// One local-file URL per path, in the given order; the caller owns the result, normally by handing
// it to DropOn.
QMimeData *Files(const QStringList &paths)
{
    auto *mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString &p : paths)
        urls << QUrl::fromLocalFile(p);
    mime->setUrls(urls);
    return mime;
}

// A window with unsaved work whose owner answers "Cancel" to closing.
class KeepsItsWork : public QWidget
{
protected:
    // Ignoring the close makes close() return false and the window stay shown, the same outcome as
    // a Cancel answer.
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

// A window of some future kind that holds work: it answers Quit through the
// interface alone, as it was told to, and counts what it was asked.
class FutureDocument : public QWidget, public UnsavedWork
{
public:
    // `agrees` fixes the answer MayClose gives on every call.
    explicit FutureDocument(bool agrees)
        : mAgrees(agrees)
    {
        setObjectName(QStringLiteral("FutureDocument"));
    }
    // Counts each question and remembers the answer, so that the closeEvent that follows an
    // agreement closes without asking again.
    bool MayClose() override
    {
        ++asked;
        mAgreed = mAgrees;
        return mAgreed;
    }
    // Counts each withdrawal and clears the agreement, so the next close asks afresh.
    void CancelClose() override
    {
        ++takenBack;
        mAgreed = false;
    }
    int asked = 0;
    int takenBack = 0;

protected:
    // A window that already agreed through MayClose closes at once; otherwise it asks now, as a
    // close outside Quit would.
    void closeEvent(QCloseEvent *event) override
    {
        if (mAgreed || MayClose())
            event->accept();
        else
            event->ignore();
    }

private:
    bool mAgrees;
    bool mAgreed = false;
};

// The tool windows that hold no work a close would drop: Quit closes them
// without a question. A tool missing here must answer Quit as UnsavedWork.
bool HoldsNoWork(Tool tool)
{
    // No default label: compilers that check switch coverage flag any Tool value left out of this
    // list.
    switch (tool) {
    case Tool::Servo:
    case Tool::Pose:
    case Tool::RecWrdPly:
    case Tool::MemMap:
    case Tool::DebugFind:
        return true;
    case Tool::Motion:
    case Tool::RoruChar:
    case Tool::StartupEditor:
        return false;
    }
    // Reached only for a value that matches none of the listed enumerators.
    return false;
}

// The same, by class, for the windows the tools open beside their own (the
// motion window beside the pose window).
const QStringList kWindowsWithoutWork {
    "ServoWin", "PoseWin", "RecWrdPlyWin", "MemMapWin", "DebugFindWin"};

// The row of the block of that name.
int RowOf(DO4Editor *editor, const QString &name)
{
    // Linear search by block name; if none matches, the result is rowCount(), one past the last
    // row.
    int row = 0;
    while (row < editor->lbModel()->rowCount() && editor->lbModel()->BlockAt(row)->mNameUTF != name)
        ++row;
    return row;
}

// The text of the POSE 0 block's move time, in 20 ms units, as the file holds it.
QByteArray PoseMoveTime(int units)
{
    // Four lower-case hex digits, zero-padded: 15 gives "0x000f", 25 gives "0x0019". At 20 ms a
    // unit, 15 is 300 ms and 25 is 500 ms.
    return QStringLiteral("adr=\"0x0b00\">0x%1</mem_w>")
        .arg(units, 4, 16, QLatin1Char('0'))
        .toLatin1();
}

} // namespace

// QTest runs the private slots in declaration order, feeding each test its _data rows and calling
// cleanup after each test, or after each row of a data-driven test.
class tst_ToolWin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void buttons_data();
    void buttons();
    void paletteScreenshot();
    void toolButtonsOpenOneWindowEach_data();
    void toolButtonsOpenOneWindowEach();
    void newDocumentsAreNumbered();
    void dropOnOpenButton_data();
    void dropOnOpenButton();
    void dropOfOpenDocumentBringsItForward();
    void dropElsewhereDoesNothing();
    void openButtonCancelledChangesNothing();
    void quitButtonQuits();
    void quitStopsWhenAWindowKeepsItsWork();
    void quitAsksEveryQuestionBeforeClosingAnyWindow_data();
    void quitAsksEveryQuestionBeforeClosingAnyWindow();
    void everyWindowWithWorkAnswersQuit();
    void quitAsksAnyWindowThatHoldsWork_data();
    void quitAsksAnyWindowThatHoldsWork();
    void cancelledQuitKeepsUnappliedPageEdits_data();
    void cancelledQuitKeepsUnappliedPageEdits();
    void newProgramQuestionNamesItsWindow();
    void minimisedPaletteComesBackThroughWindowMenu();
    void cleanupTestCase();

private:
    // One temporary folder for the whole run, so files from earlier tests stay in it; tests keep
    // apart by using their own subfolders.
    QTemporaryDir mDir;
    // Writes `bytes` to `relative` under mDir and returns the path; the default content is a
    // single line.
    QString MakeFile(const QString &relative, const QByteArray &bytes = "<medit>\r\n");
    // Windows opened from the palette on a file of their kind, each with a
    // change the user has not saved.
    QWidget *ChangedProgram(const QString &file);
    QWidget *ChangedScript(const QString &file);
    QWidget *ChangedStartupSettings(const QString &file);
    QWidget *ChangedCharacter(const QString &file);
    // A program whose POSE 0 page shows a move time typed but not applied.
    DO4Editor *UnappliedMoveTime(const QString &file, const QString &typed);
};

// Test mode points QStandardPaths at test locations. Quit-on-last-window is off, because tests
// close windows and hide the palette and the run must go on.
void tst_ToolWin::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication::setQuitOnLastWindowClosed(false);
    QVERIFY(mDir.isValid());
    App::Get()->Launch({});
    QVERIFY(QTest::qWaitForWindowExposed(ToolWin::Get()));
}

void tst_ToolWin::cleanup()
{
    // Work a failed test left in a window is dropped, so that no question
    // waits unanswered in the tests after it.
    QuestionAnswers discard(QList<QMessageBox::StandardButton>(16, QMessageBox::Discard));
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // The palette stays, and menus are skipped because open popups are top-level widgets too.
        if (w->isVisible() && w != ToolWin::Get() && !w->inherits("QMenu"))
            w->close();
    }
    // Quit tests hide the palette; later tests click its buttons.
    ToolWin::Get()->show();
    // Editors still listed in the Window menu are closed whether or not they are visible.
    for (DO4Editor *e : Editors())
        e->close();
    // Closing may finish later in the event loop, so this polls until the Window menu is empty.
    QTRY_VERIFY(WindowMenuEntries().isEmpty());
    // Numbering starts again at 001 in each test; newDocumentsAreNumbered and
    // newProgramQuestionNamesItsWindow rely on it.
    Common::G().UntitledCount = 0;
}

QString tst_ToolWin::MakeFile(const QString &relative, const QByteArray &bytes)
{
    return WriteTestFile(mDir, relative, bytes);
}

void tst_ToolWin::buttons_data()
{
    // `top` is the button's y in the central widget; `shown` is false only for the search button.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("top");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("shown");
    // "&&" in a caption is how a button shows a single "&", as in the pose row.
    QTest::newRow("servo") << "BevelButton1" << 5 << "Servo Tester" << true;
    QTest::newRow("pose and motion") << "BevelButton2" << 32 << "Pose && Motion" << true;
    QTest::newRow("new") << "BevelButton10" << 74 << "New DO4 File" << true;
    QTest::newRow("open") << "BevelButton5" << 99 << "Open DO4 File" << true;
    QTest::newRow("search, hidden") << "BevelButton9" << 135 << QString::fromUtf8("検索") << false;
    QTest::newRow("character") << "BevelButton6" << 176 << "Roru Charactor" << true;
    QTest::newRow("startup") << "BevelButton4" << 201 << "Startup Setting" << true;
    QTest::newRow("voice") << "BevelButton8" << 239 << "Voice Player" << true;
    QTest::newRow("memory map") << "BevelButton7" << 264 << "Memory Map" << true;
    QTest::newRow("quit") << "BevelButton3" << 303 << "Quit" << true;
}

void tst_ToolWin::buttons()
{
    QFETCH(QString, name);
    QFETCH(int, top);
    QFETCH(QString, caption);
    QFETCH(bool, shown);
    ToolWin *palette = ToolWin::Get();
    // The palette's content area has a fixed 160 by 332 size.
    QCOMPARE(palette->centralWidget()->size(), QSize(160, 332));
    auto *button = palette->findChild<QPushButton *>(name);
    QVERIFY(button);
    // Every button sits at x 5 and is 150 wide and 22 high.
    QCOMPARE(button->geometry(), QRect(5, top, 150, 22));
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->isVisible(), shown);
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    // The caption fits the button: nothing is cut off.
    QVERIFY2(button->fontMetrics().horizontalAdvance(button->text().replace("&&", "&")) < 140,
        qPrintable(name));
}

void tst_ToolWin::paletteScreenshot()
{
    // The palette has no close button, so only Quit hides it. It can be minimised, which
    // minimisedPaletteComesBackThroughWindowMenu uses, but not maximised.
    ToolWin *palette = ToolWin::Get();
    QVERIFY(palette->menuBar()->isVisible());
    QVERIFY(!palette->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(palette->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!palette->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(SaveScreenshot(palette, QStringLiteral("ToolWin.png")));
}

void tst_ToolWin::toolButtonsOpenOneWindowEach_data()
{
    // `tool` says whether the button's window exists (ToolWindows::Available); `windowClass` is
    // the class name looked for among the top-level windows.
    QTest::addColumn<QString>("button");
    QTest::addColumn<Tool>("tool");
    QTest::addColumn<QString>("windowClass");
    QTest::newRow("servo tester") << "BevelButton1" << Tool::Servo << "ServoWin";
    QTest::newRow("pose, in front of motion") << "BevelButton2" << Tool::Pose << "PoseWin";
    QTest::newRow("startup") << "BevelButton4" << Tool::StartupEditor << "StartupEditor";
    QTest::newRow("character") << "BevelButton6" << Tool::RoruChar << "RoruCharWin";
    QTest::newRow("memory map") << "BevelButton7" << Tool::MemMap << "MemMapWin";
    QTest::newRow("voice player") << "BevelButton8" << Tool::RecWrdPly << "RecWrdPlyWin";
}

void tst_ToolWin::toolButtonsOpenOneWindowEach()
{
    QFETCH(QString, button);
    QFETCH(Tool, tool);
    QFETCH(QString, windowClass);
    // Rescans the visible top-level windows on each call, so every count reflects that moment.
    auto shown = [&] {
        QList<QWidget *> windows;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->inherits(qPrintable(windowClass)))
                windows << w;
        }
        return windows;
    };
    auto *b = ToolWin::Get()->findChild<QPushButton *>(button);
    // A tool whose window the program does not have yet: present, disabled, inert.
    QCOMPARE(b->isEnabled(), ToolWindows::Available(tool));
    QTest::mouseClick(b, Qt::LeftButton);
    // An unavailable tool's click opens nothing, and the test ends there.
    if (!ToolWindows::Available(tool)) {
        QVERIFY(shown().isEmpty());
        return;
    }
    // The Pose & Motion button also opens the motion window, but only one window of the expected
    // class may show, and it must become active.
    QCOMPARE(shown().size(), 1);
    QWidget *window = shown().first();
    QTRY_COMPARE(QApplication::activeWindow(), window);

    // Again, with the palette in front: the same window comes forward.
    WindowFront::Show(ToolWin::Get());
    QTRY_COMPARE(QApplication::activeWindow(), ToolWin::Get());
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(shown(), QList<QWidget *>({window}));
    QTRY_COMPARE(QApplication::activeWindow(), window);
    // Closed here so the next row's first click opens it afresh.
    window->close();
}

void tst_ToolWin::newDocumentsAreNumbered()
{
    ToolWin *palette = ToolWin::Get();
    // Two clicks give 001 and 002, because cleanup reset the counter to zero.
    QTest::mouseClick(palette->BevelButton10(), Qt::LeftButton);
    QTest::mouseClick(palette->BevelButton10(), Qt::LeftButton);
    QCOMPARE(DocumentTitles(), QStringList({"Untitled 001.DO4", "Untitled 002.DO4"}));
    QVERIFY(Editors()[0]->isVisible());
    // A new document has no file until it is saved.
    QVERIFY(Editors()[0]->File().isEmpty());
    // Its text is the new-document template, 1451 bytes long.
    QCOMPARE(Editors()[0]->Doc().mDataSJIS.size(), 1451);

    // Numbers are not reused after a close.
    Editors()[0]->close();
    QTRY_COMPARE(DocumentTitles(), QStringList({"Untitled 002.DO4"}));
    QTest::mouseClick(palette->BevelButton10(), Qt::LeftButton);
    // The counter only grows: the next document is 003 even though 001 is gone.
    QCOMPARE(DocumentTitles(), QStringList({"Untitled 002.DO4", "Untitled 003.DO4"}));

    // At 999 the next number is 1000, so the padding gives at least three digits and longer
    // numbers are not cut.
    Common::G().UntitledCount = 999;
    QTest::mouseClick(palette->BevelButton10(), Qt::LeftButton);
    QCOMPARE(DocumentTitles().last(), QStringLiteral("Untitled 1000.DO4"));
}

void tst_ToolWin::dropOnOpenButton_data()
{
    // Paths are relative to mDir; a trailing "/" marks a folder to create. `opened` lists the file
    // names of the editors expected afterwards.
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<QStringList>("opened");
    // The extension check ignores case, and a name that is only ".DO4" still counts. A folder
    // named like a program and a file ending in another extension are refused.
    QTest::newRow("lower-case extension") << QStringList {"a/walk.do4"} << QStringList {"walk.do4"};
    QTest::newRow("upper-case extension") << QStringList {"a/walk.DO4"} << QStringList {"walk.DO4"};
    QTest::newRow("name is only the extension") << QStringList {"a/.DO4"} << QStringList {".DO4"};
    QTest::newRow("folder with the extension") << QStringList {"dir.DO4/"} << QStringList {};
    QTest::newRow("other extension") << QStringList {"a/walk.DO4.txt"} << QStringList {};
    // Only the first dropped item counts: later programs are ignored, and if the first item is not
    // a program nothing opens at all.
    QTest::newRow("three files: only the first")
        << QStringList {"a/one.DO4", "a/two.DO4", "a/three.DO4"} << QStringList {"one.DO4"};
    QTest::newRow("first not a program, second is")
        << QStringList {"a/notes.txt", "a/two.DO4"} << QStringList {};
}

void tst_ToolWin::dropOnOpenButton()
{
    QFETCH(QStringList, dropped);
    QFETCH(QStringList, opened);
    QStringList paths;
    for (const QString &relative : dropped) {
        if (relative.endsWith('/')) {
            // chopped(1) drops the trailing slash before the folder is created.
            const QString folder = mDir.filePath(relative.chopped(1));
            QDir().mkpath(folder);
            paths << folder;
        } else {
            // Program files get MakeFile's default one-line content.
            paths << MakeFile(relative);
        }
    }
    DropOn(ToolWin::Get()->BevelButton5(), Files(paths));
    QStringList names;
    // Editors are compared by file name in Window menu order, so an empty `opened` demands that no
    // editor opened.
    for (DO4Editor *e : Editors())
        names << QFileInfo(e->File()).fileName();
    QCOMPARE(names, opened);
}

void tst_ToolWin::dropOfOpenDocumentBringsItForward()
{
    // The same path is dropped twice. The second drop must not open a second editor but bring the
    // first forward, so the palette is made active before it to see the change.
    const QString path = MakeFile("b/walk.DO4");
    DropOn(ToolWin::Get()->BevelButton5(), Files({path}));
    QCOMPARE(Editors().size(), 1);
    DO4Editor *first = Editors()[0];
    ToolWin::Get()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(ToolWin::Get()));
    DropOn(ToolWin::Get()->BevelButton5(), Files({path}));
    QCOMPARE(Editors().size(), 1);
    QTRY_COMPARE(QApplication::activeWindow(), first);
}

void tst_ToolWin::dropElsewhereDoesNothing()
{
    const QString path = MakeFile("c/walk.DO4");
    // The same file dropped on the New button or on the bare palette is ignored, and so is a
    // text-only drag on the Open button.
    DropOn(ToolWin::Get()->BevelButton10(), Files({path}));
    DropOn(ToolWin::Get()->centralWidget(), Files({path}));
    auto *text = new QMimeData;
    text->setText(path);
    DropOn(ToolWin::Get()->BevelButton5(), text);
    QVERIFY(Editors().isEmpty());
}

void tst_ToolWin::openButtonCancelledChangesNothing()
{
    // A known folder value shows whether a cancelled dialog left it alone.
    Common::G().HartFolder = QStringLiteral("/some/card");
    bool dialogSeen = false;
    // The click does not return until the dialog closes, so this timer fires from the event loop
    // the dialog runs. It waits for the modal dialog and closes it as a Cancel would; dialogSeen
    // shows that a dialog did open.
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        dialogSeen = true;
        QApplication::activeModalWidget()->close();
    });
    QTest::mouseClick(ToolWin::Get()->BevelButton5(), Qt::LeftButton);
    QVERIFY(dialogSeen);
    QVERIFY(Editors().isEmpty());
    QCOMPARE(Common::G().HartFolder, QStringLiteral("/some/card"));
}

void tst_ToolWin::quitButtonQuits()
{
    // An unchanged new document closes at Quit without a question. The quit signal comes once, the
    // palette hides, and the QPointer turns null once the editor is deleted.
    QSignalSpy quit(App::Get(), &App::QuitRequested);
    QTest::mouseClick(ToolWin::Get()->BevelButton10(), Qt::LeftButton);
    QPointer<DO4Editor> doc = Editors()[0];
    QTest::mouseClick(ToolWin::Get()->BevelButton3(), Qt::LeftButton);
    QCOMPARE(quit.count(), 1);
    QVERIFY(!ToolWin::Get()->isVisible());
    QTRY_VERIFY(!doc);
    // The palette is shown again for the tests that follow.
    ToolWin::Get()->show();
}

void tst_ToolWin::quitStopsWhenAWindowKeepsItsWork()
{
    QSignalSpy quit(App::Get(), &App::QuitRequested);
    // A window that refuses to close stops the whole Quit: no quit signal, and the palette and the
    // window stay shown. The window lives on the stack until the test ends.
    KeepsItsWork keeper;
    keeper.show();
    MenuBar1::Get()->Item("FileQuit")->trigger();
    QCOMPARE(quit.count(), 0);
    QVERIFY(ToolWin::Get()->isVisible());
    QVERIFY(keeper.isVisible());
}

QWidget *tst_ToolWin::ChangedProgram(const QString &file)
{
    // The program is opened by a drop, as a user would open it. Renaming its POSE 0 block then
    // gives it a change that is not saved.
    DropOn(ToolWin::Get()->BevelButton5(), Files({file}));
    DO4Editor *editor = OpenDO4Window(file);
    // Same search as RowOf.
    int pose = 0;
    while (pose < editor->lbModel()->rowCount()
        && editor->lbModel()->BlockAt(pose)->mNameUTF != "POSE 0")
        ++pose;
    PanelControls::Rename(editor, pose, QStringLiteral("Unsaved"));
    return editor;
}

QWidget *tst_ToolWin::ChangedScript(const QString &file)
{
    // The Pose & Motion button opens the motion window beside the pose window. Typing a script
    // into the opened file leaves it changed and unsaved.
    QTest::mouseClick(ToolWin::Get()->BevelButton2(), Qt::LeftButton);
    MotionWin *motion = MotionWin::IfOpen();
    motion->OpenData(file);
    MotionTestKit::TypeScript(motion, QStringLiteral("TorqueOFF()"));
    return motion;
}

QWidget *tst_ToolWin::ChangedStartupSettings(const QString &file)
{
    QTest::mouseClick(ToolWin::Get()->BevelButton4(), Qt::LeftButton);
    StartupEditor *startup = StartupEditor::IfOpen();
    // The answer to the file dialog is kept in a local so that it lasts while the Open button's
    // dialog runs.
    const auto seen = AnswerFileDialog(file);
    QTest::mouseClick(startup->findChild<QPushButton *>("OpenPB"), Qt::LeftButton);
    auto *name = startup->findChild<QLineEdit *>("RbNameEf");
    // Selecting all first makes the typed name replace the one loaded, rather than add to it.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Roru"));
    return startup;
}

QWidget *tst_ToolWin::ChangedCharacter(const QString &file)
{
    QTest::mouseClick(ToolWin::Get()->BevelButton6(), Qt::LeftButton);
    RoruCharWin *character = RoruCharWin::IfOpen();
    const auto seen = AnswerFileDialog(file);
    // PushButton3 opens the file through the answered dialog, and choosing another character radio
    // button changes it.
    QTest::mouseClick(character->findChild<QPushButton *>("PushButton3"), Qt::LeftButton);
    QTest::mouseClick(character->findChild<QRadioButton *>("CharRb(1)"), Qt::LeftButton);
    return character;
}

// Quit asks every window with unsaved work before it closes any: a Cancel at
// any question leaves every window open with its work, and each asks again
// at its own close; answered all through, every window closes and the run ends.
void tst_ToolWin::quitAsksEveryQuestionBeforeClosingAnyWindow_data()
{
    // The `answers` list also sets how many questions must come: asking stops at the first Cancel.
    QTest::addColumn<QStringList>("changed"); // windows opened with unsaved work
    QTest::addColumn<QList<int>>("answers"); // in the order the questions come
    QTest::addColumn<bool>("quits");
    // In the four-window rows, windows open in this order; the order of their questions is left
    // free.
    const QStringList all {"program", "script", "startup", "character"};
    const int save = QMessageBox::Save;
    const int discard = QMessageBox::Discard;
    const int cancel = QMessageBox::Cancel;
    QTest::newRow("start-up settings: Save") << QStringList {"startup"} << QList {save} << true;
    QTest::newRow("start-up settings: Discard")
        << QStringList {"startup"} << QList {discard} << true;
    QTest::newRow("start-up settings: Cancel")
        << QStringList {"startup"} << QList {cancel} << false;
    QTest::newRow("character: Save") << QStringList {"character"} << QList {save} << true;
    QTest::newRow("character: Discard") << QStringList {"character"} << QList {discard} << true;
    QTest::newRow("character: Cancel") << QStringList {"character"} << QList {cancel} << false;
    QTest::newRow("four documents: Cancel at the last question")
        << all << QList {discard, discard, discard, cancel} << false;
    QTest::newRow("four documents: Cancel at the first question") << all << QList {cancel} << false;
    QTest::newRow("four documents: Discard at every question")
        << all << QList {discard, discard, discard, discard} << true;
    QTest::newRow("four documents: Save at every question")
        << all << QList {save, save, save, save} << true;
}

void tst_ToolWin::quitAsksEveryQuestionBeforeClosingAnyWindow()
{
    QFETCH(QStringList, changed);
    QFETCH(QList<int>, answers);
    QFETCH(bool, quits);
    QTemporaryDir dir;
    // Each row gets its own folder with fresh files: the start-up template encoded as the card
    // stores it, a short character file, a new program and a one-line script.
    const QByteArray settings = CardText::Encode(StartupTemplate()).bytes;
    const QByteArray character = QByteArray::fromHex("0101000000000000");
    const QMap<QString, QString> files {
        {"program", WriteTestFile(dir, "MOTION/walk.DO4", NewDocumentText())},
        {"script", WriteTestFile(dir, "script.txt", "TorqueON()")},
        {"startup", WriteTestFile(dir, "STARTUP.XML", settings)},
        {"character", WriteTestFile(dir, "CHAR.LOG", character)},
    };
    QList<QPointer<QWidget>> windows;
    // Only the kinds named in the row are opened and changed.
    for (const QString &kind : changed) {
        const QString &file = files[kind];
        if (kind == QLatin1String("program"))
            windows << ChangedProgram(file);
        else if (kind == QLatin1String("script"))
            windows << ChangedScript(file);
        else if (kind == QLatin1String("startup"))
            windows << ChangedStartupSettings(file);
        else
            windows << ChangedCharacter(file);
    }
    // Windows with nothing to ask about stand by.
    QTest::mouseClick(ToolWin::Get()->BevelButton7(), Qt::LeftButton);
    QTest::mouseClick(ToolWin::Get()->BevelButton8(), Qt::LeftButton);
    const QList<QPointer<QWidget>> bystanders {MemMapWin::IfOpen(), RecWrdPlyWin::IfOpen()};

    QSignalSpy quit(App::Get(), &App::QuitRequested);
    QList<QMessageBox::StandardButton> buttons;
    for (int answer : answers)
        buttons << QMessageBox::StandardButton(answer);
    {
        QuestionAnswers questions(buttons);
        QTest::mouseClick(ToolWin::Get()->BevelButton3(), Qt::LeftButton);
        QCOMPARE(questions.Asked().size(), answers.size());
        QStringList asked;
        for (const AskedQuestion &question : questions.Asked())
            asked << question.window;
        QStringList windowNames;
        for (const QPointer<QWidget> &w : std::as_const(windows))
            windowNames << w->objectName();
        // Each question names the file whose work it is about.
        const auto path
            = [&files](const char *kind) { return QDir::toNativeSeparators(files[kind]); };
        // Expected question text, keyed by the `window` value a question records; the character
        // window words its question differently from the other three.
        const QMap<QString, QString> questionOf {
            {"DO4Editor",
                QString("Save the changes to \"%1\" before closing?").arg(path("program"))},
            {"MotionWin",
                QString("Save the changes to \"%1\" before closing?").arg(path("script"))},
            {"StartupEditor",
                QString("Save the changes to \"%1\" before closing?").arg(path("startup"))},
            {"RoruCharWin",
                QString("Save the changed character to \"%1\" before closing?")
                    .arg(path("character"))},
        };
        for (const AskedQuestion &question : questions.Asked())
            QCOMPARE(question.text, questionOf.value(question.window));
        // Each window asks once, whatever the order.
        if (answers.size() == windows.size()) {
            asked.sort();
            windowNames.sort();
            QCOMPARE(asked, windowNames);
        }
    }
    QCOMPARE(quit.count(), quits ? 1 : 0);
    QCOMPARE(ToolWin::Get()->isVisible(), !quits);

    // A file changes only if it was saved. In Cancel rows the last answer is Cancel, so every file
    // must keep its first bytes, even where an earlier question was answered Discard.
    const bool saved = answers.constLast() == QMessageBox::Save;
    QCOMPARE(MotionTestKit::Contents(files["program"]).contains("name=\"Unsaved\""),
        saved && changed.contains("program"));
    QCOMPARE(MotionTestKit::Contents(files["script"]),
        QByteArray(saved && changed.contains("script") ? "TorqueOFF()" : "TorqueON()"));
    QByteArray settingsAfter = settings;
    if (saved && changed.contains("startup"))
        settingsAfter.replace("0x64,0x65,0x64,0x61,0x64,0x34", "0x52,0x6F,0x72,0x75");
    QCOMPARE(MotionTestKit::Contents(files["startup"]), settingsAfter);
    QCOMPARE(MotionTestKit::Contents(files["character"]),
        saved && changed.contains("character") ? QByteArray::fromHex("0100000000000000")
                                               : character);

    // After a quit every window is hidden or gone, and the palette is shown again for the next
    // tests.
    if (quits) {
        for (const QPointer<QWidget> &w : windows + bystanders)
            QVERIFY(!w || !w->isVisible());
        ToolWin::Get()->show();
        return;
    }
    for (const QPointer<QWidget> &w : windows + bystanders)
        QVERIFY2(w && w->isVisible(), w ? qPrintable(w->objectName()) : "deleted");
    // The work is still there, and each window asks again when it closes.
    for (const QPointer<QWidget> &w : std::as_const(windows)) {
        QuestionAnswers again({QMessageBox::Discard});
        QVERIFY(w->close());
        QVERIFY2(again.Asked().size() == 1, qPrintable(w->objectName()));
    }
}

// Every window the palette, the Window menu or a document can open either
// holds no work or answers Quit through UnsavedWork: a new kind of window
// with a document is asked at Quit, or this names it.
void tst_ToolWin::everyWindowWithWorkAnswersQuit()
{
    // Each tool window must agree with HoldsNoWork: no UnsavedWork exactly when it is listed as
    // holding none. Each is then shown so that the windows they open beside are also scanned
    // below.
    for (const Tool tool : ToolWindows::kAll) {
        QWidget *window = ToolWindows::Get(tool);
        QVERIFY(window);
        QVERIFY2(HoldsNoWork(tool) == !UnsavedWork::Of(window), window->metaObject()->className());
        window->show();
    }
    // A new program window must itself answer as UnsavedWork.
    QVERIFY(UnsavedWork::Of(NewDO4File()));
    // Any other visible window, palette and menus aside, must answer as UnsavedWork or be listed
    // in kWindowsWithoutWork by class name.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w == ToolWin::Get() || w->inherits("QMenu"))
            continue;
        const QString kind = w->metaObject()->className();
        QVERIFY2(UnsavedWork::Of(w) || kWindowsWithoutWork.contains(kind), qPrintable(kind));
    }
}

// A window of a kind Quit was never told of is asked like the rest, and
// takes its agreement back when another window cancels.
void tst_ToolWin::quitAsksAnyWindowThatHoldsWork_data()
{
    QTest::addColumn<bool>("agrees");
    // With a changed character window, whose question is answered Cancel.
    QTest::addColumn<bool>("withCharacter");
    QTest::addColumn<bool>("quits");
    QTest::newRow("it agrees: it closes with the rest") << true << false << true;
    QTest::newRow("it refuses: nothing closes") << false << false << false;
    QTest::newRow("another window cancels: it stays") << true << true << false;
}

void tst_ToolWin::quitAsksAnyWindowThatHoldsWork()
{
    QFETCH(bool, agrees);
    QFETCH(bool, withCharacter);
    QFETCH(bool, quits);
    QTemporaryDir dir;
    // The QuestionAnswers below hold one Cancel. It answers the character window's question, while
    // FutureDocument answers only through MayClose and raises no message box.
    QPointer<QWidget> character;
    if (withCharacter)
        character = ChangedCharacter(
            WriteTestFile(dir, "CHAR.LOG", QByteArray::fromHex("0101000000000000")));
    auto *future = new FutureDocument(agrees);
    // Deleted on close, so after a successful Quit the QPointer turns null.
    future->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<FutureDocument> watched(future);
    future->show();
    QSignalSpy quit(App::Get(), &App::QuitRequested);
    {
        QuestionAnswers questions({QMessageBox::Cancel});
        MenuBar1::Get()->Item("FileQuit")->trigger();
    }
    QCOMPARE(quit.count(), quits ? 1 : 0);
    if (quits) {
        QTRY_VERIFY(!watched);
        ToolWin::Get()->show();
        return;
    }
    // When Quit stops, the window stays shown. It was asked at most once, since Quit may stop at
    // the character window first.
    QVERIFY(watched && watched->isVisible());
    // Asked at most once (not when the character window cancelled first),
    // and its agreement taken back.
    QVERIFY(watched->asked <= 1);
    // Its agreement is withdrawn once in both rows that do not quit, including the row where it
    // refused.
    QCOMPARE(watched->takenBack, 1);
    QVERIFY(!character || character->isVisible());
    QCOMPARE(ToolWin::Get()->isVisible(), true);
    watched->CancelClose();
    // A plain delete sends no close event, so MayClose is not called again and cleanup does not
    // meet this window.
    delete watched.data();
}

DO4Editor *tst_ToolWin::UnappliedMoveTime(const QString &file, const QString &typed)
{
    DropOn(ToolWin::Get()->BevelButton5(), Files({file}));
    DO4Editor *editor = OpenDO4Window(file);
    PanelControls::ClickRow(editor, RowOf(editor, QStringLiteral("POSE 0")));
    if (editor->PoseSpeedEF()->text() != QStringLiteral("300"))
        return nullptr;
    PanelControls::Type(editor->PoseSpeedEF(), typed);
    if (!QTest::qWaitFor([editor] { return editor->ApplyPB()->isEnabled(); }, 20000))
        return nullptr;
    return editor;
}

// A page's unapplied edits are asked about at Quit, but the answer waits for
// the quit to go ahead: cancelled at a later question, every page still shows
// its edits, to be applied, and no program has changed.
void tst_ToolWin::cancelledQuitKeepsUnappliedPageEdits_data()
{
    // The first question is always the page's pending-edits message; the rest follow the program
    // and window questions.
    QTest::addColumn<QList<int>>("answers"); // in the order the questions come
    const int apply = QMessageBox::Apply;
    const int discard = QMessageBox::Discard;
    const int cancel = QMessageBox::Cancel;
    QTest::newRow("page discarded, Cancel at the next window") << QList {discard, cancel};
    QTest::newRow("page applied, program discarded, Cancel at the next window")
        << QList {apply, discard, cancel};
    QTest::newRow("page applied, Cancel at its program's question") << QList {apply, cancel};
}

void tst_ToolWin::cancelledQuitKeepsUnappliedPageEdits()
{
    QFETCH(QList<int>, answers);
    QTemporaryDir dir;
    QByteArray program = NewDocumentText();
    // The template's POSE 0 move time goes from 10 to 15 units. The check after it makes sure the
    // replacement found its text.
    program.replace(PoseMoveTime(10), PoseMoveTime(15)); // 300 ms
    QVERIFY(program.contains(PoseMoveTime(15)));
    // Two copies of the same program in different folders, so both editors open with the same name
    // and each gets the same unapplied edit of 500.
    const QString first = WriteTestFile(dir, "a/walk.DO4", program);
    const QString second = WriteTestFile(dir, "b/walk.DO4", program);
    const QList<QPointer<DO4Editor>> editors {
        UnappliedMoveTime(first, "500"), UnappliedMoveTime(second, "500")};
    for (const QPointer<DO4Editor> &editor : editors)
        QVERIFY(editor);

    QSignalSpy quit(App::Get(), &App::QuitRequested);
    {
        QList<QMessageBox::StandardButton> buttons;
        for (int answer : answers)
            buttons << QMessageBox::StandardButton(answer);
        QuestionAnswers questions(buttons);
        MenuBar1::Get()->Item("FileQuit")->trigger();
        QCOMPARE(questions.Asked().size(), answers.size());
        // The first question asked is the page's message, before any question about the program.
        QCOMPARE(questions.Asked().first().name, QStringLiteral("PanelPendingMessage"));
    }
    QCOMPARE(quit.count(), 0);
    // After the cancel, each page still shows 500 with Apply enabled. The program is not marked
    // changed, even in rows where the page was applied during the cancelled Quit, and both files
    // are untouched.
    for (const QPointer<DO4Editor> &editor : editors) {
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(editor->PoseSpeedEF()->text(), QStringLiteral("500"));
        editor->CompBlockPanel();
        QVERIFY(editor->ApplyPB()->isEnabled());
        QVERIFY(!editor->IsDirty(false));
    }
    QCOMPARE(MotionTestKit::Contents(first), program);
    QCOMPARE(MotionTestKit::Contents(second), program);

    // Answered to go ahead, each answer takes effect: the first page's edits
    // are applied and saved, the second's dropped with its window.
    {
        // Three answers: Apply and Save for the page and program asked first, Discard for the
        // other window.
        QuestionAnswers questions({QMessageBox::Apply, QMessageBox::Save, QMessageBox::Discard});
        MenuBar1::Get()->Item("FileQuit")->trigger();
        QCOMPARE(questions.Asked().size(), 3);
    }
    QCOMPARE(quit.count(), 1);
    for (const QPointer<DO4Editor> &editor : editors)
        QTRY_VERIFY(!editor || !editor->isVisible());
    // Which editor is asked first is not fixed, so either file may hold the saved 25 units while
    // the other keeps its first bytes.
    const QByteArray saved = PoseMoveTime(25); // 500 ms
    const QByteArray a = MotionTestKit::Contents(first);
    const QByteArray b = MotionTestKit::Contents(second);
    QVERIFY((a.contains(saved) && b == program) || (b.contains(saved) && a == program));
    ToolWin::Get()->show();
}

// A program never saved has no file to name: the question names its window.
void tst_ToolWin::newProgramQuestionNamesItsWindow()
{
    // The name in the expected question is "Untitled 001.DO4" because cleanup reset the counter.
    QTest::mouseClick(ToolWin::Get()->BevelButton10(), Qt::LeftButton);
    const QPointer<DO4Editor> editor = Editors().constFirst();
    PanelControls::Rename(
        editor, RowOf(editor, QStringLiteral("POSE 0")), QStringLiteral("Unsaved"));
    // The Cancel answer makes the first close fail, and Discard lets the second one go through.
    QuestionAnswers questions({QMessageBox::Cancel, QMessageBox::Discard});
    QVERIFY(!editor->close());
    QVERIFY(editor->close());
    QCOMPARE(questions.Asked().size(), 2);
    QCOMPARE(questions.Asked().first().text,
        QStringLiteral("The new program \"Untitled 001.DO4\" is not saved in a file. Save it "
                       "before closing?"));
}

void tst_ToolWin::minimisedPaletteComesBackThroughWindowMenu()
{
    // While the palette is minimised, the Window menu's palette item stays enabled, and triggering
    // it restores the palette.
    ToolWin::Get()->showMinimized();
    QTRY_VERIFY(ToolWin::Get()->isMinimized());
    QVERIFY(MenuBar1::Get()->WinToolItem()->isEnabled());
    MenuBar1::Get()->WinToolItem()->trigger();
    QTRY_VERIFY(!ToolWin::Get()->isMinimized());
    QVERIFY(ToolWin::Get()->isVisible());
}

void tst_ToolWin::cleanupTestCase()
{
    // What main() does after the loop, with a document still open: every
    // window, the shared menus and the pictures go before QApplication does.
    QTest::mouseClick(ToolWin::Get()->BevelButton10(), Qt::LeftButton);
    QVERIFY(!Pictures::LED().isNull());
    App::Release();
    // After App::Release no palette, editor or menu remains among the top-level widgets, all while
    // QApplication still exists.
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY2(!w->inherits("ToolWin") && !w->inherits("DO4Editor") && !w->inherits("QMenu"),
            w->metaObject()->className());
}

// QTEST_MAIN supplies main(); the moc include is needed because the test class with Q_OBJECT is
// declared in this .cpp.
QTEST_MAIN(tst_ToolWin)
#include "tst_ToolWin.moc"
