/*
 * Qt Test cases that drive DO4Editor windows through their menu actions, buttons, shortcut keys
 * and double-clicks, then check the block list model, the document text, the clipboard and the
 * saved file. Each test opens editors through Open, which loads a file from a temporary card
 * folder, registers the window with the window menu and activates it so MenuBar1 recomputes which
 * actions are enabled. init rewrites the program files before every test and cleanup deletes every
 * editor and sound window, so edits and saves never carry over. Message boxes and file dialogs
 * block inside the triggering call, so a timer that answers them is always armed before the call.
 */
#include "Screenshot.h"
#include "common/Common.h"
#include "do4/editor/BlockPaste.h"
#include "do4/editor/DO4Editor.h"
#include "do4/editor/PanelControls.h"
#include "do4/editor/PlayWin.h"
#include "do4/editor/SavedFlow.h"
#include "do4/editor/ui/BlockListModel.h"
#include "do4/editor/ui/Canvas.h"
#include "pose/PoseWin.h"
#include "shell/MenuBar1.h"
#include "shell/MessageText.h"
#include "shell/WindowMenuItem.h"
#include "voice/VoiceTestKit.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Reads a fixture from the RORU_DO4_FIXTURES folder. A file that cannot be opened yields an empty
// array, so a missing fixture shows up as a failed comparison rather than a crash.
QByteArray Fixture(const char *name)
{
    QFile f(QDir(QStringLiteral(RORU_DO4_FIXTURES)).filePath(QLatin1String(name)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Write(const QString &path, const QByteArray &bytes)
{
    // Parent folders are created first, so nested paths such as card/voice/... work in a fresh
    // temporary folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure. qFatal ends the whole run, because every later test
    // relies on these files being in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Linear scan of the model by mNameUTF; returns the first matching row, or -1 when no block has
// that name.
int RowNamed(DO4Editor *w, const QString &name)
{
    for (int r = 0; r < w->lbModel()->rowCount(); ++r)
        if (w->lbModel()->BlockAt(r)->mNameUTF == name)
            return r;
    return -1;
}

// Same scan by mType, so a test always gets the first block of the type in list order.
int RowOfType(DO4Editor *w, int type)
{
    for (int r = 0; r < w->lbModel()->rowCount(); ++r)
        if (w->lbModel()->BlockAt(r)->mType == type)
            return r;
    return -1;
}

// A pose line that sets servo 3 `offset` tenths of a degree from its home.
QString MoveLine(int offset, int timeMs)
{
    // Every field but index 2 is "x", which leaves that servo as it was; index i holds servo i+1.
    // Example: MoveLine(30, 500) gives "Move(x,x,H,x,…,x,500)", where H is HomePosition[2] plus
    // 30.
    QStringList fields(24, QStringLiteral("x"));
    fields[2] = QString::number(Common::G().HomePosition[2] + offset);
    return QStringLiteral("Move(%1,%2)").arg(fields.join(u',')).arg(timeMs);
}

// A double-click as the desktop delivers it: press, release, then the
// double-click itself.
void DoubleClick(QTableView *list, int row, int column)
{
    // scrollTo comes first so that visualRect returns a rectangle inside the viewport; the click
    // lands at its centre.
    const QModelIndex cell = list->model()->index(row, column);
    list->scrollTo(cell);
    const QPoint at = list->visualRect(cell).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// Clicks the button of the next message box with `role` once it is shown;
// remembers the box's text. Gives up after a few seconds without a box.
void AnswerNextBox(QMessageBox::ButtonRole role, QString *text = nullptr, int tries = 500)
{
    // Polls every 10 ms for the box, because the caller is about to block in the box's own event
    // loop. With 500 tries the search lasts about five seconds.
    QTimer::singleShot(10, [role, text, tries] {
        // Only a box that is the active modal widget is found, so a non-modal box is never
        // answered here.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            // Each miss re-arms the search with one try fewer; after the last one the box is left
            // unanswered.
            if (tries > 0)
                AnswerNextBox(role, text, tries - 1);
            return;
        }
        // The text is read before the click, because clicking the button closes the box.
        if (text)
            *text = MessageText::Whole(box);
        // The first button with the requested role is clicked. If no button has that role, the box
        // stays open.
        for (QAbstractButton *b : box->buttons())
            if (box->buttonRole(b) == role) {
                b->click();
                return;
            }
    });
}

} // namespace

// Receives the folder the Show Folder button asks the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Every URL handed to Open, in the order received.
    QList<QUrl> mUrls;
public slots:
    // Must stay a slot named Open: setUrlHandler is given this name as a string and calls it by
    // name.
    void Open(const QUrl &url) { mUrls.append(url); }
};

class tst_DO4EditorCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void findListsEveryMatchWithItsBlock();
    void findAfterAnEditFollowsTheProgram();
    void clearButtonEndsTheFind();
    void copyAndPasteBetweenWindows();
    void copyEnabledForProgramBlocksOnly();
    void shortcutsReachTheEditor();
    void pastePoseLinesAddsBlocks();
    void pasteSoundLine();
    void pasteWithAltOverwritesTheSelectedBlock();
    void pasteAddsBlocksOnlyForLinesItCanTake_data();
    void pasteAddsBlocksOnlyForLinesItCanTake();
    void saveWarnsOfJumpsToMissingBlocks();
    void revertReadsTheFileAgain();
    void closeAsksForUnsavedWork();
    void showFolderOpensTheFilesFolder();
    void showFolderWithoutAFileManagerOffersThePath();
    void saveAsStartsNearTheDocument_data();
    void saveAsStartsNearTheDocument();
    void doubleClickFollowsJumps();
    void doubleClickOpensFilesOnTheCard();
    void doubleClickOnAnUnplayableSoundSaysWhy_data();
    void doubleClickOnAnUnplayableSoundSaysWhy();
    void doubleClickSendsThePose();

private:
    // Loads a file below mDir into a new editor, adds it to the window menu, records it in mWins
    // for cleanup and activates it.
    DO4Editor *Open(const QString &file);
    // Makes the window active and refreshes the menu bar, so the enabled state of actions such as
    // EditCopy matches the current selection.
    void Activate(DO4Editor *w);
    // Holds the card folder for the whole run; initTestCase fills it once and init rewrites the
    // two program files.
    QTemporaryDir mDir;
    // Guarded pointers: a window that deleted itself after FileClose reads as null here, and
    // deleting null does nothing.
    QList<QPointer<DO4Editor>> mWins;
};

void tst_DO4EditorCommands::initTestCase()
{
    // Globals are reset and then rebuilt, so HomePosition and the other settings the tests read
    // start from their defaults.
    Common::ResetGlobals();
    Common::InitGlobals();
    // These card files are written once and shared by every test; only prog.DO4 and other.DO4 are
    // rewritten before each test.
    Write(mDir.filePath(QStringLiteral("card/STARTUP.XML")), "x");
    Write(mDir.filePath(QStringLiteral("card/voice/001a.wav")), VoiceTestKit::ToneWav(100));
    Write(mDir.filePath(QString::fromUtf8("card/motion/歩く.DO4")), Fixture("japanese_no_end.DO4"));
}

void tst_DO4EditorCommands::init()
{
    // Both programs start from the same fixture, so row numbers found in one window also hold in
    // the other and in a freshly reopened file.
    Write(mDir.filePath(QStringLiteral("card/prog.DO4")), Fixture("every_type.DO4"));
    Write(mDir.filePath(QStringLiteral("card/other.DO4")), Fixture("every_type.DO4"));
    // Both the system clipboard and the global BlockClipboard are emptied, so whether Paste is
    // enabled depends only on what the test itself copies.
    QGuiApplication::clipboard()->clear();
    Common::G().BlockClipboard.reset();
}

void tst_DO4EditorCommands::cleanup()
{
    // Deletes the editors this test opened. Windows that already closed themselves are null
    // through QPointer and are skipped by delete.
    for (const QPointer<DO4Editor> &w : std::as_const(mWins))
        delete w.data();
    mWins.clear();
    // Sound windows opened by double-clicks are not in mWins, so they are found among the
    // top-level widgets and deleted.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<PlayWin *>(w))
            delete w;
}

DO4Editor *tst_DO4EditorCommands::Open(const QString &name)
{
    const QString file = mDir.filePath(name);
    QFile f(file);
    // A missing file ends the run, since every step after this one would act on an empty editor.
    if (!f.open(QIODevice::ReadOnly))
        qFatal("no %s", qPrintable(file));
    auto *w = new DO4Editor;
    // The path and the bytes are given separately; ShowData is called here with bytes read from
    // the file itself.
    w->ShowData(file, f.readAll());
    AddWindowMenuItem(w);
    mWins.append(w);
    Activate(w);
    return w;
}

void tst_DO4EditorCommands::Activate(DO4Editor *w)
{
    // Activation goes through the window system and can arrive later, so the check waits for it
    // before the menu bar is refreshed.
    QApplication::setActiveWindow(w);
    QTRY_COMPARE(QApplication::activeWindow(), w);
    MenuBar1::Get()->Refresh();
}

void tst_DO4EditorCommands::findListsEveryMatchWithItsBlock()
{
    DO4Editor *w = Open(QStringLiteral("card/prog.DO4"));
    // Typing starts FindTimer, which is checked at once, before its interval runs out.
    QTest::keyClicks(w->SearchEF(), QStringLiteral("NAME=\"BITS\""));
    QVERIFY(w->FindTimer()->isActive());
    // Page 2 of InfoPP holds the find results; a match switches to it and checks button 2 instead
    // of button 1.
    QTRY_COMPARE(w->InfoPP()->currentIndex(), 2);
    QVERIFY(w->InfoBtn(2)->isChecked() && !w->InfoBtn(1)->isChecked());
    // One matching line fills one row of four cells, all selected. The match is case-insensitive:
    // NAME="BITS" finds name="Bits", and FindResEF selects the text in its original case.
    QTRY_COMPARE(w->flb()->selectedItems().size(), 4);
    QCOMPARE(w->flb()->rowCount(), 1);
    const int bits = RowNamed(w, QStringLiteral("Bits"));
    // Column 2 shows the block's row plus one, so a block in row 4 reads "5".
    QCOMPARE(w->flb()->item(0, 2)->text(), QString::number(bits + 1));
    QCOMPARE(w->flb()->item(0, 1)->text(), QStringLiteral("9"));
    QCOMPARE(w->NowSelect(), bits);
    QCOMPARE(w->FindResEF()->textCursor().selectedText(), QStringLiteral("name=\"Bits\""));
    // Every "<medit>" line, one row each, in text order.
    w->SearchEF()->setText(QStringLiteral("<MEDIT>"));
    // Waits until both timers are idle and a result is selected, so the list is complete before it
    // is counted.
    QTRY_VERIFY(!w->FindTimer()->isActive() && !w->FindingTimer()->isActive()
        && !w->flb()->selectedItems().isEmpty());
    // count here is case-sensitive, so the number of rows equals the number of lowercase "<medit>"
    // in the current document text; column 3 shows that text and not the typed "<MEDIT>".
    QCOMPARE(w->flb()->rowCount(), int(w->Doc().mDataNowUTF.count(QStringLiteral("<medit>"))));
    int previous = 0;
    for (int r = 0; r < w->flb()->rowCount(); ++r) {
        QCOMPARE(w->flb()->item(r, 3)->text(), QStringLiteral("<medit>"));
        // Column 0 must strictly increase from row to row, so the results follow the text from top
        // to bottom.
        QVERIFY(w->flb()->item(r, 0)->text().toInt() > previous);
        previous = w->flb()->item(r, 0)->text().toInt();
    }
    // A result in the header leaves the block selection alone.
    QCOMPARE(w->flb()->item(0, 2)->text(), QStringLiteral("0"));
    // Stores a picture of the find page through the Screenshot helper.
    QVERIFY(SaveScreenshot(w, QStringLiteral("DO4Editor-find.png")));
}

void tst_DO4EditorCommands::findAfterAnEditFollowsTheProgram()
{
    DO4Editor *w = Open(QStringLiteral("card/prog.DO4"));
    // The long new name makes the document text longer, so any find that used the text as it was
    // loaded would point at the wrong place afterwards.
    const int stand = RowNamed(w, QString::fromUtf8("立つ"));
    PanelControls::Rename(w, stand, QString::fromUtf8("立つ立つ立つ立つ立つ立つ立つ立つ"));
    w->SearchEF()->setText(QStringLiteral("name=\"Write\""));
    QTRY_COMPARE(w->flb()->selectedItems().size(), 4);
    const int write = RowNamed(w, QStringLiteral("Write"));
    // The match must name the block Write is in now, and the result pane must show the renamed
    // text.
    QCOMPARE(w->flb()->item(0, 2)->text(), QString::number(write + 1));
    QCOMPARE(w->NowSelect(), write);
    QCOMPARE(w->FindResEF()->textCursor().selectedText(), QStringLiteral("name=\"Write\""));
    QVERIFY(w->FindResEF()->toPlainText().contains(QString::fromUtf8("立つ立つ立つ立つ")));
}

void tst_DO4EditorCommands::clearButtonEndsTheFind()
{
    DO4Editor *w = Open(QStringLiteral("card/prog.DO4"));
    w->SearchEF()->setText(QStringLiteral("medit"));
    QTRY_VERIFY(w->flb()->rowCount() > 0);
    // Clicking SrhDelCV empties the field and returns InfoPP to page 1 at once; the result list
    // empties later, hence the waiting check.
    QTest::mouseClick(w->SrhDelCV(), Qt::LeftButton);
    QCOMPARE(w->SearchEF()->text(), QString());
    QCOMPARE(w->InfoPP()->currentIndex(), 1);
    QTRY_COMPARE(w->flb()->rowCount(), 0);
}

void tst_DO4EditorCommands::copyAndPasteBetweenWindows()
{
    DO4Editor *a = Open(QStringLiteral("card/prog.DO4"));
    DO4Editor *b = Open(QStringLiteral("card/other.DO4"));
    Activate(a);
    // The Comp block is used because it has jumps, whose targets the paste must redirect.
    const int comp = RowOfType(a, MEditClass::kTypeComp);
    a->lb()->selectRow(comp);
    MenuBar1::Get()->Refresh();
    QVERIFY(a->EditCopy()->isEnabled());
    a->EditCopy()->trigger();
    // Copy places only the block marker format on the clipboard, with no text, so other programs
    // see no text to paste.
    QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat(BlockPaste::kBlockMime));
    QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasText());

    Activate(b);
    QVERIFY(b->EditPaste()->isEnabled());
    const int rows = b->lbModel()->rowCount();
    // top is the highest ID in b before the paste; new blocks must be numbered above it.
    qint32 top = 0;
    for (const auto &block : std::as_const(b->Doc().mBlock))
        top = std::max(top, block->mID);
    // Each paste goes just above the last row, after the block pasted before it: the first paste
    // lands at row rows-1 with ID top+1, the second at row rows with ID top+2, and the EOF record
    // moves down to row rows+1.
    b->EditPaste()->trigger();
    b->EditPaste()->trigger();
    QCOMPARE(b->lbModel()->rowCount(), rows + 2);
    // Pasted above the end record, selected, with new IDs; its jumps lead
    // to this program's END, not into its unrelated blocks.
    const auto pasted = b->lbModel()->BlockAt(rows);
    QCOMPARE(b->NowSelect(), rows);
    QCOMPARE(pasted->mID, top + 2);
    QCOMPARE(b->lbModel()->BlockAt(rows - 1)->mID, top + 1);
    QCOMPARE(pasted->mNameUTF, a->lbModel()->BlockAt(comp)->mNameUTF);
    const int end = RowOfType(b, MEditClass::kTypeEnd);
    // Each jump of the pasted block is checked; every one must equal the ID of b's END block.
    for (qint32 target : pasted->mJumpID)
        QCOMPARE(target, b->lbModel()->BlockAt(end)->mID);
    QCOMPARE(b->lbModel()->BlockAt(b->lbModel()->rowCount() - 1)->mType, MEditClass::kTypeEOF);
    QVERIFY(b->IsDirty(false));
    QVERIFY(b->SaveBB()->isEnabled());

    // Text copied elsewhere replaces the block.
    QGuiApplication::clipboard()->setText(QStringLiteral("hello"));
    MenuBar1::Get()->Refresh();
    QVERIFY(!b->EditPaste()->isEnabled());
}

