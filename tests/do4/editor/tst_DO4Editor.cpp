/*
 * Qt Test suite for the DO4Editor window, checking its layout geometry, list model rows, page
 * switching, timers and save errors. init gives every test function and data row a new hidden
 * window, and tests fill it through Open with the new-document template, a fixture file or a
 * program built with the Fixture helpers. Each test then drives the window through its accessors
 * and QTest mouse and key events, and compares positions, texts and states. cleanup deletes the
 * window through a QPointer, so a window that already deleted itself is skipped. Several tests
 * also write screenshots through SaveScreenshot.
 */
#include "ProgramFixture.h"
#include "Screenshot.h"
#include "common/Common.h"
#include "do4/editor/DO4Editor.h"
#include "do4/editor/ui/Anchors.h"
#include "do4/editor/ui/BlockListModel.h"
#include "do4/editor/ui/Canvas.h"
#include "do4/editor/ui/ColorRect.h"
#include "do4/editor/ui/PickerButton.h"
#include "do4/editor/ui/WindowSplitter.h"
#include "do4/model/NewDocTemplate.h"
#include "shell/MessageText.h"
#include "shell/WindowMenuItem.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// The window's controls in their order of creation.
const char *const kControls[] = {"CloseTimer", "wspBlock", "NewBB", "BackBB", "ForeBB", "DeleteBB",
    "SaveBB", "UpBB", "DownBB", "InfoBtn(0)", "ListPP", "lb", "InfoPP", "DebgEF", "blockEF", "flb",
    "FindResEF", "blockUpEF", "TypeLB", "BlockNameEF", "NextLB", "NextPM", "IDNumLB", "ApplyPB",
    "Placard1", "BlockPP", "FalsePM", "BlockPanelLB(1)", "FileNameEF", "BlockPanelLB(11)",
    "SelectPB", "BlockPanelLB(12)", "FilePathEF", "TNameInVisLB(1)", "TNameInVisLB(2)",
    "TNameInVisLB(4)", "TNameInVisLB(5)", "TNameInVisLB(6)", "ComEF", "TNameInVisLB(7)",
    "WaitTimeEF", "BlockPanelLB(14)", "BlockPanelLB(13)", "TNameInVisLB(8)", "CalcEqLB",
    "BlockPanelLB(6)", "CalcOpePM", "BlockPanelLB(9)", "BlockPanelLB(2)", "BlockPanelLB(4)",
    "CompOpePM", "CalcVarTypePM(0)", "CalcVarTypePM(1)", "CompVarTypePM", "BlockPanelLB(10)",
    "CalcSizeCB(1)", "BlockPanelLB(7)", "CalcSizeCB(2)", "BlockPanelLB(8)", "CalcSizeCB(0)",
    "CompSizeCB(0)", "BlockPanelLB(3)", "BlockPanelLB(5)", "CompSizeCB(1)", "PoseSpeedEF",
    "BlockPanelLB(0)", "BlockPanelLB(15)", "plb", "pcv", "LEDEF(0)", "LEDEF(2)", "LedLB(2)",
    "LedLB(0)", "LEDRT(0)", "LEDEF(1)", "LedLB(1)", "LEDRT(1)", "LEDRT(2)", "LedEyeBothCB",
    "RWVarLB", "CompVarTF(0)", "CompVarPM(0)", "CompVarTF(1)", "CompVarPM(1)", "CalcVarTF(0)",
    "CalcVarPM(0)", "CalcVarTF(1)", "CalcVarPM(1)", "CalcVarPM(2)", "CalcVarTF(2)", "BusyWaitCB(0)",
    "BusyWaitCB(1)", "RWVarEF", "RWVarPM", "InfoBtn(1)", "InfoBtn(2)", "SearchEF", "SrhDelCV",
    "FindTimer", "FindingTimer", "RowOrderCheckTimer", "DebugUpBB", "blockSameCB", "ReturnCB",
    "CheckPanelTimer", "blockSameCB1", "SaveFolderBB", "AutoOrderBB", "ReNumberBB1"};

