/*
 * Qt Test suite for the DO4 editor window's block list. Each test loads a small program through
 * EditorRows::OpenFile into one temporary folder, clicks rows, toolbar buttons and menu actions,
 * and checks the row order, the button states and the jumps the list shows. Modal windows are
 * answered by a zero-delay timer that must be armed before the click that opens them. The central
 * check compares the list's successors with what RunSuccessors derives from the saved or current
 * file bytes, so the list and the program never disagree.
 */
#include "EditorRows.h"
#include "NewBlockControls.h"
#include "ProgramFixture.h"
#include "Screenshot.h"
#include "common/Common.h"
#include "do4/editor/DO4Editor.h"
#include "do4/editor/NewBlockWin.h"
#include "do4/editor/ui/BlockListModel.h"
#include "shell/MenuBar1.h"
#include "shell/MessageText.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

using namespace Fixture;
using namespace EditorRows;

namespace {

// START, a chain with a Compare block, a block that only falls through, two
// END blocks and a loop that nothing reaches.
QByteArray Walk()
{
    return Program({Start(), Pose(QStringLiteral("A")), Comp(QStringLiteral("C"), {5, 4}),
        Pose(QStringLiteral("B"), {6}), Pose(QStringLiteral("D")), End(),
        Pose(QStringLiteral("E"), {2}), End(QStringLiteral("END2")), Eof()});
}

// Block name -> "next|false" as the window's list shows them, read from the
// cells' tags.
Successors Shown(DO4Editor *w)
{
    // Each Block in this list is dereferenced with `*rows[r]`, so rows hold pointer-like handles.
    const QList<Do4Document::Block> rows = Rows(w);
    const auto target = [&](int row, int column) {
        const QVariant tag = w->lbModel()->index(row, column).data(BlockListModel::kTagRole);
        // A string tag or -1 means the cell has no jump and shows "-". Any other value is a block
        // ID, which NameOf turns into a name. For example, C yields "D|B", because its Next is D
        // and its False is B.
        if (tag.userType() == QMetaType::QString || tag.toInt() == -1)
            return QStringLiteral("-");
        return NameOf(rows, tag.toInt());
    };
    Successors out;
    for (int r = 0; r < rows.size(); ++r)
        out.insert(Key(*rows[r]),
            target(r, BlockListRow::kColNext) + u'|' + target(r, BlockListRow::kColFalse));
    return out;
}

// Runs `answer` on the modal window the next step opens.
void WhenModal(QObject *context, std::function<void(QWidget *)> answer)
{
    // The queued lambda runs only once control returns to an event loop. When the next click opens
    // a modal, that loop is the modal's own exec loop, so the modal is active by then. If no modal
    // is open at that moment, `answer` is never called.
    QTimer::singleShot(0, context, [answer] {
        if (QWidget *modal = QApplication::activeModalWidget())
            answer(modal);
    });
}

// Presses the push button with this object name, such as "DeletePB", on the next modal. If there
// is no button with that name, nothing is clicked.
void AnswerDelete(QObject *context, const char *button)
{
    WhenModal(context, [button](QWidget *modal) {
        if (auto *pb = modal->findChild<QPushButton *>(QLatin1String(button)))
            pb->click();
    });
}

// Arms the answer first and then clicks NewBB, because the click blocks inside the dialog. `type`
// is an index into the dialog's block-type combo box. An empty name keeps the dialog's default
// name for that type.
void AddThroughDialog(QObject *context, DO4Editor *w, int type, const QString &name)
{
    WhenModal(context, [type, name](QWidget *modal) {
        auto *dialog = qobject_cast<NewBlockWin *>(modal);
        if (!dialog)
            return;
        NewBlockControls::BlockPM(dialog)->setCurrentIndex(type);
        if (!name.isEmpty())
            NewBlockControls::NameEF(dialog)->setText(name);
        Click(NewBlockControls::AddPB(dialog));
    });
    Click(w->NewBB());
}

// Performs a drag and drop without a mouse, by asking the model for the row's MIME data and
// dropping it as a move before `dropRow` at the root. No QDrag takes ownership here, so the
// unique_ptr frees the data.
void Drag(DO4Editor *w, const QString &name, int dropRow)
{
    BlockListModel *model = w->lbModel();
    std::unique_ptr<QMimeData> data(model->mimeData({model->index(RowOf(w, name), 0)}));
    model->dropMimeData(data.get(), Qt::MoveAction, dropRow, 0, QModelIndex());
}

} // namespace