void tst_DO4EditorCommands::copyEnabledForProgramBlocksOnly()
{
    DO4Editor *w = Open(QStringLiteral("card/prog.DO4"));
    // Rows in which Copy must be enabled: only the POSE case, out of the four shown.
    const struct
    {
        int type;
        bool enabled;
    } cases[] = {{MEditClass::kTypePose, true}, {MEditClass::kTypeStart, false},
        {MEditClass::kTypeEnd, false}, {MEditClass::kTypeEOF, false}};
    for (const auto &c : cases) {
        w->lb()->selectRow(RowOfType(w, c.type));
        MenuBar1::Get()->Refresh();
        QCOMPARE(w->EditCopy()->isEnabled(), c.enabled);
    }
    // With nothing selected, Copy is disabled.
    w->lb()->clearSelection();
    MenuBar1::Get()->Refresh();
    QVERIFY(!w->EditCopy()->isEnabled());
    // A block marker with no block copied in this run offers nothing.
    auto *data = new QMimeData;
    data->setData(BlockPaste::kBlockMime, "0");
    QGuiApplication::clipboard()->setMimeData(data);
    MenuBar1::Get()->Refresh();
    QVERIFY(!w->EditPaste()->isEnabled());
}

void tst_DO4EditorCommands::shortcutsReachTheEditor()
{
    DO4Editor *w = Open(QStringLiteral("card/prog.DO4"));
    const int row = RowOfType(w, MEditClass::kTypeWait);
    // Focus on the block list makes Ctrl+C and Ctrl+V reach the editor's Copy and Paste; Refresh
    // first so those actions are enabled for the selected Wait block.
    w->lb()->setFocus();
    w->lb()->selectRow(row);
    MenuBar1::Get()->Refresh();
    QTest::keyClick(w->lb(), Qt::Key_C, Qt::ControlModifier);
    // Copy fills the process-wide BlockClipboard and also puts the marker on the system clipboard.
    QVERIFY(Common::G().BlockClipboard);
    QCOMPARE(Common::G().BlockClipboard->mType, MEditClass::kTypeWait);
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->data(BlockPaste::kBlockMime), "10");
    const int rows = w->lbModel()->rowCount();
    MenuBar1::Get()->Refresh();
    QTest::keyClick(w->lb(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w->lbModel()->rowCount(), rows + 1);
    // In the search field the keys edit the text, not the program.
    QGuiApplication::clipboard()->setText(QStringLiteral("medit"));
    // With the search field focused, the same keys paste "medit" into the field, and the block
    // count stays as it was.
    w->SearchEF()->setFocus();
    MenuBar1::Get()->Refresh();
    QTest::keyClick(w->SearchEF(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w->SearchEF()->text(), QStringLiteral("medit"));
    QCOMPARE(w->lbModel()->rowCount(), rows + 1);
}

// Pose and sound lines are added through AddNewBlock, which the block list
// provides; the checks of the added blocks run once it adds them.
void tst_DO4EditorCommands::pastePoseLinesAddsBlocks()
{
    DO4Editor *w = Open(QStringLiteral("card/prog.DO4"));
    const auto &home = Common::G().HomePosition;
    QStringList first;
    QStringList second;
    // Field id-1 holds servo id: the first line moves servo id by +id and the second by -id from
    // home. Field 4, servo 5, is then set to "x".
    for (int id = 1; id <= 24; ++id) {
        first.append(QString::number(home[id - 1] + id));
        second.append(QString::number(home[id - 1] - id));
    }
    first[4] = QStringLiteral("x");
    const QString text
        = "Move(" + first.join(u',') + ",500)\r\nMove(" + second.join(u',') + ",1000)";
    // A POSE block selected without Alt is not overwritten.
    const int selected = RowOfType(w, MEditClass::kTypePose);
    // The POSE block is selected before pasting; without Alt, selecting it must not change its
    // servos or speed.
    w->lb()->selectRow(selected);
    // Its pose stays; its Next may now name the block added after it.
    const auto kept = w->lbModel()->BlockAt(selected);
    const auto servos = kept->mServo;
    const quint16 speed = kept->mSpeed;
    QGuiApplication::clipboard()->setText(text);
    Activate(w);
    QVERIFY(w->EditPaste()->isEnabled());
    const int rows = w->lbModel()->rowCount();
    w->EditPaste()->trigger();
    // AddType reports the kind of block that paste added.
    QCOMPARE(w->AddType(), int(MEditClass::kTypePose));
    QVERIFY(kept->mServo == servos);
    QCOMPARE(kept->mSpeed, speed);
    QCOMPARE(w->lbModel()->rowCount(), rows + 2);
    // New blocks are named "POSE" plus a three-digit number counted from the original row count:
    // with rows = 12 they are "POSE 012" and "POSE 013".
    const auto one = w->lbModel()->BlockAt(
        RowNamed(w, QStringLiteral("POSE %1").arg(rows, 3, 10, QChar('0'))));
    const auto two = w->lbModel()->BlockAt(
        RowNamed(w, QStringLiteral("POSE %1").arg(rows + 1, 3, 10, QChar('0'))));
    QVERIFY(one && two);
    QCOMPARE(one->mServo[2], qint16(2));
    QCOMPARE(one->mServo[5], qint16(0)); // "x": left as the new block had it
    // Speeds follow the move time at 20 ms per unit: 500 ms gives 25 and 1000 ms gives 50.
    QCOMPARE(one->mSpeed, quint16(25));
    QCOMPARE(two->mServo[21], qint16(-21));
    QCOMPARE(two->mSpeed, quint16(50));
    // Target is the last block added, the one from the second line.
    QCOMPARE(w->Target(), two);
    // A text ending in a line end is not offered, as a whole.
    QGuiApplication::clipboard()->setText(text + "\r\n");
    MenuBar1::Get()->Refresh();
    QVERIFY(!w->EditPaste()->isEnabled());
}

void tst_DO4EditorCommands::pasteSoundLine()
{
    DO4Editor *w = Open(QStringLiteral("card/prog.DO4"));
    // An absolute path inside the card; the block keeps it relative to the card folder.
    QGuiApplication::clipboard()->setText(
        "PLAY(" + mDir.filePath(QStringLiteral("card/voice/001a.wav")) + ",1000)");
    const int rows = w->lbModel()->rowCount();
    Activate(w);
    w->EditPaste()->trigger();
    QCOMPARE(w->AddType(), int(MEditClass::kTypePlay));
    // The new block's name carries the row count as three zero-padded digits, e.g. " <<  SOUND
    // 012  >>" when rows is 12.
    QCOMPARE(w->AddName(), QStringLiteral(" <<  SOUND  %1  >>").arg(rows, 3, 10, QChar('0')));
    QCOMPARE(w->lbModel()->rowCount(), rows + 1);
    QVERIFY(w->Target());
    QCOMPARE(w->Target()->mType, MEditClass::kTypePlay);
    // The stored file is relative to the card folder and uses ¥ as the separator.
    QCOMPARE(w->Target()->mExecFile, QString::fromUtf8("voice¥001a.wav"));
}

void tst_DO4EditorCommands::pasteWithAltOverwritesTheSelectedBlock()
{
    DO4Editor *w = Open(QStringLiteral("card/prog.DO4"));
    const auto &home = Common::G().HomePosition;
    QStringList first(24, QStringLiteral("x"));
    QStringList second(24, QStringLiteral("x"));
    // Servo 3 gets +30 and servo 4 gets -40; every other field is "x".
    first[2] = QString::number(home[2] + 30); // servo 3
    second[3] = QString::number(home[3] - 40); // servo 4
    QGuiApplication::clipboard()->setText(
        "Move(" + first.join(u',') + ",500)\nMove(" + second.join(u',') + ",1000)");
    const int row = RowOfType(w, MEditClass::kTypePose);
    w->lb()->selectRow(row);
    const auto pose = w->lbModel()->BlockAt(row);
    // Servo 3 is zeroed beforehand, so the value 30 can only come from the paste.
    pose->mServo[3] = 0;
    const qint16 servo4 = pose->mServo[4];
    const int rows = w->lbModel()->rowCount();
    // Alt is pressed on the window handle and then confirmed through queryKeyboardModifiers,
    // because Paste reads the modifier state from there. It stays held until both pastes are done.
    QTest::keyPress(w->windowHandle(), Qt::Key_Alt, Qt::AltModifier);
    QCOMPARE(QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier, Qt::AltModifier);
    Activate(w);
    w->EditPaste()->trigger();
    // Both lines went into the selected block, the second one last.
    QCOMPARE(w->lbModel()->rowCount(), rows);
    QCOMPARE(pose->mServo[3], qint16(30));
    QCOMPARE(pose->mServo[4], qint16(-40));
    QVERIFY(servo4 != -40);
    QCOMPARE(pose->mSpeed, quint16(50));
    QCOMPARE(w->Target(), pose);
    QVERIFY(w->Doc().mDataNowUTF.contains(QStringLiteral("0xffd8"))); // -40 in the program text

    // A sound line over the selected Play block.
    const int play = RowOfType(w, MEditClass::kTypePlay);
    w->lb()->selectRow(play);
    // A second sound on the card, so that the overwrite shows up as a changed file name.
    Write(mDir.filePath(QStringLiteral("card/voice/002b.wav")), VoiceTestKit::ToneWav(50));
    QGuiApplication::clipboard()->setText(
        "Play(" + mDir.filePath(QStringLiteral("card/voice/002b.wav")) + ",100)");
    Activate(w);
    w->EditPaste()->trigger();
    // Alt is released only after the sound paste, which also relies on it.
    QTest::keyRelease(w->windowHandle(), Qt::Key_Alt, Qt::NoModifier);
    QCOMPARE(w->lbModel()->rowCount(), rows);
    QCOMPARE(w->lbModel()->BlockAt(play)->mExecFile, QString::fromUtf8("voice¥002b.wav"));
    QVERIFY(w->IsDirty(false));
}

// Every line is checked before Paste adds anything: a line the program
// cannot take adds no block, even among lines that are pasted, and the
// message says why.
void tst_DO4EditorCommands::pasteAddsBlocksOnlyForLinesItCanTake_data()
{
    // Each row pastes its lines joined by "\n" and gives the number of blocks expected to be added
    // and the phrases the message must contain.
    QTest::addColumn<QStringList>("lines"); // "@" stands for the temporary folder
    QTest::addColumn<int>("added");
    QTest::addColumn<QStringList>("refusals"); // what the message must say
    // Only one of the two move lines is accepted; the message names the rejected move time.
    QTest::newRow("move time too long after a good pose line") << QStringList {MoveLine(30, 500),
        MoveLine(30, 1310720)} << 1 << QStringList {"The move time 1310720 ms is outside"};
    // A sound file outside the card is refused, but the pose line after it is still added.
    QTest::newRow("sound off the card before a good pose line")
        << QStringList {"PLAY(@/loose/001a.wav,1000)", MoveLine(30, 500)} << 1
        << QStringList {"is not on this program's card"};
    // Neither line is accepted, so nothing is added and the message gives both reasons.
    QTest::newRow("every line refused")
        << QStringList {MoveLine(40000, 500), "PLAY(@/card/voice/none.wav,1000)"} << 0
        << QStringList {"servo 3 is too far from its home position", "was not found"};
}

void tst_DO4EditorCommands::pasteAddsBlocksOnlyForLinesItCanTake()
{
    QFETCH(QStringList, lines);
    QFETCH(int, added);
    QFETCH(QStringList, refusals);
    // Written on every row, so the file outside the card exists and only its location can be the
    // reason it is refused.
    Write(mDir.filePath(QStringLiteral("loose/001a.wav")), VoiceTestKit::ToneWav(50));
    DO4Editor *w = Open(QStringLiteral("card/prog.DO4"));
    // The record count of the loaded fixture is the baseline for the saved file.
    const QByteArray loaded = Fixture("every_type.DO4");
    const int rows = w->lbModel()->rowCount();
    QGuiApplication::clipboard()->setText(lines.join(u'\n').replace(u'@', mDir.path()));
    Activate(w);
    QString message;
    // Armed before Paste, since the message box blocks inside trigger().
    AnswerNextBox(QMessageBox::AcceptRole, &message);
    w->EditPaste()->trigger();
    QTRY_VERIFY(!message.isEmpty());
    for (const QString &refusal : refusals)
        QVERIFY2(message.contains(refusal), qPrintable(message));
    QCOMPARE(w->lbModel()->rowCount(), rows + added);
    // A paste that added nothing must not mark the document as changed.
    QCOMPARE(w->IsDirty(false), added > 0);
    if (added > 0)
        QTest::mouseClick(w->SaveBB(), Qt::LeftButton);
    QFile saved(w->File());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QList<SavedFlow::Record> records = SavedFlow::Records(saved.readAll());
    // The saved file has one record more for each added block.
    QCOMPARE(records.size(), SavedFlow::Records(loaded).size() + added);
    if (added > 0) {
        // The good line's block, above the end record: servo 3 at 3.0 degrees, 500 ms.
        const QByteArray pose = records.value(records.size() - 2).bytes;
        QCOMPARE(SavedFlow::PoseAngle(pose, 3), QByteArray("0x001e"));
        QCOMPARE(SavedFlow::PoseSpeed(pose), QByteArray("0x0019"));
    }
}

void tst_DO4EditorCommands::saveWarnsOfJumpsToMissingBlocks()
{
    // The jumps that reach the Wait block are read from a file where no block
    // starts at their address (their target went elsewhere): they name no
    // block. Delete in this window sends such jumps on, so a file is the way in.
    DO4Editor *intact = Open(QStringLiteral("card/prog.DO4"));
    // The Wait row found in the intact window is used again in w, because both load the same
    // fixture layout.
    const int wait = RowOfType(intact, MEditClass::kTypeWait);
    const MEditClass &gone = *intact->lbModel()->BlockAt(wait);
    QStringList referrers;
    // Every block whose jumps name the Wait block's ID; these IDs appear, in this order, in the
    // expected warning.
    for (const auto &block : std::as_const(intact->Doc().mBlock))
        if (block->mJumpID.contains(gone.mID))
            referrers.append(QString::number(block->mID));
    QVERIFY(!referrers.isEmpty());
    QByteArray before = Fixture("every_type.DO4");
    // The address attribute of jumps to the Wait block: its mPos as eight hex digits, e.g. 0x1a4
    // becomes <jump adr="0x000001a4.
    const QByteArray jump
        = "<jump adr=\"0x" + QByteArray::number(gone.mPos, 16).rightJustified(8, '0');
    QVERIFY(before.contains(jump));
    // replace changes every such jump in the file, so after loading none of them reaches any
    // block.
    before.replace(jump, "<jump adr=\"0x00000007");
    Write(mDir.filePath(QStringLiteral("card/prog.DO4")), before);
    DO4Editor *w = Open(QStringLiteral("card/prog.DO4"));
    // An edit of a block that jumps nowhere missing, so that there is something to save.
    PanelControls::Rename(w, wait, QStringLiteral("Pause"));
    QString asked;
    // Rejecting the warning must cancel the save: the file stays byte for byte as written above
    // and the window stays dirty.
    AnswerNextBox(QMessageBox::RejectRole, &asked);
    Activate(w);
    QVERIFY(w->FileSave()->isEnabled());
    w->FileSave()->trigger();
    // The warning starts with the IDs of the referring blocks joined by ", ", e.g. "Block(s) 12,
    // 15 jump".
    QVERIFY(asked.startsWith(QStringLiteral("Block(s) %1 jump").arg(referrers.join(", "))));
    QFile file(w->File());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    file.close();
    QVERIFY(w->IsDirty(false));
    // Saved when the user says so, through the toolbar button as well.
    AnswerNextBox(QMessageBox::AcceptRole);
    QTest::mouseClick(w->SaveBB(), Qt::LeftButton);
    QVERIFY(!w->IsDirty(false));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() != before);
}