// Reads a fixture file from the directory given by the RORU_DO4_FIXTURES build definition; if the
// file cannot be opened the result is an empty array, so a missing fixture shows up as failing
// comparisons later rather than here.
QByteArray FixtureText(const char *name)
{
    QFile f(QDir(QStringLiteral(RORU_DO4_FIXTURES)).filePath(QLatin1String(name)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString Cell(DO4Editor *w, int row, int column)
{
    // Display text of one list cell, read through the model rather than the view, so it does not
    // depend on column widths or scrolling.
    return w->lbModel()->index(row, column).data().toString();
}

// `w`'s place in the window's content.
QRect InContent(DO4Editor *w, QWidget *control)
{
    // Maps the control's top-left corner into central-widget coordinates and keeps its size, so
    // controls on different panes and pages can be compared in one coordinate system.
    return QRect(control->mapTo(w->centralWidget(), QPoint(0, 0)), control->size());
}

void SelectRow(DO4Editor *w, int row)
{
    // Selecting through the view rather than the model lets the editor react as to a user's click;
    // the tests then expect NowSelect and the block page to follow.
    w->lb()->selectRow(row);
}

int RowOfType(DO4Editor *w, int type)
{
    // Linear scan over the listed blocks, returning the first row whose block has the type, or -1
    // when none does.
    for (int r = 0; r < w->lbModel()->rowCount(); ++r)
        if (w->lbModel()->BlockAt(r)->mType == type)
            return r;
    return -1;
}

} // namespace

// QtTest runs the private slots in declaration order, each between init and cleanup; every _data
// slot supplies rows for the slot of the same name.
class tst_DO4Editor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void builtWindowBeforeItsProgram();
    void everyControlByItsName();
    void timersAreSingleShotAndOff_data();
    void timersAreSingleShotAndOff();
    void openedWindowShowsItsStartingState();
    void templateRows();
    void fixtureRows_data();
    void fixtureRows();
    void loadNotesShowUnderThePanes();
    void loadNotesAreReadableWithoutATooltip();
    void blockPageFollowsTheSelectedType_data();
    void blockPageFollowsTheSelectedType();
    void infoButtonsSwitchThePages();
    void splitterKeepsItsMinimumAreas();
    void resizeKeepsTheAnchors();
    void tinyWindowHidesButBreaksNothing();
    void backAndForeStayClearOfUp_data();
    void backAndForeStayClearOfUp();
    void selectedPoseRowShowsItsLeds();
    void falsePopupShowsItsWholeText();
    void editsArmTheirTimers();
    void draggedRowMovesAndArmsTheOrderCheck();
    void pickersListTheMemoryMap();
    void saveErrorIsShown();
    void closingLeavesTheWindowMenu();
    void pagesShowNoClippedOrOverlappingControl_data();
    void pagesShowNoClippedOrOverlappingControl();

private:
    // Loads text into the current window under the given file name (empty for an unsaved program)
    // and registers the window in the window menu.
    DO4Editor *Open(const QByteArray &text, const QString &file = QString());
    // Guarded pointer that becomes null when the window deletes itself, which
    // closingLeavesTheWindowMenu relies on.
    QPointer<DO4Editor> mWin;
};

void tst_DO4Editor::initTestCase()
{
    // Globals are reset before being initialised so the run starts from a known state;
    // pickersListTheMemoryMap later reads Common::G().MemMapLines from them.
    Common::ResetGlobals();
    Common::InitGlobals();
}

void tst_DO4Editor::init()
{
    // Each test function and each data row gets a new window that has loaded nothing yet.
    mWin = new DO4Editor;
}

void tst_DO4Editor::cleanup()
{
    // If the window is already gone, data() returns null and deleting it does nothing.
    delete mWin.data();
}

DO4Editor *tst_DO4Editor::Open(const QByteArray &text, const QString &file)
{
    // ShowData runs first, so the window-menu entry is made for a window that already holds its
    // program.
    mWin->ShowData(file, text);
    AddWindowMenuItem(mWin);
    return mWin;
}

void tst_DO4Editor::builtWindowBeforeItsProgram()
{
    // State straight after construction, before ShowData: hidden, empty document, selection
    // markers at -1 and both LED colours black.
    DO4Editor *w = mWin;
    QVERIFY(!w->isVisible());
    // Without a program the window keeps the plain DO4Editor title and its 950 × 620 designed
    // content size.
    QCOMPARE(w->windowTitle(), QStringLiteral("DO4Editor"));
    QCOMPARE(w->centralWidget()->size(), QSize(950, 620));
    QVERIFY(w->Doc().mBlock.isEmpty());
    QVERIFY(w->ForeBackList().isEmpty());
    QCOMPARE(w->ForeBackNum(), -1);
    QCOMPARE(w->NowSelect(), -1);
    QCOMPARE(w->NowSelID(), 0);
    QCOMPARE(w->NowSelJp1(), 0);
    QCOMPARE(w->NowSelJp2(), 0);
    QCOMPARE(w->Type(), 0);
    QCOMPARE(w->AddType(), 0);
    QVERIFY(w->File().isEmpty() && w->Doc().mDataUTF.isEmpty() && w->AddName().isEmpty());
    QVERIFY(!w->Target());
    QCOMPARE(w->LEDEyeLC(), QColor(Qt::black));
    QCOMPARE(w->LEDMouthCx(), QColor(Qt::black));
    // The splitter holds the list and the block panel above it, the info pane below.
    const QList<QPair<QWidget *, bool>> panes = w->wspBlock()->Controls();
    // Controls() pairs each pane with a flag: the two panes above the divider carry true and the
    // info pane false.
    QCOMPARE(panes.size(), 3);
    QCOMPARE(panes[0], qMakePair(static_cast<QWidget *>(w->ListPP()), true));
    QCOMPARE(panes[1], qMakePair(static_cast<QWidget *>(w->BlockPP()), true));
    QCOMPARE(panes[2], qMakePair(static_cast<QWidget *>(w->InfoPP()), false));
}

void tst_DO4Editor::everyControlByItsName()
{
    // Names are collected instead of failing at the first one, so a single failure reports every
    // missing control.
    QStringList missing;
    for (const char *name : kControls) {
        if (!mWin->findChild<QObject *>(QLatin1String(name)))
            missing << QLatin1String(name);
    }
    QCOMPARE(missing, QStringList());
    // Pins the array at 109 names, so adding a control to the window means adding its name here
    // too.
    QCOMPARE(static_cast<int>(std::size(kControls)), 109);
    // Array accessors find their members and nothing at a gap or past the end.
    QVERIFY(mWin->TNameInVisLB(8) && mWin->BlockPanelLB(15) && mWin->InfoBtn(1));
    // TNameInVisLB has indices 1, 2 and 4 to 8 in the list above, so 0 and 3 are gaps; 16 lies
    // past BlockPanelLB's last index, 15.
    QVERIFY(!mWin->TNameInVisLB(0) && !mWin->TNameInVisLB(3) && !mWin->BlockPanelLB(16));
    QVERIFY(!mWin->InfoBtn(3) && !mWin->InfoBtn(-1));
    QCOMPARE(mWin->InfoBtn(2)->objectName(), QStringLiteral("InfoBtn(2)"));
    // Menu items are found in the shared menu bar, also when nested.
    QCOMPARE(mWin->FileClose()->objectName(), QStringLiteral("FileClose"));
    QCOMPARE(mWin->FileQuit()->menuRole(), QAction::QuitRole);
    QVERIFY(mWin->WinSepDO4Item()->isSeparator());
}

void tst_DO4Editor::timersAreSingleShotAndOff_data()
{
    // Each row names one timer and the interval in milliseconds it must have after loading.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("periodMs");
    QTest::newRow("close") << "CloseTimer" << 100;
    QTest::newRow("find") << "FindTimer" << 500;
    QTest::newRow("finding") << "FindingTimer" << 5;
    QTest::newRow("row order") << "RowOrderCheckTimer" << 150;
    QTest::newRow("check panel") << "CheckPanelTimer" << 300;
}

void tst_DO4Editor::timersAreSingleShotAndOff()
{
    QFETCH(QString, name);
    QFETCH(int, periodMs);
    // The template is loaded first, so the check holds after ShowData and not only after
    // construction.
    Open(NewDocumentText());
    auto *timer = mWin->findChild<QTimer *>(name);
    QVERIFY(timer);
    QVERIFY(!timer->isActive());
    QVERIFY(timer->isSingleShot());
    QCOMPARE(timer->interval(), periodMs);
}

void tst_DO4Editor::openedWindowShowsItsStartingState()
{
    DO4Editor *w = Open(NewDocumentText());
    QVERIFY(w->isVisible());
    // An unsaved program takes the title Untitled.DO4 instead of the empty window's DO4Editor.
    QCOMPARE(w->windowTitle(), QStringLiteral("Untitled.DO4"));
    QCOMPARE(w->InfoPP()->currentIndex(), 1);
    QVERIFY(w->InfoBtn(1)->isChecked() && !w->InfoBtn(2)->isChecked());
    QVERIFY(!w->InfoBtn(0)->isVisible() && !w->DebugUpBB()->isVisible());
    QVERIFY(!w->blockUpEF()->isVisible());
    // The block text spans the full 950-pixel content width, and the info pane's controls fill its
    // height.
    QCOMPARE(w->blockEF()->width(), 950);
    QCOMPARE(w->blockEF()->height(), w->InfoPP()->height());
    QCOMPARE(w->flb()->height(), w->InfoPP()->height());
    QCOMPARE(w->lb()->height(), w->ListPP()->height());
    QCOMPARE(w->TypeLB()->text(), QStringLiteral("Not selected"));
    QCOMPARE(w->BlockPP()->currentIndex(), 0);
    // With nothing selected the Next popup holds a single item.
    QCOMPARE(w->NextPM()->count(), 1);
    for (QWidget *hidden : std::initializer_list<QWidget *> {
             w->BlockNameEF(), w->NextLB(), w->NextPM(), w->IDNumLB(), w->ApplyPB(), w->ReturnCB()})
        QVERIFY2(!hidden->isVisible(), qPrintable(hidden->objectName()));
    // Both wait boxes stand in the address row.
    QCOMPARE(InContent(w, w->BusyWaitCB(0)).top(), 229);
    QCOMPARE(InContent(w, w->BusyWaitCB(1)).top(), 229);
    // Back, Fore, Delete, Up and Down all start disabled in a freshly loaded program.
    for (QToolButton *b : {w->BackBB(), w->ForeBB(), w->DeleteBB(), w->UpBB(), w->DownBB()})
        QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
    // A new program has never been saved: Save is offered, as the File menu offers it.
    QVERIFY(w->SaveBB()->isEnabled());
    for (QToolButton *b : {w->NewBB(), w->AutoOrderBB(), w->ReNumberBB1()})
        QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
    // SaveFolderBB stays off while the program has no file; saveErrorIsShown finds it on once a
    // file name is given.
    QVERIFY(!w->SaveFolderBB()->isEnabled());
    // The servo rows replace the placeholders: servos 2 to 21.
    QTableWidget *plb = w->plb();
    // Twenty rows with servo numbers 2 to 21 in column 0; the number column cannot be edited,
    // column 3 can.
    QCOMPARE(plb->rowCount(), 20);
    QCOMPARE(plb->item(0, 0)->text(), QStringLiteral("2"));
    QCOMPARE(plb->item(19, 0)->text(), QStringLiteral("21"));
    QCOMPARE(plb->item(5, 1)->text(), QStringLiteral("0"));
    QCOMPARE(plb->item(5, 2)->text(), QStringLiteral("0"));
    QCOMPARE(plb->item(5, 3)->text(), QString());
    QVERIFY(!(plb->item(5, 0)->flags() & Qt::ItemIsEditable));
    QVERIFY(plb->item(5, 3)->flags() & Qt::ItemIsEditable);
    // The second Calc source waits for an operator; its caption stays grey.
    for (QWidget *off : std::initializer_list<QWidget *> {w->CalcVarTypePM(1), w->CalcVarTF(1),
             w->CalcVarPM(1), w->CalcSizeCB(1), w->BlockPanelLB(10)})
        QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
    QVERIFY(w->CompSizeCB(1)->isEnabled() && w->CalcSizeCB(0)->isEnabled());
    // The Calc operator list has U+2212 as its third entry, while the Compare list has an ASCII
    // hyphen at index 6; both are compared by exact text.
    QCOMPARE(w->CalcOpePM()->itemText(2), QString(QChar(0x2212)));
    QCOMPARE(w->CompOpePM()->itemText(6), QStringLiteral("-"));
}

void tst_DO4Editor::templateRows()
{
    DO4Editor *w = Open(NewDocumentText());
    // A separate Do4Document parsed from the same text gives the expected counts without going
    // through the window.
    Do4Document model;
    model.ShowData(QString(), NewDocumentText());
    // The list leaves out mBlock[0]: row r shows mBlock[r + 1], so there is one row fewer than
    // there are blocks.
    QCOMPARE(w->lbModel()->rowCount(), model.mBlock.size() - 1);
    QCOMPARE(w->lbModel()->columnCount(), 11);
    QStringList headings;
    for (int c = 0; c < 11; ++c)
        headings << w->lbModel()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    QCOMPARE(headings, QString("ID Type Name Next False Data L R M Speed W").split(' '));
    QCOMPARE(Cell(w, 0, 1), QStringLiteral("START"));
    // Column 0 is the ID padded with zeros to three digits, e.g. ID 1 shows as 001.
    QCOMPARE(Cell(w, 0, 0), QStringLiteral("%1").arg(model.mBlock[1]->mID, 3, 10, QChar('0')));
    // The model's blocks themselves are listed, not copies.
    QCOMPARE(w->lbModel()->BlockAt(0).get(), w->Doc().mBlock[1].get());
}

void tst_DO4Editor::fixtureRows_data()
{
    QTest::addColumn<int>("row");
    // Expected texts for chosen rows of every_type.DO4; the END row's Name cell is compared
    // together with its surrounding spaces.
    QTest::addColumn<QStringList>("cells"); // ID, Type, Name, Next
    QTest::newRow("start") << 0 << QStringList({"001", "START", "", "ID2"});
    QTest::newRow("pose") << 1 << QStringList({"002", "POSE", QString::fromUtf8("立つ"), "ID3"});
    QTest::newRow("compare") << 2
                             << QStringList({"003", "Comp", QString::fromUtf8("比べる"), "ID4"});
    QTest::newRow("end") << 14 << QStringList({"015", "END", "   END   ", ""});
}

void tst_DO4Editor::fixtureRows()
{
    QFETCH(int, row);
    QFETCH(QStringList, cells);
    DO4Editor *w = Open(FixtureText("every_type.DO4"));
    QVERIFY(w->lbModel()->rowCount() > row);
    QCOMPARE(Cell(w, row, 0), cells[0]);
    QCOMPARE(Cell(w, row, 1), cells[1]);
    QCOMPARE(Cell(w, row, 2), cells[2]);
    QCOMPARE(Cell(w, row, 3), cells[3]);
    const MEditClass &b = *w->lbModel()->BlockAt(row);
    // kTagRole gives the raw numbers behind the ID and Type texts, so the formatting and the
    // values are checked separately.
    QCOMPARE(w->lbModel()->index(row, 0).data(BlockListModel::kTagRole).toInt(), b.mID);
    QCOMPARE(w->lbModel()->index(row, 1).data(BlockListModel::kTagRole).toInt(), b.mType);
    // Only POSE rows carry LED colours for their L, R and M cells.
    const QVariant led = w->lbModel()->index(row, 6).data(BlockListModel::kTagRole);
    // Compares having a QColor with being a POSE row, so both a missing colour and a stray one
    // fail.
    QCOMPARE(led.userType() == QMetaType::QColor, b.mType == MEditClass::kTypePose);
}

void tst_DO4Editor::loadNotesShowUnderThePanes()
{
    // A jump to an address where no block starts is kept, and the window says so.
    QByteArray text = FixtureText("every_type.DO4");
    // The search text is 13 characters long, so at + 13 is the first hex digit after 0x; replacing
    // 8 characters there makes the jump address 00000007.
    const qsizetype at = text.indexOf("<jump adr=\"0x");
    QVERIFY(at >= 0);
    text.replace(at + 13, 8, "00000007");
    DO4Editor *w = Open(text);
    QVERIFY(!w->Doc().mLoadNotes.isEmpty());
    auto *notes = w->findChild<QLabel *>(QStringLiteral("NotesLB"));
    QVERIFY(notes && notes->isVisible());
    QVERIFY(notes->text().contains(QStringLiteral("name no block")));
    // Bytes the card encoding cannot read are named too, with the rest.
    QByteArray unreadable = FixtureText("every_type.DO4");
    unreadable.replace("name=\"Bits\"", "name=\"B\xff\xfets\"");
    // A second window on the stack, never entered in the window menu, loads the damaged name and
    // is destroyed when the test ends.
    DO4Editor other;
    other.ShowData(QString(), unreadable);
    auto *otherNotes = other.findChild<QLabel *>(QStringLiteral("NotesLB"));
    QVERIFY2(otherNotes->toolTip().contains(QStringLiteral("cannot read")),
        qPrintable(otherNotes->toolTip()));
    // One note per tooltip line: n notes give n − 1 line breaks.
    QCOMPARE(otherNotes->toolTip().count(u'\n'), other.Doc().mLoadNotes.size() - 1);
    QCOMPARE(other.centralWidget()->size(), QSize(950, 620));
    // The notes take no room from the panes.
    QCOMPARE(w->centralWidget()->size(), QSize(950, 620));

    // A program with no load notes keeps the status bar hidden.
    DO4Editor clean;
    clean.ShowData(QString(), NewDocumentText());
    QVERIFY(!clean.statusBar()->isVisible());
}

void tst_DO4Editor::loadNotesAreReadableWithoutATooltip()
{
    // Several remarks at once: a byte-order mark, unreadable bytes and a jump
    // to where no block starts.
    QByteArray text = "\xEF\xBB\xBF" + FixtureText("every_type.DO4");
    // Same damaged name as in the previous test, now combined with the jump edit below.
    text.replace("name=\"Bits\"", "name=\"B\xff\xfets\"");
    const qsizetype at = text.indexOf("<jump adr=\"0x");
    QVERIFY(at >= 0);
    // Same offset arithmetic as in loadNotesShowUnderThePanes.
    text.replace(at + 13, 8, "00000007");
    DO4Editor *w = Open(text);
    // Waits until the window is exposed, so label widths and font metrics come from the real
    // layout.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // At least three notes are expected, one for each kind of damage made above.
    QVERIFY(w->Doc().mLoadNotes.size() >= 3);
    auto *notes = w->findChild<QLabel *>(QStringLiteral("NotesLB"));
    QVERIFY(notes && notes->isVisible());
    // At the window's normal size: at most two lines, none wider than the label.
    const QStringList lines = notes->text().split(QLatin1Char('\n'));
    QVERIFY2(lines.size() <= 2, qPrintable(notes->text()));
    for (const QString &line : lines)
        QVERIFY2(notes->fontMetrics().horizontalAdvance(line) <= notes->width(), qPrintable(line));
    QVERIFY(notes->height() >= notes->sizeHint().height());
    QVERIFY(SaveScreenshot(w, QStringLiteral("DO4Editor_notes.png")));
    // The rest on demand, in the window.
    auto *more = w->findChild<QToolButton *>(QStringLiteral("MoreBB"));
    QVERIFY(more);
    // The more button is clicked only when it is shown; if every note already fits, the check
    // below runs on the text as it is.
    if (more->isVisible())
        QTest::mouseClick(more, Qt::LeftButton);
    // Spaces and line breaks are removed from both sides, because the label may wrap a note across
    // lines.
    const QString shown = notes->text().remove(QLatin1Char('\n')).remove(QLatin1Char(' '));
    for (const QString &note : std::as_const(w->Doc().mLoadNotes))
        QVERIFY2(shown.contains(QString(note).remove(QLatin1Char(' '))), qPrintable(note));
    // QTRY_VERIFY lets the relayout after the click finish before the heights are compared.
    QTRY_VERIFY(notes->height() >= notes->sizeHint().height());
    QVERIFY(SaveScreenshot(w, QStringLiteral("DO4Editor_notes_open.png")));
}

void tst_DO4Editor::blockPageFollowsTheSelectedType_data()
{
    // Block type number and the BlockPP page index it must show; START and END share page 4, Call
    // and Write share page 5.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("page");
    QTest::newRow("POSE") << 0 << 1;
    QTest::newRow("Comp") << 1 << 2;
    QTest::newRow("Calc") << 2 << 3;
    QTest::newRow("START") << 3 << 4;
    QTest::newRow("END") << 4 << 4;
    QTest::newRow("Call") << 5 << 5;
    QTest::newRow("Write") << 8 << 5;
    QTest::newRow("REM") << 9 << 6;
    QTest::newRow("WAIT") << 10 << 7;
}

void tst_DO4Editor::blockPageFollowsTheSelectedType()
{
    QFETCH(int, type);
    QFETCH(int, page);
    DO4Editor *w = Open(FixtureText("every_type.DO4"));
    const int row = RowOfType(w, type);
    QVERIFY(row >= 0);
    SelectRow(w, row);
    QCOMPARE(w->NowSelect(), row);
    QCOMPARE(w->Type(), type);
    QCOMPARE(w->BlockPP()->currentIndex(), page);
    QCOMPARE(w->TypeLB()->text(), Common::BlockTypeName(type));
    QVERIFY(w->IDNumLB()->isVisible() && w->BlockNameEF()->isVisible());
    // The block text pane shows the target's mBlockUTF with CRLF line ends turned into LF.
    QCOMPARE(w->blockEF()->toPlainText(), QString(w->Target()->mBlockUTF).replace("\r\n", "\n"));
    // Clearing the selection drops the target; the test then expects NowSelJp2 at -2, not the 0 of
    // a new window.
    w->lb()->clearSelection();
    QCOMPARE(w->NowSelect(), -1);
    QVERIFY(!w->Target());
    QCOMPARE(w->NowSelJp2(), -2);
}

void tst_DO4Editor::infoButtonsSwitchThePages()
{
    DO4Editor *w = Open(NewDocumentText());
    QTest::mouseClick(w->InfoBtn(2), Qt::LeftButton);
    QCOMPARE(w->InfoPP()->currentIndex(), 2);
    QVERIFY(w->InfoBtn(2)->isChecked() && !w->InfoBtn(1)->isChecked());
    QVERIFY(w->flb()->isVisible() && w->FindResEF()->isVisible());
    QTest::mouseClick(w->InfoBtn(1), Qt::LeftButton);
    QCOMPARE(w->InfoPP()->currentIndex(), 1);
    QVERIFY(w->InfoBtn(1)->isChecked() && !w->InfoBtn(2)->isChecked());
    // The pressed button stays pressed when clicked again: one page is always chosen.
    QTest::mouseClick(w->InfoBtn(1), Qt::LeftButton);
    QCOMPARE(w->InfoPP()->currentIndex(), 1);
    QVERIFY(w->InfoBtn(1)->isChecked() && !w->InfoBtn(2)->isChecked());
    // The clear button empties the find field and brings back the block text.
    QTest::mouseClick(w->InfoBtn(2), Qt::LeftButton);
    // Switching to page 2 first makes the return to page 1 below a result of the clear.
    w->SearchEF()->setText(QStringLiteral("medit"));
    // Clicked at (8, 8), a point inside the small clear control.
    QTest::mouseClick(w->SrhDelCV(), Qt::LeftButton, {}, QPoint(8, 8));
    QVERIFY(w->SearchEF()->text().isEmpty());
    QCOMPARE(w->InfoPP()->currentIndex(), 1);
    QVERIFY(w->InfoBtn(1)->isChecked() && !w->InfoBtn(2)->isChecked());
}

void tst_DO4Editor::splitterKeepsItsMinimumAreas()
{
    DO4Editor *w = Open(FixtureText("every_type.DO4"));
    WindowSplitter *divider = w->wspBlock();
    // Dragged up by the mouse: the panes above end at it, the pane below starts under it.
    QTest::mousePress(divider, Qt::LeftButton, {}, QPoint(400, 5));
    // The move is sent as a QMouseEvent with the left button in its held buttons, so the divider
    // treats it as a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(400, -95), divider->mapToGlobal(QPointF(400, -95)),
        Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(divider, &move);
    QTest::mouseRelease(divider, Qt::LeftButton, {}, QPoint(400, -95));
    // The info pane starts at 463 in the designed layout (see tinyWindowHidesButBreaksNothing);
    // 100 up gives 363, and the divider sits 13 above it at 350.
    QCOMPARE(divider->y(), 350);
    QCOMPARE(w->ListPP()->geometry().bottom() + 1, 350);
    QCOMPARE(w->BlockPP()->geometry().bottom() + 1, 350);
    QCOMPARE(w->InfoPP()->y(), 363);
    // Bottom 596 is 463 + 134 − 1 from the designed info pane: the drag moves its top, not its
    // bottom.
    QCOMPARE(w->InfoPP()->geometry().bottom(), 596);
    QCOMPARE(w->lb()->height(), w->ListPP()->height());
    // Neither area gets under 35 pixels, counted from the block panel's top.
    divider->MoveTo(0);
    QCOMPARE(divider->y(), 137 + 35);
    QVERIFY(w->BlockPP()->height() >= 35);
    divider->MoveTo(10000);
    // At the lower limit the info pane keeps 35 pixels below the divider's bottom edge.
    QCOMPARE(w->InfoPP()->geometry().bottom() - divider->geometry().bottom(), 35);
    QCOMPARE(divider->geometry().bottom() + 1, w->InfoPP()->y() - 3);
    // A taller window keeps the divider's distance to the bottom edge.
    divider->MoveTo(400);
    // After MoveTo(400) the height grows by 100 and the divider ends at 500, so it moves with the
    // bottom edge.
    w->resize(w->width(), w->height() + 100);
    QTRY_COMPARE(w->centralWidget()->height(), 720);
    QCOMPARE(divider->y(), 500);
    QCOMPARE(w->InfoPP()->y(), 513);
    // Dragged up as far as it goes, then the window made lower: the divider
    // still keeps the panes above it their 35 pixels, and the info pane stays
    // below it, off the toolbar and the list.
    divider->MoveTo(0);
    // Outer height minus content height is what frame and bars take; adding 460 asks for a content
    // height of 460.
    w->resize(w->width(), w->height() - w->centralWidget()->height() + 460);
    QTRY_COMPARE(w->centralWidget()->height(), 460);
    QCOMPARE(divider->y(), 137 + 35);
    QVERIFY(w->InfoPP()->y() > divider->geometry().bottom());
    QVERIFY(w->ListPP()->height() >= 35);
    // Taller again, the divider goes back to where it was put.
    w->resize(w->width(), w->height() - w->centralWidget()->height() + 720);
    QTRY_COMPARE(w->centralWidget()->height(), 720);
    // The divider stays at its limit 137 + 35 because MoveTo(0) put it there, and the info pane's
    // bottom follows the 100 extra pixels to 696.
    QCOMPARE(divider->y(), 137 + 35);
    QCOMPARE(w->InfoPP()->geometry().bottom(), 596 + 100);
}

// Back and Fore are centred in the toolbar, but never under Up and the
// buttons right of it; they leave the buttons at the left free as long as the
// window leaves room for all.
void tst_DO4Editor::backAndForeStayClearOfUp_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("designed width") << 950;
    QTest::newRow("just below the width where they met") << 690;
    QTest::newRow("narrowest that holds every toolbar button") << 650;
}