class tst_DO4EditorList : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void toolbarFollowsTheSelection_data();
    void toolbarFollowsTheSelection();
    void backAndForeWalkTheSelections();
    void savedProgramRunsWhatTheListShowed_data();
    void savedProgramRunsWhatTheListShowed();
    void orderCheckPutsStartAndEofBack();
    void pendingMoveIsSettledBeforeSaving();
    void pastedBlockKeepsTheFallThroughAboveIt();
    void cancelledDeleteChangesNothing();
    void addDialogOffersTheTypesAndTheirNames();
    void addDialogSaysWhetherItAdded_data();
    void addDialogSaysWhetherItAdded();

private:
    DO4Editor *Open(const QByteArray &program);
    // Created once for the whole test object. Every Open writes walk.DO4 to the same path in this
    // folder.
    QTemporaryDir mDir;
    // A QPointer, so cleanup's delete is harmless if the window is already gone.
    QPointer<DO4Editor> mWin;
};

void tst_DO4EditorList::initTestCase()
{
    // Globals are reset and rebuilt before any editor exists.
    Common::ResetGlobals();
    Common::InitGlobals();
    QVERIFY(mDir.isValid());
}

void tst_DO4EditorList::init()
{
    mWin = new DO4Editor;
}

void tst_DO4EditorList::cleanup()
{
    delete mWin.data();
}

DO4Editor *tst_DO4EditorList::Open(const QByteArray &program)
{
    // Writes `program` to walk.DO4, loads it into mWin, and returns the editor. The callers check
    // the result for null.
    return EditorRows::OpenFile(mWin, mDir.filePath(QStringLiteral("walk.DO4")), program);
}

void tst_DO4EditorList::toolbarFollowsTheSelection_data()
{
    // up, down, delete
    QTest::addColumn<QString>("name");
    // Each row gives the expected state of Up, Down and Delete. START and EOF allow none of them.
    // A cannot go above START, and END2 cannot go below EOF.
    QTest::addColumn<QList<bool>>("enabled");
    QTest::newRow("START") << "START" << QList<bool> {false, false, false};
    QTest::newRow("first after START") << "A" << QList<bool> {false, true, true};
    QTest::newRow("middle") << "B" << QList<bool> {true, true, true};
    QTest::newRow("above EOF") << "END2" << QList<bool> {true, false, true};
    QTest::newRow("EOF") << "EOF" << QList<bool> {false, false, false};
}

void tst_DO4EditorList::toolbarFollowsTheSelection()
{
    QFETCH(QString, name);
    QFETCH(QList<bool>, enabled);
    DO4Editor *w = Open(Walk());
    QVERIFY(w);
    // Right after loading, nothing is selected, so all three buttons are off.
    QVERIFY(!w->UpBB()->isEnabled() && !w->DownBB()->isEnabled() && !w->DeleteBB()->isEnabled());
    ClickRow(w, name);
    QCOMPARE(w->NowSelect(), RowOf(w, name));
    QCOMPARE(Key(*w->Target()), name);
    QCOMPARE(w->UpBB()->isEnabled(), enabled[0]);
    QCOMPARE(w->DownBB()->isEnabled(), enabled[1]);
    QCOMPARE(w->DeleteBB()->isEnabled(), enabled[2]);
    // The selection's jumps are highlighted: C's Next is D, its False B.
    ClickRow(w, QStringLiteral("C"));
    // NowSelJp1 and NowSelJp2 hold block IDs, not row numbers, so the expected value is looked up
    // through BlockAt.
    QCOMPARE(w->NowSelJp1(), w->lbModel()->BlockAt(RowOf(w, QStringLiteral("D")))->mID);
    QCOMPARE(w->NowSelJp2(), w->lbModel()->BlockAt(RowOf(w, QStringLiteral("B")))->mID);
    QVERIFY(SaveScreenshot(w, QStringLiteral("DO4EditorList.png")));
}