void tst_DO4EditorCommands::revertReadsTheFileAgain()
{
    DO4Editor *w = Open(QStringLiteral("card/prog.DO4"));
    MenuBar1::Get()->Refresh();
    QVERIFY(w->FileRevert()->isEnabled());
    const int rows = w->lbModel()->rowCount();
    // Renaming row 3 marks the document as changed so that Revert has something to undo.
    PanelControls::Rename(w, 3, QStringLiteral("edited"));
    QVERIFY(w->IsDirty(false));
    w->FileRevert()->trigger();
    QCOMPARE(w->lbModel()->rowCount(), rows);
    QVERIFY(!w->IsDirty(false));
    // After Revert the same row stays selected as long as it still exists.
    QCOMPARE(w->NowSelect(), 3);
    QVERIFY(w->lbModel()->BlockAt(3)->mNameUTF != QStringLiteral("edited"));
    // A file that shrank outside the editor: the selection goes.
    w->lb()->selectRow(rows - 1);
    // The shorter fixture is written behind the editor's back, so the selected last row no longer
    // exists after Revert.
    Write(w->File(), Fixture("japanese_no_end.DO4"));
    w->FileRevert()->trigger();
    QVERIFY(w->lbModel()->rowCount() < rows);
    QCOMPARE(w->NowSelect(), -1);
    // An untitled document has nothing to revert to.
    auto *untitled = new DO4Editor;
    mWins.append(untitled);
    // An empty path makes the document untitled.
    untitled->ShowData(QString(), Fixture("every_type.DO4"));
    Activate(untitled);
    QVERIFY(!untitled->FileRevert()->isEnabled());
}