void tst_DO4Editor::backAndForeStayClearOfUp()
{
    QFETCH(int, width);
    DO4Editor *w = Open(FixtureText("every_type.DO4"));
    w->resize(width, w->height());
    QTRY_COMPARE(w->centralWidget()->width(), width);
    // Back and Fore are checked as one rectangle, their union.
    const QRect pair = w->BackBB()->geometry().united(w->ForeBB()->geometry());
    for (QToolButton *right : {w->UpBB(), w->DownBB(), w->DeleteBB(), w->ReNumberBB1()})
        QVERIFY2(!pair.intersects(right->geometry()), qPrintable(right->objectName()));
    // Strictly left of Up, not only free of overlap.
    QVERIFY(pair.right() < w->UpBB()->x());
    if (width == 950)
        QCOMPARE(w->BackBB()->x(), (950 - 80) / 2);
    if (width == 650)
        QVERIFY(SaveScreenshot(w, QStringLiteral("DO4Editor_narrow.png")));
}

// A selected POSE row keeps its eye and mouth colours in its L, R and M cells.
void tst_DO4Editor::selectedPoseRowShowsItsLeds()
{
    using namespace Fixture;
    // Fixture helpers build START, one POSE named P, END and the end marker, so list row 1 is the
    // POSE block.
    QByteArray program = Program({Start(2), Pose(QStringLiteral("P"), {3}), End(), Eof()});
    DO4Editor *w = Open(program);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const Do4Document::Block pose = w->lbModel()->BlockAt(1);
    // The colours are written into the block directly, and the selection below makes the list
    // repaint with them.
    pose->mLEDEyeLC = {255, 0, 0};
    pose->mLEDEyeRC = {0, 0, 255};
    pose->mLEDMouthCx = {0, 255, 0};
    SelectRow(w, 1);
    QVERIFY(SaveScreenshot(w, QStringLiteral("DO4Editor_selectedPose.png")));
    QTableView *list = w->lb();
    // The viewport is grabbed to an image and sampled at each LED cell's centre; the point is
    // scaled by the image's device pixel ratio because the grab is in device pixels.
    const QImage shot = list->viewport()->grab().toImage();
    const QColor expected[] = {Qt::red, Qt::blue, Qt::green};
    for (int led = 0; led < 3; ++led) {
        const QRect cell = list->visualRect(w->lbModel()->index(1, BlockListRow::kColLedL + led));
        QCOMPARE(shot.pixelColor(cell.center() * shot.devicePixelRatio()), expected[led]);
    }
    // The other cells of the row show the selection.
    const QRect name = list->visualRect(w->lbModel()->index(1, BlockListRow::kColName));
    // A point 2 pixels into the Name cell must show the active highlight colour.
    QCOMPARE(shot.pixelColor(QPoint(name.left() + 2, name.center().y())),
        list->palette().color(QPalette::Active, QPalette::Highlight));
}