void tst_DO4EditorList::backAndForeWalkTheSelections()
{
    DO4Editor *w = Open(Walk());
    QVERIFY(!w->BackBB()->isEnabled() && !w->ForeBB()->isEnabled());
    // Builds a selection history of A, C, B. Back has something to undo, while Fore is at the end
    // of the history.
    for (const char *name : {"A", "C", "B"})
        ClickRow(w, QLatin1String(name));
    QVERIFY(w->BackBB()->isEnabled());
    QVERIFY(!w->ForeBB()->isEnabled());
    Click(w->BackBB());
    // Two steps back from B reach A, the first entry, so Back turns off.
    Click(w->BackBB());
    QCOMPARE(Key(*w->Target()), QStringLiteral("A"));
    QCOMPARE(w->lb()->selectionModel()->selectedRows().value(0).row(), RowOf(w, "A"));
    QVERIFY(!w->BackBB()->isEnabled());
    Click(w->ForeBB());
    QCOMPARE(Key(*w->Target()), QStringLiteral("C"));
    // Renumbering keeps the history on the same blocks.
    Click(w->DownBB());
    QTRY_VERIFY(!w->RowOrderCheckTimer()->isActive());
    Click(w->ReNumberBB1());
    Click(w->BackBB());
    QCOMPARE(Key(*w->Target()), QStringLiteral("A"));
    Click(w->ForeBB());
    Click(w->ForeBB());
    QCOMPARE(Key(*w->Target()), QStringLiteral("B"));
}

// Steps: "NAME" clicks a row; "up", "down", "delete", "auto", "renumber";
// "new:TYPE:NAME" adds through the dialog; "drag:ROW" drops the selected row
// before ROW; "wait" lets the row-order check run.
void tst_DO4EditorList::savedProgramRunsWhatTheListShowed_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("rows");
    // Splits a space-separated literal into the steps or expected row names.
    const auto S = [](const char *text) { return QString::fromLatin1(text).split(u' '); };
    QTest::newRow("up") << S("B up wait") << S("START A B C D END E END2 EOF");
    QTest::newRow("down twice") << S("A down wait down wait") << S("START C B A D END E END2 EOF");
    QTest::newRow("fall-through block moved away")
        << S("D up wait up wait") << S("START A D C B END E END2 EOF");
    QTest::newRow("delete a jump target") << S("B delete") << S("START A C D END E END2 EOF");
    QTest::newRow("delete a fall-through block")
        << S("A delete") << S("START C B D END E END2 EOF");
    QTest::newRow("delete an END") << S("END2 delete") << S("START A C B D END E EOF");
    QTest::newRow("new after the selection")
        << S("A new:0:P1") << S("START A C B D END E END2 P1 EOF");
    // The added block becomes the selection, so "up" moves W1. It ends above END2, which shows
    // that it was added just above EOF.
    QTest::newRow("new wait, then moved")
        << S("B new:10:W1 up wait") << S("START A C B D END E W1 END2 EOF");
    // E, selected in the previous step, is dropped before row 1, directly after START.
    QTest::newRow("drag") << S("E drag:1 wait") << S("START E A C B D END END2 EOF");
    QTest::newRow("auto reorder") << S("auto") << S("START A C D B END E END2 EOF");
    QTest::newRow("moves, auto reorder, renumber")
        << S("B up wait E drag:2 wait auto renumber") << S("START A C D E B END END2 EOF");
}

void tst_DO4EditorList::savedProgramRunsWhatTheListShowed()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, rows);
    DO4Editor *w = Open(Walk());
    const Successors before = Shown(w);
    // A baseline check: right after loading, the list already matches what the original bytes run.
    QCOMPARE(RunSuccessors(Walk()), before);
    for (const QString &step : steps) {
        // Plain steps have no ':', so part[0] is the step itself. Command words are tested before
        // block names, so a block named "up" could not be clicked this way.
        const QStringList part = step.split(u':');
        if (step == u"up")
            Click(w->UpBB());
        else if (step == u"down")
            Click(w->DownBB());
        else if (step == u"wait")
            QTRY_VERIFY(!w->RowOrderCheckTimer()->isActive());
        else if (step == u"delete") {
            // The delete confirmation is modal, so the answer is armed before the click.
            AnswerDelete(this, "DeletePB");
            Click(w->DeleteBB());
        } else if (step == u"auto")
            Click(w->AutoOrderBB());
        else if (step == u"renumber")
            Click(w->ReNumberBB1());
        else if (part[0] == u"new")
            AddThroughDialog(this, w, part[1].toInt(), part[2]);
        else if (part[0] == u"drag")
            Drag(w, Key(*w->Target()), part[1].toInt());
        else
            ClickRow(w, step);
    }
    QCOMPARE(Names(w).join(u' '), rows.join(u' '));
    // The rows the list shows and their jumps are what the saved file runs.
    const Successors shown = Shown(w);
    // Save must be enabled after the steps and disabled again once the file is written.
    QVERIFY(w->SaveBB()->isEnabled());
    Click(w->SaveBB());
    QVERIFY(!w->SaveBB()->isEnabled());
    QFile saved(w->File());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray file = saved.readAll();
    QCOMPARE(RunSuccessors(file), shown);
    QCOMPARE(Shown(w), shown);
    // Reloaded, the list shows the same successors.
    w->ShowData(w->File(), file);
    QCOMPARE(Shown(w), shown);
}