void tst_DO4EditorCommands::closeAsksForUnsavedWork()
{
    DO4Editor *w = Open(QStringLiteral("card/prog.DO4"));
    // The guards show when a window has been deleted, since a successful close destroys it.
    QPointer<DO4Editor> guard(w);
    // Unchanged: closes without a question.
    DO4Editor *clean = Open(QStringLiteral("card/other.DO4"));
    QPointer<DO4Editor> cleanGuard(clean);
    clean->FileClose()->trigger();
    // An unchanged window closes without a message box; the check waits because deletion may come
    // later.
    QTRY_VERIFY(cleanGuard.isNull());

    Activate(w);
    PanelControls::Rename(w, 2, QStringLiteral("edited"));
    // Cancel keeps the edited window open.
    AnswerNextBox(QMessageBox::RejectRole); // Cancel
    Activate(w);
    w->FileClose()->trigger();
    QVERIFY(w->isVisible());
    // Save writes the edit and then closes; the file afterwards contains the new name.
    AnswerNextBox(QMessageBox::AcceptRole); // Save
    Activate(w);
    w->FileClose()->trigger();
    QTRY_VERIFY(guard.isNull());
    QFile file(mDir.filePath(QStringLiteral("card/prog.DO4")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("edited"));

    DO4Editor *discard = Open(QStringLiteral("card/other.DO4"));
    QPointer<DO4Editor> discardGuard(discard);
    PanelControls::Rename(discard, 2, QStringLiteral("dropped"));
    // Discard closes without writing, so other.DO4 still equals the fixture.
    AnswerNextBox(QMessageBox::DestructiveRole); // Discard
    Activate(discard);
    discard->FileClose()->trigger();
    QTRY_VERIFY(discardGuard.isNull());
    QFile other(mDir.filePath(QStringLiteral("card/other.DO4")));
    QVERIFY(other.open(QIODevice::ReadOnly));
    QCOMPARE(other.readAll(), Fixture("every_type.DO4"));
}

void tst_DO4EditorCommands::showFolderOpensTheFilesFolder()
{
    UrlCatcher catcher;
    // Routes file URLs opened through QDesktopServices to catcher.Open instead of the desktop.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
    DO4Editor *w = Open(QStringLiteral("card/prog.DO4"));
    QVERIFY(w->SaveFolderBB()->isEnabled());
    QTest::mouseClick(w->SaveFolderBB(), Qt::LeftButton);
    // Removed right after the click, before catcher goes out of scope at the end of this test.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(
        catcher.mUrls, QList<QUrl>({QUrl::fromLocalFile(mDir.filePath(QStringLiteral("card")))}));
}