// The Compare page's False popup shows a target that no row holds with its
// words "(as is)" in full.
void tst_DO4Editor::falsePopupShowsItsWholeText()
{
    using namespace Fixture;
    // D's False is its ID + 1, 1234, which no block has.
    DO4Editor *w = Open(Program({Start(2), End(), Comp(QStringLiteral("D"), {2})}));
    // Setting the ID after loading makes the block's False target 1234, which no row holds, so the
    // popup shows the number with (as is).
    w->lbModel()->BlockAt(2)->mID = 1233;
    SelectRow(w, 2);
    QComboBox *popup = w->FalsePM();
    QCOMPARE(popup->currentText(), QStringLiteral("1234 (as is)"));
    const QFontMetrics metrics(popup->font());
    // 24 pixels are held back from the popup's width, the same allowance
    // pagesShowNoClippedOrOverlappingControl gives combo boxes.
    QVERIFY(metrics.horizontalAdvance(popup->currentText()) <= popup->width() - 24);
}

void tst_DO4Editor::resizeKeepsTheAnchors()
{
    DO4Editor *w = Open(FixtureText("every_type.DO4"));
    // Width of the Data column at 950, kept to compare after the resize.
    const int lbData = w->lb()->columnWidth(5);
    // Fifty pixels wider than designed: right-anchored controls move by 50 and stretching ones
    // grow by 50, e.g. DeleteBB from 905 to 955 and ListPP from 730 to 780.
    w->resize(1000, w->height());
    QTRY_COMPARE(w->centralWidget()->width(), 1000);
    // Back stays centred: (1000 − 80) / 2 = 460, with Fore 40 pixels to its right.
    QCOMPARE(w->BackBB()->x(), 460);
    QCOMPARE(w->ForeBB()->x(), 500);
    QCOMPARE(w->DeleteBB()->x(), 955);
    QCOMPARE(w->UpBB()->x(), 693);
    QCOMPARE(w->NewBB()->x(), 1);
    QCOMPARE(w->InfoPP()->width(), 1000);
    QCOMPARE(w->blockEF()->width(), 1000);
    QCOMPARE(w->flb()->width(), 468);
    QCOMPARE(w->FindResEF()->width(), 530);
    QCOMPARE(w->InfoBtn(1)->x(), 0);
    QCOMPARE(w->SearchEF()->x(), 60);
    QCOMPARE(w->ListPP()->width(), 780);
    QCOMPARE(w->BlockPP()->x(), 780);
    QCOMPARE(w->TypeLB()->x(), 790);
    // Of the list's columns only Data takes the extra 50 pixels while Name stays 110; QTRY allows
    // the column widths to follow the resize later.
    QTRY_COMPARE(w->lb()->columnWidth(5), lbData + 50);
    QCOMPARE(w->lb()->columnWidth(2), 110);
    // Controls on a page keep to the page's edges.
    QCOMPARE(InContent(w, w->RWVarEF()).left(), 877);
    QCOMPARE(InContent(w, w->RWVarLB()).top(), InContent(w, w->RWVarEF()).top());
}