void tst_DO4EditorList::orderCheckPutsStartAndEofBack()
{
    DO4Editor *w = Open(Walk());
    ClickRow(w, QStringLiteral("START"));
    // Dropping START before row 3 removes it from row 0 first, so it lands on row 2. The pending
    // row-order check then puts it back on row 0, and the selection stays on START.
    Drag(w, QStringLiteral("START"), 3);
    QVERIFY(w->RowOrderCheckTimer()->isActive());
    QCOMPARE(RowOf(w, QStringLiteral("START")), 2);
    QTRY_COMPARE(RowOf(w, QStringLiteral("START")), 0);
    QCOMPARE(Key(*w->Target()), QStringLiteral("START"));
    ClickRow(w, QStringLiteral("EOF"));
    // EOF dropped before row 2 is moved back to the last row by the same check. After that, the
    // full order is as it was loaded.
    Drag(w, QStringLiteral("EOF"), 2);
    QTRY_COMPARE(RowOf(w, QStringLiteral("EOF")), w->lbModel()->rowCount() - 1);
    QCOMPARE(Names(w), QStringList({"START", "A", "C", "B", "D", "END", "E", "END2", "EOF"}));
    QCOMPARE(RunSuccessors(w->Doc().mDataNowSJIS), Shown(w));
}

void tst_DO4EditorList::pendingMoveIsSettledBeforeSaving()
{
    DO4Editor *w = Open(Walk());
    ClickRow(w, QStringLiteral("B"));
    // The first move is waited on until Save turns on. The second pair of moves is then left
    // pending while the timer is still running.
    Click(w->UpBB());
    QTRY_VERIFY(w->SaveBB()->isEnabled());
    ClickRow(w, QStringLiteral("D"));
    Click(w->UpBB());
    Click(w->UpBB());
    QVERIFY(w->RowOrderCheckTimer()->isActive());
    const Successors shown = Shown(w);
    // Saving stops the pending check first. The selection stays on D, and the file matches the
    // list captured before the click.
    Click(w->SaveBB());
    QVERIFY(!w->RowOrderCheckTimer()->isActive());
    QCOMPARE(Key(*w->Target()), QStringLiteral("D"));
    QFile saved(w->File());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(RunSuccessors(saved.readAll()), shown);
}

void tst_DO4EditorList::pastedBlockKeepsTheFallThroughAboveIt()
{
    // X runs into the end record only by falling through.
    DO4Editor *w = Open(
        Program({Start(), Pose(QStringLiteral("A")), End(), Pose(QStringLiteral("X")), Eof()}));
    QVERIFY(w);
    ClickRow(w, QStringLiteral("A"));
    // The window is made active before the copy and paste actions are triggered. The menu bar is
    // refreshed before each trigger.
    QApplication::setActiveWindow(w);
    QTRY_COMPARE(QApplication::activeWindow(), w);
    MenuBar1::Get()->Refresh();
    w->EditCopy()->trigger();
    MenuBar1::Get()->Refresh();
    w->EditPaste()->trigger();
    // The pasted copy of A lands above EOF, after X, and is selected.
    QCOMPARE(Names(w), QStringList({"START", "A", "END", "X", "A", "EOF"}));
    QCOMPARE(w->NowSelect(), 4);
    // Even with the paste between them, X still runs into EOF, so its shown Next is EOF and its
    // False is "-".
    QCOMPARE(Shown(w).value(QStringLiteral("X")), QStringLiteral("EOF|-"));
    QCOMPARE(RunSuccessors(w->Doc().mDataNowSJIS), Shown(w));
}