void tst_DO4EditorCommands::showFolderWithoutAFileManagerOffersThePath()
{
    // No program on the search path can show a folder.
    QTemporaryDir emptyPath;
    const QByteArray path = qgetenv("PATH");
    // PATH points at an empty folder only for the click and is restored straight after, so later
    // tests see the usual search path.
    qputenv("PATH", emptyPath.path().toLocal8Bit());
    DO4Editor *w = Open(QStringLiteral("card/prog.DO4"));
    QTest::mouseClick(w->SaveFolderBB(), Qt::LeftButton);
    qputenv("PATH", path);

    // The box is a child of the editor with this object name; the check waits for it to be shown.
    auto *box = w->findChild<QMessageBox *>(QStringLiteral("FolderPathMessage"));
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    // The message shows the folder with the platform's native separators.
    const QString folder = QDir::toNativeSeparators(mDir.filePath(QStringLiteral("card")));
    QVERIFY2(MessageText::Whole(box).contains(folder), qPrintable(MessageText::Whole(box)));
    auto *copy = box->findChild<QPushButton *>(QStringLiteral("CopyPathPB"));
    QVERIFY(copy);
    // Copy puts that exact path on the clipboard and leaves the box open, so the box has to be
    // closed by the test.
    copy->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), folder);
    QVERIFY(box->isVisible());
    box->close();
}