void tst_DO4Editor::tinyWindowHidesButBreaksNothing()
{
    DO4Editor *w = Open(FixtureText("every_type.DO4"));
    // 64 × 64 is far below the designed size; the checks ask only that no child gets a negative
    // size and Back stays at x ≥ 0.
    w->resize(64, 64);
    QTRY_VERIFY(w->centralWidget()->width() <= 64);
    for (QWidget *c : w->centralWidget()->findChildren<QWidget *>()) {
        QVERIFY2(c->width() >= 0 && c->height() >= 0, qPrintable(c->objectName()));
    }
    QVERIFY(w->BackBB()->x() >= 0);
    // Back at the designed size, the designed layout returns.
    w->resize(950, w->height() - w->centralWidget()->height() + 620);
    QTRY_COMPARE(w->centralWidget()->size(), QSize(950, 620));
    QCOMPARE(w->lb()->geometry(), QRect(0, 0, 730, 414));
    QCOMPARE(w->InfoPP()->geometry(), QRect(0, 463, 950, 134));
    QCOMPARE(InContent(w, w->plb()), QRect(735, 141, 210, 201));
    QCOMPARE(w->DeleteBB()->geometry(), QRect(905, 2, 40, 30));
}

void tst_DO4Editor::editsArmTheirTimers()
{
    DO4Editor *w = Open(FixtureText("every_type.DO4"));
    // Typing into the search field arms only FindTimer; the panel check stays off.
    QTest::keyClicks(w->SearchEF(), QStringLiteral("me"));
    QVERIFY(w->FindTimer()->isActive());
    QVERIFY(!w->CheckPanelTimer()->isActive());
    w->ComEF()->setPlainText(QStringLiteral("a comment"));
    QVERIFY(w->CheckPanelTimer()->isActive());
    w->CheckPanelTimer()->stop();
    // Only the editable servo columns arm the panel check.
    w->plb()->item(3, 0)->setText(QStringLiteral("9"));
    QVERIFY(!w->CheckPanelTimer()->isActive());
    w->plb()->item(3, 1)->setText(QStringLiteral("15"));
    QVERIFY(w->CheckPanelTimer()->isActive());
    w->CheckPanelTimer()->stop();
    // A size combo change arms the panel check as well.
    w->CalcSizeCB(2)->setCurrentIndex(2);
    QVERIFY(w->CheckPanelTimer()->isActive());
}