void tst_DO4EditorList::cancelledDeleteChangesNothing()
{
    DO4Editor *w = Open(Walk());
    ClickRow(w, QStringLiteral("B"));
    QString question;
    WhenModal(this, [&question](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box)
            return;
        question = MessageText::Whole(box);
        // Cancel is pressed on the confirmation, so the delete must leave the nine rows and the
        // clean state untouched.
        box->findChild<QPushButton *>(QStringLiteral("CancelPB"))->click();
    });
    Click(w->DeleteBB());
    QCOMPARE(question, QStringLiteral("Do you want to delete the selected block data \"B\" ?"));
    QCOMPARE(Names(w).size(), 9);
    QVERIFY(!w->IsDirty(false));
    // With one END left, that END cannot be deleted.
    AnswerDelete(this, "DeletePB");
    ClickRow(w, QStringLiteral("END2"));
    Click(w->DeleteBB());
    ClickRow(w, QStringLiteral("END"));
    QVERIFY(!w->DeleteBB()->isEnabled());
}

void tst_DO4EditorList::addDialogOffersTheTypesAndTheirNames()
{
    DO4Editor *w = Open(Walk());
    QStringList names;
    // Set to true so that only an explicit read from the dialog can clear it.
    bool startAddable = true;
    bool shot = false;
    WhenModal(this, [&](QWidget *modal) {
        auto *dialog = qobject_cast<NewBlockWin *>(modal);
        if (!dialog)
            return;
        names.append(NewBlockControls::NameEF(dialog)->text());
        shot = SaveScreenshot(dialog, QStringLiteral("NewBlockWin.png"));
        // Switching the type changes the default name. Index 4 gives "   END   ". Index 3 keeps
        // that name but turns Add off.
        NewBlockControls::BlockPM(dialog)->setCurrentIndex(4);
        names.append(NewBlockControls::NameEF(dialog)->text());
        NewBlockControls::BlockPM(dialog)->setCurrentIndex(3);
        startAddable = NewBlockControls::AddPB(dialog)->isEnabled();
        names.append(NewBlockControls::NameEF(dialog)->text());
        Click(NewBlockControls::CancelPB(dialog));
    });
    Click(w->NewBB());
    QCOMPARE(names, QStringList({"POSE XXX", "   END   ", "   END   "}));
    QVERIFY(!startAddable);
    QVERIFY(shot);
    QCOMPARE(Names(w).size(), 9);
    // Added with nothing selected: the new block stands above EOF, selected.
    AddThroughDialog(this, w, 9, QString());
    QCOMPARE(Names(w).size(), 10);
    QCOMPARE(Names(w).at(8), QStringLiteral("//COMMENT//"));
    QCOMPARE(w->NowSelect(), 8);
    QCOMPARE(RunSuccessors(w->Doc().mDataNowSJIS), Shown(w));
}

void tst_DO4EditorList::addDialogSaysWhetherItAdded_data()
{
    // An empty button name means the dialog is closed with the Escape key instead.
    QTest::addColumn<QString>("button"); // none: Escape
    QTest::addColumn<bool>("added");
    QTest::newRow("Add") << "AddPB" << true;
    QTest::newRow("Cancel") << "CancelPB" << false;
    QTest::newRow("Escape") << "" << false;
}

void tst_DO4EditorList::addDialogSaysWhetherItAdded()
{
    QFETCH(QString, button);
    QFETCH(bool, added);
    DO4Editor *w = Open(Walk());
    const qsizetype rows = Names(w).size();
    // The dialog is built directly, not through NewBB. MyShowModal runs it modally and returns
    // whether a block was added, which must match the change in the row count.
    NewBlockWin dialog(w);
    WhenModal(this, [&button](QWidget *modal) {
        if (button.isEmpty())
            QTest::keyClick(modal, Qt::Key_Escape);
        else if (auto *pb = modal->findChild<QPushButton *>(button))
            Click(pb);
    });
    QCOMPARE(dialog.MyShowModal(w), added);
    QCOMPARE(Names(w).size(), rows + (added ? 1 : 0));
}

QTEST_MAIN(tst_DO4EditorList)
#include "tst_DO4EditorList.moc"