void tst_DO4EditorCommands::saveAsStartsNearTheDocument_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    // A file on the card opens the dialog in its own folder with its own name selected.
    QTest::newRow("a program from the card: its own folder") << QString::fromUtf8(
        "card/motion/歩く.DO4") << "card/motion" << QString::fromUtf8("歩く.DO4");
    // An untitled program opens in the card root, HartFolder, with "Untitled.DO4" suggested.
    QTest::newRow("a new program: the card root") << QString() << "card"
                                                  << "Untitled.DO4";
}

void tst_DO4EditorCommands::saveAsStartsNearTheDocument()
{
    QFETCH(QString, file);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    // Points HartFolder at the test card for the untitled row; it is cleared again at the end.
    Common::G().HartFolder = mDir.filePath(QStringLiteral("card"));
    DO4Editor *w = nullptr;
    if (file.isEmpty()) {
        w = new DO4Editor;
        w->ShowData(QString(), Fixture("every_type.DO4"));
        AddWindowMenuItem(w);
        mWins.append(w);
        Activate(w);
    } else {
        w = Open(file);
    }
    QString directory;
    QString chosenName;
    QTimer poll;
    // Polls every 5 ms because FileSaveAs blocks inside the dialog. Once a QFileDialog is the
    // active modal widget, the timer stops, records the folder and the selected name, and rejects
    // the dialog so nothing is saved.
    connect(&poll, &QTimer::timeout, &poll, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        directory = dialog->directory().absolutePath();
        const QStringList chosen = dialog->selectedFiles();
        chosenName = chosen.isEmpty() ? QString() : QFileInfo(chosen.first()).fileName();
        dialog->reject();
    });
    poll.start(5);
    w->FileSaveAs()->trigger();
    // A stopped timer means the dialog was seen and answered.
    QTRY_VERIFY(!poll.isActive());
    QCOMPARE(directory, mDir.filePath(folder));
    QCOMPARE(chosenName, name);
    Common::G().HartFolder.clear();
}