void tst_DO4Editor::draggedRowMovesAndArmsTheOrderCheck()
{
    DO4Editor *w = Open(FixtureText("every_type.DO4"));
    BlockListModel *model = w->lbModel();
    // A smart-pointer handle to the block, so the comparison after the drop needs the very same
    // block, not an equal one.
    const auto moved = model->BlockAt(2);
    // mimeData hands ownership of a new object to the caller; unique_ptr deletes it at the end of
    // the test.
    std::unique_ptr<QMimeData> data(model->mimeData({model->index(2, 0)}));
    // Dropped between rows 5 and 6: the row stands at 5 afterwards.
    model->dropMimeData(data.get(), Qt::MoveAction, 6, 0, QModelIndex());
    QCOMPARE(model->BlockAt(5), moved);
    // Still one row fewer than blocks: the move neither duplicates nor drops a block.
    QCOMPARE(model->rowCount(), w->Doc().mBlock.size() - 1);
    QVERIFY(w->RowOrderCheckTimer()->isActive());
    // A drop onto a row is never taken: rows are not overwritten.
    QVERIFY(!(model->flags(model->index(3, 0)) & Qt::ItemIsDropEnabled));
}

void tst_DO4Editor::pickersListTheMemoryMap()
{
    DO4Editor *w = Open(NewDocumentText());
    // Reference to the globally loaded memory-map lines; each picker must list all of them in
    // order.
    const QStringList &lines = Common::G().MemMapLines;
    QVERIFY(!lines.isEmpty());
    for (PickerButton *p : {w->RWVarPM(), w->CompVarPM(0), w->CompVarPM(1), w->CalcVarPM(0),
             w->CalcVarPM(1), w->CalcVarPM(2)}) {
        QCOMPARE(p->RowCount(), lines.size());
        QCOMPARE(p->RowText(0), lines.first());
    }
    // Opened, the popup lists every line; the same line picked twice reports twice.
    PickerButton *picker = w->RWVarPM();
    // aboutToShow is emitted by hand, so the menu fills as on opening without a popup being shown.
    emit picker->menu()->aboutToShow();
    QCOMPARE(picker->menu()->actions().size(), lines.size());
    QCOMPARE(picker->menu()->actions().last()->text(), lines.last());
    QSignalSpy picked(picker, &PickerButton::Change);
    // Triggering the same action twice must report twice, and the second report carries index 3.
    picker->menu()->actions()[3]->trigger();
    picker->menu()->actions()[3]->trigger();
    QCOMPARE(picked.size(), 2);
    QCOMPARE(picked[1][0].toInt(), 3);
}