void tst_DO4EditorCommands::doubleClickFollowsJumps()
{
    DO4Editor *w = Open(QStringLiteral("card/prog.DO4"));
    QTableView *list = w->lb();
    const int comp = RowOfType(w, MEditClass::kTypeComp);
    const auto block = w->lbModel()->BlockAt(comp);
    for (int column : {3, 4}) {
        const QModelIndex cell = w->lbModel()->index(comp, column);
        // Columns 3 and 4 of the Comp row show jump targets as "ID" plus a number; "ID17" gives
        // 17, and any other text gives no value and fails the check below.
        const std::optional<qint32> id = [&]() -> std::optional<qint32> {
            const QString text = cell.data().toString();
            return text.startsWith("ID") ? std::optional<qint32>(text.mid(2).toInt())
                                         : std::nullopt;
        }();
        QVERIFY(id);
        list->selectRow(comp);
        DoubleClick(list, comp, column);
        // Double-clicking a jump cell makes the block with that ID the Target.
        QVERIFY(w->Target());
        QCOMPARE(w->Target()->mID, *id);
    }
    // END's empty Next cell: nothing happens.
    const int end = RowOfType(w, MEditClass::kTypeEnd);
    list->selectRow(end);
    // An empty Next cell leaves the selection on END.
    DoubleClick(list, end, 3);
    QCOMPARE(w->NowSelect(), end);
}

void tst_DO4EditorCommands::doubleClickOpensFilesOnTheCard()
{
    DO4Editor *w = Open(QStringLiteral("card/prog.DO4"));
    // The spy counts OpenFileRequested; each request carries a canonical path as its first
    // argument.
    QSignalSpy open(w, &DO4Editor::OpenFileRequested);
    QTableView *list = w->lb();
    const int call = RowOfType(w, MEditClass::kTypeCall);
    // Column 5 of the Call row names a program on the card, which is requested as the canonical
    // path of the Japanese-named file.
    DoubleClick(list, call, 5);
    QCOMPARE(open.size(), 1);
    QCOMPARE(open[0][0].toString(),
        QFileInfo(mDir.filePath(QString::fromUtf8("card/motion/歩く.DO4"))).canonicalFilePath());

    const int play = RowOfType(w, MEditClass::kTypePlay);
    // Each double-click on the sound cell opens one more PlayWin with the file's name as title;
    // the second does not reuse the first.
    for (int n = 1; n <= 2; ++n) {
        DoubleClick(list, play, 2);
        QList<PlayWin *> sounds;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<PlayWin *>(top))
                sounds.append(p);
        QCOMPARE(sounds.size(), n);
        QCOMPARE(sounds.last()->windowTitle(), QStringLiteral("001a.wav"));
    }
    // A file outside the card is not reached.
    const int read = RowOfType(w, MEditClass::kTypeRead);
    // "..¥" points above the card folder, so the request count must stay at 1.
    w->lbModel()->BlockAt(read)->mExecFile = QString::fromUtf8("..¥prog.DO4");
    DoubleClick(list, read, 5);
    QCOMPARE(open.size(), 1);
}

void tst_DO4EditorCommands::doubleClickOnAnUnplayableSoundSaysWhy_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem");
    QByteArray unknown = VoiceTestKit::ToneWav(50);
    unknown[20] = char(0x7F); // a codec no decoder knows
    unknown[21] = char(0x4A);
    // Each row gives what stands at the sound's path and a phrase the message must contain.
    QTest::newRow("codec no decoder knows") << unknown << "holds samples that cannot be decoded";
    QTest::newRow("not a sound") << QByteArray("text") << "is not a WAV sound file";
    QByteArray mpeg = VoiceTestKit::ToneWav(50);
    mpeg[20] = char(0x55);
    mpeg[21] = char(0x00);
    QTest::newRow("MPEG audio") << mpeg << "cannot be decoded (MPEG audio, format 0x0055)";
    // Not written as bytes: what stands at the sound's path instead of a file.
    QTest::newRow("a folder") << QByteArray("<folder>") << "is not a file but a folder";
    QTest::newRow("a pipe") << QByteArray("<pipe>") << "is not a file but a pipe";
}

void tst_DO4EditorCommands::doubleClickOnAnUnplayableSoundSaysWhy()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);
    const QString path = mDir.filePath(QStringLiteral("card/voice/bad.wav"));
    // The rows share one path, so whatever an earlier row left there, folder or file, is removed
    // first.
    QDir(path).removeRecursively();
    QFile::remove(path);
    if (bytes == "<folder>")
        QVERIFY(QDir().mkpath(path));
    else if (bytes == "<pipe>")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        Write(path, bytes);
    DO4Editor *w = Open(QStringLiteral("card/prog.DO4"));
    const int play = RowOfType(w, MEditClass::kTypePlay);
    // The Play block is pointed at bad.wav through a path relative to the card with ¥.
    w->lbModel()->BlockAt(play)->mExecFile = QString::fromUtf8("voice¥bad.wav");
    QString text;
    // Armed before the double-click, which blocks in the message box.
    AnswerNextBox(QMessageBox::AcceptRole, &text);
    DoubleClick(w->lb(), play, 2);
    QVERIFY2(text.contains(QStringLiteral("\"bad.wav\" cannot be played")), qPrintable(text));
    QVERIFY2(text.contains(problem), qPrintable(text));
    // A sound that cannot be played opens no PlayWin.
    for (QWidget *top : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<PlayWin *>(top));
}

void tst_DO4EditorCommands::doubleClickSendsThePose()
{
    DO4Editor *w = Open(QStringLiteral("card/prog.DO4"));
    const int row = RowOfType(w, MEditClass::kTypePose);
    const auto block = w->lbModel()->BlockAt(row);
    // mServo is indexed by servo ID, here 23 and 24, matching HomePosition[id-1] below.
    block->mServo[23] = 50;
    block->mServo[24] = -70;
    QTableView *list = w->lb();
    DoubleClick(list, row, 5);
    PoseWin *pose = PoseWin::IfOpen();
    QVERIFY(pose);
    QVERIFY(pose->isVisible());
    const auto &g = Common::G();
    for (int id : {2, 10, 23, 24}) {
        // Each slider shows (home + offset) × direction + 1500, e.g. home 0, offset 50 and
        // direction -1 give 1450.
        const int angle = g.HomePosition[id - 1] + block->mServo[id];
        QCOMPARE(pose->ServoSL(id - 1)->value(), angle * g.ServoDirection[id - 1] + 1500);
    }
    // The move time is mSpeed × 20 ms, so a speed of 25 shows as 500, the reverse of the
    // conversion on paste.
    QCOMPARE(pose->mvtEF()->currentText(), QString::number(block->mSpeed * 20));
    pose->close();
}

// Creates the application and runs every private slot as a test; the moc include is needed because
// both Q_OBJECT classes are defined in this file.
QTEST_MAIN(tst_DO4EditorCommands)
#include "tst_DO4EditorCommands.moc"