void tst_DO4Editor::saveErrorIsShown()
{
    // QTemporaryDir removes its folder and the files in it when the test ends.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("walk.DO4"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(FixtureText("every_type.DO4"));
    out.close();
    // Opened with a file name on disk: SaveFolderBB turns on and Save turns off, unlike the
    // unsaved template.
    DO4Editor *w = Open(FixtureText("every_type.DO4"), file);
    QVERIFY(w->SaveFolderBB()->isEnabled());
    QVERIFY(!w->SaveBB()->isEnabled());
    // A folder where the file should go: the save fails, and the window says why.
    QString shown;
    // The message box is modal and runs its own event loop inside SaveData; this zero-delay timer
    // fires within that loop, reads the box's text and accepts it, so SaveData returns instead of
    // waiting for a user.
    QTimer::singleShot(0, this, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown = MessageText::Whole(box);
            box->accept();
        }
    });
    const QString blocked = dir.filePath(QStringLiteral("folder.DO4"));
    // A directory named like a DO4 file stands where the file would be written, so the save fails.
    QVERIFY(QDir().mkpath(blocked));
    w->SaveData(blocked);
    QVERIFY2(shown.contains(QStringLiteral("folder.DO4")), qPrintable(shown));
    // A failed save leaves the window's file name unchanged.
    QCOMPARE(w->File(), file);
    // Saved to its own file: the backup is made and the document is clean.
    w->SaveData(w->File());
    // The backup takes the name with an x before the extension: walk.DO4 gives walkx.DO4.
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("walkx.DO4"))));
    QVERIFY(!w->IsDirty(false));
}

void tst_DO4Editor::closingLeavesTheWindowMenu()
{
    DO4Editor *w = Open(NewDocumentText());
    // Exactly one entry, and it belongs to this window.
    QCOMPARE(WindowMenuEntries().size(), 1);
    QCOMPARE(WindowMenuEntries().first()->Window(), w);
    // Timers still armed when the window goes end with it, so none fires later.
    const QPointer<QTimer> check = w->CheckPanelTimer();
    const QPointer<QTimer> find = w->FindTimer();
    // Both timers are armed before closing, so the test sees them destroyed with the window
    // instead of left to fire.
    check->start();
    find->start();
    // CloseTimer fires after its 100 ms interval and the window is then deleted; QTRY_VERIFY waits
    // for mWin to become null.
    w->CloseTimer()->start();
    QTRY_VERIFY(mWin.isNull());
    QVERIFY(check.isNull() && find.isNull());
    QVERIFY(WindowMenuEntries().isEmpty());
}

void tst_DO4Editor::pagesShowNoClippedOrOverlappingControl_data()
{
    // Rows with an empty screenshot name are checked but write no image.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("shot");
    QTest::newRow("POSE") << 0 << "DO4Editor-pose.png";
    QTest::newRow("Comp") << 1 << "DO4Editor-compare.png";
    QTest::newRow("Calc") << 2 << "DO4Editor-calc.png";
    QTest::newRow("END") << 4 << "";
    QTest::newRow("Call") << 5 << "DO4Editor-call.png";
    QTest::newRow("Read") << 7 << "";
    QTest::newRow("REM") << 9 << "";
    QTest::newRow("WAIT") << 10 << "";
}

void tst_DO4Editor::pagesShowNoClippedOrOverlappingControl()
{
    QFETCH(int, type);
    QFETCH(QString, shot);
    DO4Editor *w = Open(FixtureText("every_type.DO4"));
    // RowOfType's result is used unchecked, so the fixture must hold a block of every type listed
    // in the data.
    SelectRow(w, RowOfType(w, type));
    QVERIFY(w->BlockPP()->currentIndex() > 0);
    QVERIFY(QTest::qWaitForWindowExposed(w));

    // Every control the user can see, leaves only (no panels or pages).
    QList<QWidget *> shown;
    const QWidget *content = w->centralWidget();
    for (QWidget *c : content->findChildren<QWidget *>()) {
        const QWidget *parent = c->parentWidget();
        // A control sits on a page when its parent's parent is a QStackedWidget, that is when its
        // parent is one page of a stack.
        const bool onPage = parent && parent->parentWidget()
            && qobject_cast<QStackedWidget *>(parent->parentWidget());
        // Stacks themselves are skipped, and isVisibleTo(w) keeps only controls shown on the
        // current page.
        if ((parent == content || onPage) && !qobject_cast<QStackedWidget *>(c)
            && c->isVisibleTo(w))
            shown << c;
    }
    QVERIFY(shown.size() > 20);
    // Every pair is compared once (j > i), in content coordinates, so controls with different
    // parents meet in one plane.
    for (int i = 0; i < shown.size(); ++i) {
        for (int j = i + 1; j < shown.size(); ++j) {
            const QRect a = InContent(w, shown[i]);
            const QRect b = InContent(w, shown[j]);
            QVERIFY2(!a.intersects(b),
                qPrintable(shown[i]->objectName() + " overlaps " + shown[j]->objectName()));
        }
        const QRect r = InContent(w, shown[i]);
        // Right and bottom must stay below 950 and 620, the designed content size.
        QVERIFY2(r.right() < 950 && r.bottom() < 620 && r.left() >= 0,
            qPrintable(shown[i]->objectName() + " leaves the window"));
        // Texts fit their boxes.
        QString text;
        // Room is the widget's width less a fixed allowance per kind: 20 pixels for check boxes, 8
        // for push buttons and 24 for combo boxes, while labels get the full width.
        int room = shown[i]->width();
        if (auto *label = qobject_cast<QLabel *>(shown[i]))
            text = label->text();
        else if (auto *box = qobject_cast<QCheckBox *>(shown[i]))
            text = box->text(), room -= 20;
        else if (auto *button = qobject_cast<QPushButton *>(shown[i]))
            text = button->text(), room -= 8;
        else if (auto *popup = qobject_cast<QComboBox *>(shown[i]))
            text = popup->currentText(), room -= 24;
        // Controls without text, or of other kinds, get only the overlap and bounds checks.
        if (text.isEmpty())
            continue;
        const QFontMetrics metrics(shown[i]->font());
        QVERIFY2(metrics.horizontalAdvance(text) <= room,
            qPrintable(shown[i]->objectName() + " clips " + text));
        // The font's line height must fit within the widget's height too.
        QVERIFY2(metrics.height() <= shown[i]->height(), qPrintable(shown[i]->objectName()));
    }
    if (!shot.isEmpty())
        QVERIFY(SaveScreenshot(w, shot));
}

// QTEST_MAIN creates the QApplication the widgets need and runs every slot; the moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_DO4Editor)
#include "tst_DO4Editor.moc"
