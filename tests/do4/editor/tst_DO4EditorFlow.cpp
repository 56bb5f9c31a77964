// The editor window driven through its controls, each scenario ending in a
// save whose bytes are read back without the program's reader: every block of
// the saved program must run the blocks the list showed.
#include "EditorRows.h"
#include "NewBlockControls.h"
#include "ProgramFixture.h"
#include "SavedFlow.h"
#include "Screenshot.h"
#include "common/Common.h"
#include "do4/editor/BlockJumps.h"
#include "do4/editor/DO4Editor.h"
#include "do4/editor/NewBlockWin.h"
#include "do4/editor/ui/BlockListModel.h"
#include "shell/MenuBar1.h"
#include "shell/MessageText.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace Fixture;
using namespace EditorRows;

namespace {

BlockShape Shape(int type, const char *name, QList<qint32> jumps = {}, bool returns = false)
{
    return {type, QLatin1String(name), jumps, returns};
}

// One entry a row: "next|false" as the row's tags show them, each the row
// of the target, "-" for none (a return, END, EOF) or "#ID" for an ID that
// no row carries.
QStringList Shown(DO4Editor *w)
{
    const QList<Do4Document::Block> rows = Rows(w);
    const auto target = [&](int row, int column) {
        const QVariant tag = w->lbModel()->index(row, column).data(BlockListModel::kTagRole);
        if (tag.userType() == QMetaType::QString || tag.toInt() == -1)
            return QStringLiteral("-");
        for (int r = 0; r < rows.size(); ++r)
            if (rows[r]->mID == tag.toInt())
                return QString::number(r);
        return QStringLiteral("#%1").arg(tag.toInt());
    };
    QStringList out;
    for (int r = 0; r < rows.size(); ++r)
        out.append(target(r, BlockListRow::kColNext) + u'|' + target(r, BlockListRow::kColFalse));
    return out;
}

// Runs `answer` on the next modal window once it is shown; gives up after a
// few seconds without one.
void WhenModal(std::function<void(QWidget *)> answer, int tries = 300)
{
    QTimer::singleShot(10, [answer, tries] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            if (tries > 0)
                WhenModal(answer, tries - 1);
            return;
        }
        answer(modal);
    });
}

// Runs `answer` on the modal window it takes (it returns false for any
// other, such as a question asked first) while `live` holds; gives up after a
// few seconds without one.
void WhenModalTaken(const std::function<bool(QWidget *)> &answer, const std::shared_ptr<bool> &live,
    int tries = 300)
{
    QTimer::singleShot(10, [answer, live, tries] {
        if (!*live)
            return;
        QWidget *modal = QApplication::activeModalWidget();
        if ((!modal || !answer(modal)) && tries > 0)
            WhenModalTaken(answer, live, tries - 1);
    });
}

// Clicks the button of that name in the modal window that `action` opens.
void ClickInModal(const char *button, const std::function<void()> &action)
{
    const auto live = std::make_shared<bool>(true);
    WhenModalTaken(
        [button](QWidget *modal) {
            auto *pb = modal->findChild<QPushButton *>(QLatin1String(button));
            if (pb)
                pb->click();
            return pb != nullptr;
        },
        live);
    action();
    *live = false;
}

void AddThroughDialog(DO4Editor *w, int type, const QString &name)
{
    const auto live = std::make_shared<bool>(true);
    WhenModalTaken(
        [type, name](QWidget *modal) {
            auto *dialog = qobject_cast<NewBlockWin *>(modal);
            if (!dialog)
                return false;
            NewBlockControls::BlockPM(dialog)->setCurrentIndex(type);
            NewBlockControls::NameEF(dialog)->setText(name);
            Click(NewBlockControls::AddPB(dialog));
            return true;
        },
        live);
    Click(w->NewBB());
    *live = false;
}

// While it lives, answers every question about a page's unapplied edits with
// the button `pick` gives, whichever command asks it.
class PanelAnswers
{
public:
    explicit PanelAnswers(std::function<QMessageBox::StandardButton()> pick)
        : mPick(std::move(pick))
    {
        QObject::connect(&mTimer, &QTimer::timeout, [this] { Look(); });
        mTimer.start(5);
    }
    int Asked() const { return mAsked; }
    // What the questions asked explained, one entry a question.
    const QStringList &Explained() const { return mExplained; }

private:
    void Look()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box->objectName() != u"PanelPendingMessage"
            || box->property("answered").toBool())
            return;
        box->setProperty("answered", true);
        ++mAsked;
        mExplained.append(box->informativeText());
        box->button(mPick())->click();
    }
    std::function<QMessageBox::StandardButton()> mPick;
    QTimer mTimer;
    int mAsked = 0;
    QStringList mExplained;
};

// While it lives, closes every message the editor shows, keeping its text.
class EditorMessages
{
public:
    EditorMessages()
    {
        QObject::connect(&mTimer, &QTimer::timeout, [this] { Look(); });
        mTimer.start(5);
    }
    const QStringList &Shown() const { return mShown; }

private:
    void Look()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box->objectName() != u"DO4EditorMessage" || box->property("read").toBool())
            return;
        box->setProperty("read", true);
        mShown.append(MessageText::Whole(box));
        box->button(QMessageBox::Ok)->click();
    }
    QTimer mTimer;
    QStringList mShown;
};

QMessageBox::StandardButton AnswerButton(const QString &answer)
{
    return answer == u"apply"  ? QMessageBox::Apply
        : answer == u"discard" ? QMessageBox::Discard
                               : QMessageBox::Cancel;
}

// The block that `after` shows and `before` did not.
Do4Document::Block AddedRow(
    const QList<Do4Document::Block> &before, const QList<Do4Document::Block> &after)
{
    for (const auto &b : after)
        if (!before.contains(b))
            return b;
    return nullptr;
}

// A pose line that sets servo 2 to `offset` tenths of a degree from its
// home (10.0 degrees unless told), with a move time of `timeMs`.
QString PoseLine(int offset = 100, int timeMs = 500)
{
    QStringList fields;
    for (int id = 1; id <= 24; ++id)
        fields.append(
            id == 2 ? QString::number(Common::G().HomePosition[1] + offset) : QStringLiteral("x"));
    return QStringLiteral("Move(%1,%2)").arg(fields.join(u',')).arg(timeMs);
}

// The row a row goes on to, as "next|false" entries give it.
QString NextOf(const QStringList &flow, int row)
{
    return row >= 0 && row < flow.size() ? flow[row].section(u'|', 0, 0) : QStringLiteral("?");
}

void Drag(DO4Editor *w, int fromRow, int dropRow)
{
    BlockListModel *model = w->lbModel();
    std::unique_ptr<QMimeData> data(model->mimeData({model->index(fromRow, 0)}));
    model->dropMimeData(data.get(), Qt::MoveAction, dropRow, 0, QModelIndex());
}

// Lets a pending row-order check run, returning as soon as it has.
void WaitForOrderCheck(DO4Editor *w)
{
    if (!w->RowOrderCheckTimer()->isActive())
        return;
    QSignalSpy ran(w->RowOrderCheckTimer(), &QTimer::timeout);
    QVERIFY(ran.wait());
}

// A menu item of the window, as the user chooses it while the window is in front.
void Trigger(DO4Editor *w, QAction *item)
{
    QApplication::setActiveWindow(w);
    MenuBar1::Get()->Refresh();
    QVERIFY(item->isEnabled());
    item->trigger();
}

} // namespace

class tst_DO4EditorFlow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pastedCopyGoesToTheBlocksItWentTo_data();
    void pastedCopyGoesToTheBlocksItWentTo();
    void applyThatLeavesAFallThroughKeepsTheFlow_data();
    void applyThatLeavesAFallThroughKeepsTheFlow();
    void unknownBlockShowsTheRecordItRunsInto();
    void randomCommandsRunWhatTheListShowed();
    void applyAfterAnAddKeepsTheNewLink_data();
    void applyAfterAnAddKeepsTheNewLink();
    void returningBlockTakesItsOwnIDPlusOne_data();
    void returningBlockTakesItsOwnIDPlusOne();
    void unappliedEditsAreAskedAboutFirst_data();
    void unappliedEditsAreAskedAboutFirst();
    void pasteOverFromTheKeyboardAndTheEditMenu();
    void pasteWithUnappliedEditsDoesWhatTheAnswerSays_data();
    void pasteWithUnappliedEditsDoesWhatTheAnswerSays();
    void nextPickedBeforeAnAddIsExplained_data();
    void nextPickedBeforeAnAddIsExplained();
    void oneRuleForBlockNames_data();
    void oneRuleForBlockNames();
    void fileWithoutBlocksSavesTheProgramTheListShows_data();
    void fileWithoutBlocksSavesTheProgramTheListShows();

private:
    DO4Editor *Open(const QByteArray &program);
    // Opens the program from a card folder that holds the sound file "voice/new.wav".
    DO4Editor *OpenOnCard(const QByteArray &program);
    // Saves with the Save button and checks the saved bytes against the list.
    void SaveAndCompare(DO4Editor *w);
    QTemporaryDir mDir;
    QPointer<DO4Editor> mWin;
};

void tst_DO4EditorFlow::initTestCase()
{
    Common::ResetGlobals();
    Common::InitGlobals();
    QVERIFY(mDir.isValid());
}

void tst_DO4EditorFlow::init()
{
    mWin = new DO4Editor;
    QGuiApplication::clipboard()->clear();
    Common::G().BlockClipboard.reset();
}

void tst_DO4EditorFlow::cleanup()
{
    delete mWin.data();
}

DO4Editor *tst_DO4EditorFlow::Open(const QByteArray &program)
{
    if (!EditorRows::OpenFile(mWin, mDir.filePath(QStringLiteral("flow.DO4")), program))
        return nullptr;
    mWin->show();
    QApplication::setActiveWindow(mWin);
    MenuBar1::Get()->Refresh();
    return mWin;
}

DO4Editor *tst_DO4EditorFlow::OpenOnCard(const QByteArray &program)
{
    QDir card(mDir.filePath(QStringLiteral("card")));
    if (!card.mkpath(QStringLiteral("voice")))
        return nullptr;
    for (const char *name : {"STARTUP.XML", "voice/new.wav"}) {
        QFile file(card.filePath(QLatin1String(name)));
        if (!file.open(QIODevice::WriteOnly) || file.write("RIFF") != 4)
            return nullptr;
    }
    if (!EditorRows::OpenFile(mWin, card.filePath(QStringLiteral("paste.DO4")), program))
        return nullptr;
    mWin->show();
    QApplication::setActiveWindow(mWin);
    MenuBar1::Get()->Refresh();
    return mWin;
}

void tst_DO4EditorFlow::SaveAndCompare(DO4Editor *w)
{
    // Moved rows are settled first (START and EOF put back), as Save does.
    QVERIFY(w->FlushRowOrder());
    // A jump to a block that is gone shows an ID no row has; saving would ask.
    QVERIFY(w->Doc().DanglingJumpBlocks().isEmpty());
    const QStringList shown = Shown(w);
    const QStringList names = Names(w);
    if (w->SaveBB()->isEnabled())
        Click(w->SaveBB());
    QVERIFY(!w->SaveBB()->isEnabled());
    QFile saved(w->File());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray file = saved.readAll();
    QCOMPARE(SavedFlow::Names(file), names);
    QCOMPARE(SavedFlow::Successors(file), shown);
}

// Steps: "NAME" clicks a row; "copy", "paste", "up", "renumber", "revert",
// "delete", "save"; "new:NAME" adds a POSE block through the dialog; "none"
// clears the selection. `pasted` is the name of the block the pasted copy
// must go on to.
void tst_DO4EditorFlow::pastedCopyGoesToTheBlocksItWentTo_data()
{
    QTest::addColumn<QList<BlockShape>>("program");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("pasted");
    const auto S = [](const char *text) { return QString::fromLatin1(text).split(u' '); };
    const QList<BlockShape> play
        = {Start(2), Pose("A", {3}), Shape(MEditClass::kTypePlay, "S", {4}),
            Shape(MEditClass::kTypeWait, "W", {5}), End("E"), Eof()};
    QTest::newRow("target moved, then renumbered")
        << play << S("S copy E up renumber paste") << "W";
    QTest::newRow("another block deleted, then renumbered")
        << QList<BlockShape> {Start(2), Pose("A", {3}), Pose("B", {4}), Pose("C", {6}),
               Pose("D", {}, true), End("E"), Pose("R", {}, true), Eof()}
        << S("C copy B delete renumber paste") << "E";
    QTest::newRow("program read again by Revert")
        << QList<BlockShape> {Start(2), Pose("C", {4}), End("E"), Pose("X", {3}), Eof()}
        << S("C copy save revert paste") << "E";
    QTest::newRow("freed ID handed to a new block")
        << QList<BlockShape> {Start(2), Pose("C", {3}), End("E"), Eof()}
        << S("C new:N C copy N delete none new:M paste") << "E";
    QTest::newRow("fall-through target renumbered")
        << QList<BlockShape> {Start(2), Pose("C"), Pose("X", {4}), End("E"), Eof()}
        << S("C copy X up renumber paste") << "X";
}

void tst_DO4EditorFlow::pastedCopyGoesToTheBlocksItWentTo()
{
    QFETCH(QList<BlockShape>, program);
    QFETCH(QStringList, steps);
    QFETCH(QString, pasted);
    DO4Editor *w = Open(Program(program));
    QVERIFY(w);
    for (const QString &step : steps) {
        const QStringList part = step.split(u':');
        if (step == u"copy") {
            Trigger(w, w->EditCopy());
        } else if (step == u"paste") {
            Trigger(w, w->EditPaste());
        } else if (step == u"up") {
            Click(w->UpBB());
        } else if (step == u"renumber") {
            Click(w->ReNumberBB1());
        } else if (step == u"revert") {
            Trigger(w, w->FileRevert());
        } else if (step == u"save") {
            Click(w->SaveBB());
        } else if (step == u"delete") {
            ClickInModal("DeletePB", [w] { Click(w->DeleteBB()); });
        } else if (step == u"none") {
            w->lb()->clearSelection();
        } else if (part[0] == u"new") {
            AddThroughDialog(w, MEditClass::kTypePose, part[1]);
        } else {
            ClickRow(w, step);
        }
    }
    // The copy was pasted last and is selected.
    const int copy = w->NowSelect();
    QCOMPARE(copy, w->lbModel()->rowCount() - 2);
    QCOMPARE(Shown(w)[copy].section(u'|', 0, 0), QString::number(RowOf(w, pasted)));
    SaveAndCompare(w);
}

// Apply can leave a block without a jump where the block below it is not
// its ID + 1: the list then shows ID + 1, and so must the saved program.
void tst_DO4EditorFlow::applyThatLeavesAFallThroughKeepsTheFlow_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("edit");
    QTest::newRow("return taken off after a move") << "R"
                                                   << "return";
    QTest::newRow("False set to its own ID + 1 after a move") << "D"
                                                              << "false";
}

void tst_DO4EditorFlow::applyThatLeavesAFallThroughKeepsTheFlow()
{
    QFETCH(QString, block);
    QFETCH(QString, edit);
    // START -> A -> C -> END; B falls through; D tests, to A or else B; R
    // returns; END2.
    DO4Editor *w = Open(Program({Start(2), Pose("A", {4}), Pose("B"), Pose("C", {6}),
        Comp("D", {2, 3}), End("END"), Pose("R", {}, true), End("END2"), Eof()}));
    QVERIFY(w);
    ClickRow(w, block);
    const qint32 id = w->Target()->mID;
    Click(w->UpBB());
    QTRY_VERIFY(!w->RowOrderCheckTimer()->isActive());
    Click(w->UpBB());
    QTRY_VERIFY(!w->RowOrderCheckTimer()->isActive());
    if (edit == u"return") {
        Click(w->ReturnCB());
    } else {
        QComboBox *popup = w->FalsePM();
        const int entry = popup->findText(QString::number(id + 1));
        QVERIFY(entry >= 0);
        popup->setCurrentIndex(entry);
    }
    QTRY_VERIFY(w->ApplyPB()->isEnabled());
    Click(w->ApplyPB());
    const QStringList shown = Shown(w);
    const QString slot = edit == u"return" ? shown[w->NowSelect()].section(u'|', 0, 0)
                                           : shown[w->NowSelect()].section(u'|', 1, 1);
    QCOMPARE(slot, QString::number(RowOf(w, edit == u"return" ? "END2" : "END")));
    SaveAndCompare(w);
}

// A block of a type the editor does not write keeps its text: without a
// jump line the robot goes on with the record after it, so the list shows
// the row below it, wherever it is moved.
void tst_DO4EditorFlow::unknownBlockShowsTheRecordItRunsInto()
{
    DO4Editor *w = Open(Program({Start(2), Pose("A", {3}), Shape(42, "U"), Pose("B", {5}),
        Pose("C", {6}), End("E"), Eof()}));
    QVERIFY(w);
    QCOMPARE(Shown(w)[RowOf(w, "U")], QStringLiteral("3|-"));
    ClickRow(w, QStringLiteral("U"));
    Click(w->DownBB());
    QTRY_VERIFY(!w->RowOrderCheckTimer()->isActive());
    QCOMPARE(Names(w), QStringList({"START", "A", "B", "U", "C", "E", "EOF"}));
    QCOMPARE(Shown(w)[RowOf(w, "U")], QStringLiteral("4|-"));
    SaveAndCompare(w);
    Click(w->AutoOrderBB());
    SaveAndCompare(w);
}

// Structure commands, Apply and paste in random order on generated programs,
// each program saved and read back after every few commands. Edits are left
// on a page at times, so that the next command asks about them and is
// answered Apply, Discard or Cancel at random. A block added after a block
// that passes on is that block's Next from then on, in the list and in every
// saved program, until that block's own Next is changed on its page or one
// of the two is deleted.
void tst_DO4EditorFlow::randomCommandsRunWhatTheListShowed()
{
    using Block = Do4Document::Block;
    QRandomGenerator rng(20231212);
    QRandomGenerator answerRng(4711);
    bool saving = false;
    const PanelAnswers answers([&] {
        // A save must go on and write the names the list showed before it.
        const QMessageBox::StandardButton kinds[]
            = {QMessageBox::Apply, QMessageBox::Discard, QMessageBox::Cancel};
        return saving ? QMessageBox::Discard : kinds[answerRng.bounded(3)];
    });
    constexpr int kPrograms = 6;
    constexpr int kCommands = 40;
    const int kinds[] = {MEditClass::kTypePose, MEditClass::kTypeComp, MEditClass::kTypeCalc,
        MEditClass::kTypePlay, MEditClass::kTypeWait, MEditClass::kTypeRem, 42};
    for (int p = 0; p < kPrograms; ++p) {
        // START, then blocks with random jumps (or none, or a return), ENDs
        // among them, the end record last.
        const int count = 5 + rng.bounded(6);
        QList<BlockShape> shapes {Start(2)};
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("B%1").arg(i);
            const int last = count + 2;
            if (rng.bounded(5) == 0) {
                shapes.append(End(QStringLiteral("E%1").arg(i)));
                continue;
            }
            const int type = kinds[rng.bounded(int(std::size(kinds)))];
            QList<qint32> jumps;
            const int jumpCount = type == MEditClass::kTypeComp ? 1 + rng.bounded(2)
                : type == 42                                    ? 0
                                                                : rng.bounded(2);
            for (int j = 0; j < jumpCount; ++j)
                jumps.append(2 + rng.bounded(last - 1));
            const bool returns = type != MEditClass::kTypeComp && type != 42 && jumps.isEmpty()
                && rng.bounded(4) == 0;
            shapes.append({type, name, jumps, returns});
        }
        shapes.append(End(QStringLiteral("END")));
        shapes.append(Eof());
        delete mWin.data();
        mWin = new DO4Editor;
        DO4Editor *w = Open(Program(shapes));
        QVERIFY(w);
        int added = 0;
        int renamed = 0;
        // Each added block with the block it was added after.
        QList<std::pair<Block, Block>> links;
        const auto checkLinks = [&](const QStringList &flow, const char *where) {
            const QList<Block> rows = Rows(w);
            for (const auto &[from, to] : std::as_const(links))
                QVERIFY2(NextOf(flow, rows.indexOf(from)) == QString::number(rows.indexOf(to)),
                    qPrintable(QStringLiteral("%1 no longer goes on to the block %2 added after it "
                                              "(%3)")
                                   .arg(Key(*from), Key(*to), QLatin1String(where))));
        };
        const auto saveAndCheck = [&] {
            saving = true;
            SaveAndCompare(w);
            saving = false;
            QFile saved(w->File());
            QVERIFY(saved.open(QIODevice::ReadOnly));
            checkLinks(SavedFlow::Successors(saved.readAll()), "saved program");
        };
        for (int c = 0; c < kCommands; ++c) {
            const int rows = w->lbModel()->rowCount();
            // Mostly a click on a row (which asks about edits left on the
            // page); at times the command acts on the block already selected.
            if (rng.bounded(4) != 0)
                ClickRow(w, rng.bounded(rows));
            // A name typed and left on the page: the command meets it.
            if (rng.bounded(3) == 0 && w->BlockNameEF()->isVisible())
                w->BlockNameEF()->setPlainText(QStringLiteral("x%1").arg(++renamed));
            const QList<Block> before = Rows(w);
            const Block selected = w->Target();
            const bool passesOn = selected && BlockJumps::CanHoldJump(*selected)
                && NextOf(Shown(w), w->NowSelect()) != u"-";
            bool adds = false;
            bool nextSet = false;
            switch (rng.bounded(12)) {
            case 0:
                if (w->UpBB()->isEnabled())
                    Click(w->UpBB());
                break;
            case 1:
                if (w->DownBB()->isEnabled())
                    Click(w->DownBB());
                break;
            case 2:
                Drag(w, w->NowSelect(), rng.bounded(rows + 1));
                break;
            case 3:
                if (w->DeleteBB()->isEnabled())
                    ClickInModal("DeletePB", [w] { Click(w->DeleteBB()); });
                break;
            case 4:
                adds = true;
                AddThroughDialog(w, kinds[rng.bounded(5)] == MEditClass::kTypeComp ? 1 : 0,
                    QStringLiteral("N%1").arg(++added));
                break;
            case 5: {
                // Copy now, paste some commands later: the copy's targets may
                // have moved, been renumbered or deleted in between. A pose
                // line on the clipboard is pasted as an added block.
                QApplication::setActiveWindow(w);
                MenuBar1::Get()->Refresh();
                const int how = rng.bounded(3);
                if (how == 0 && w->EditCopy()->isEnabled()) {
                    w->EditCopy()->trigger();
                } else {
                    if (how == 1)
                        QGuiApplication::clipboard()->setText(PoseLine());
                    MenuBar1::Get()->Refresh();
                    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
                    adds = data && data->hasText();
                    if (w->EditPaste()->isEnabled())
                        w->EditPaste()->trigger();
                }
                break;
            }
            case 6:
                Click(rng.bounded(2) ? w->AutoOrderBB() : w->ReNumberBB1());
                break;
            case 7:
            case 8: {
                // A page edit that changes the block's flow, then Apply.
                if (w->ReturnCB()->isVisible() && w->ReturnCB()->isEnabled() && rng.bounded(2))
                    Click(w->ReturnCB());
                QComboBox *popup
                    = rng.bounded(2) && w->FalsePM()->isVisible() ? w->FalsePM() : w->NextPM();
                // Often the block's own ID + 1 or the entry kept as it is:
                // the choices that leave it falling through.
                if (popup->isVisible() && popup->isEnabled() && popup->count() > 0) {
                    const int own = popup->findText(QString::number(w->Target()->mID + 1));
                    const int pick = rng.bounded(3);
                    popup->setCurrentIndex(pick == 0 && own >= 0 ? own
                            : pick == 1                          ? 0
                                                                 : rng.bounded(popup->count()));
                }
                w->CompBlockPanel();
                if (w->ApplyPB()->isEnabled()) {
                    nextSet = true;
                    Click(w->ApplyPB());
                }
                break;
            }
            case 9:
                // Apply alone, as after a Cancel that kept the edits.
                w->CompBlockPanel();
                if (w->ApplyPB()->isEnabled())
                    Click(w->ApplyPB());
                break;
            default:
                WaitForOrderCheck(w);
                break;
            }
            // Links of a block whose Next was chosen anew, or of a deleted
            // block, are gone; a block added after one that passes on is its
            // Next now.
            const QList<Block> after = Rows(w);
            links.removeIf([&](const std::pair<Block, Block> &link) {
                return (nextSet && link.first == selected) || !after.contains(link.first)
                    || !after.contains(link.second);
            });
            if (const Block add = adds && passesOn ? AddedRow(before, after) : nullptr) {
                links.removeIf([&](const auto &link) { return link.first == selected; });
                links.append({selected, add});
            }
            checkLinks(Shown(w), "list");
            if (c % 5 == 4)
                saveAndCheck();
            if (QTest::currentTestFailed()) {
                qWarning("program %d, command %d", p, c);
                return;
            }
        }
        saveAndCheck();
        if (QTest::currentTestFailed())
            return;
    }
    // The sequences met the question and each of its answers.
    QVERIFY(answers.Asked() > 0);
}

// A name typed on a block's page and not applied, then a block added after
// it: whatever the answer to the question about the name, the block goes on
// to the added one, in the list and in the saved program. Cancel keeps the
// name on the page, whose Next then shows the added block, and a later Apply
// stores the name alone. A paste asks before it adds: after Cancel nothing
// was added, and the user applies the name and pastes again.
void tst_DO4EditorFlow::applyAfterAnAddKeepsTheNewLink_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("fallsThrough");
    QTest::addColumn<QString>("answer");
    for (const char *command : {"add", "paste pose line"})
        for (const bool fallsThrough : {true, false})
            for (const char *answer : {"apply", "discard", "cancel"})
                QTest::addRow("%s after a block %s, %s", command,
                    fallsThrough ? "falling through" : "with a jump", answer)
                    << command << fallsThrough << answer;
}

void tst_DO4EditorFlow::applyAfterAnAddKeepsTheNewLink()
{
    QFETCH(QString, command);
    QFETCH(bool, fallsThrough);
    QFETCH(QString, answer);
    DO4Editor *w = Open(Program({Start(2),
        Shape(MEditClass::kTypeRem, "R", fallsThrough ? QList<qint32>() : QList<qint32> {3}),
        Shape(MEditClass::kTypeWait, "W", {4}), Pose("P", {5}), End("E"), Eof()}));
    QVERIFY(w);
    ClickRow(w, QStringLiteral("R"));
    const Do4Document::Block rem = w->Target();
    w->BlockNameEF()->setPlainText(QStringLiteral("Renamed"));
    w->CompBlockPanel();
    QVERIFY(w->ApplyPB()->isEnabled());

    const QList<Do4Document::Block> before = Rows(w);
    {
        const PanelAnswers answers([&answer] { return AnswerButton(answer); });
        if (command == u"add") {
            AddThroughDialog(w, MEditClass::kTypePose, QStringLiteral("N"));
        } else {
            QGuiApplication::clipboard()->setText(PoseLine());
            Trigger(w, w->EditPaste());
        }
        QCOMPARE(answers.Asked(), 1);
    }
    Do4Document::Block added = AddedRow(before, Rows(w));
    QCOMPARE(added != nullptr, command == u"add" || answer != u"cancel");
    if (answer == u"cancel") {
        QCOMPARE(w->Target(), rem);
        QCOMPARE(w->BlockNameEF()->toPlainText(), QStringLiteral("Renamed"));
        if (added)
            QCOMPARE(w->NextPM()->currentText(), QString::number(added->mID));
        w->CompBlockPanel();
        QVERIFY(w->ApplyPB()->isEnabled());
        Click(w->ApplyPB());
        if (!added) {
            Trigger(w, w->EditPaste());
            added = AddedRow(before, Rows(w));
            QVERIFY(added);
        }
    }
    QCOMPARE(rem->mNameUTF, answer == u"discard" ? QStringLiteral("R") : QStringLiteral("Renamed"));
    const int remRow = static_cast<int>(Rows(w).indexOf(rem));
    const QString addedRow = QString::number(Rows(w).indexOf(added));
    QCOMPARE(NextOf(Shown(w), remRow), addedRow);
    SaveAndCompare(w);
    QFile saved(w->File());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QStringList flow = SavedFlow::Successors(saved.readAll());
    QCOMPARE(NextOf(flow, remRow), addedRow);
    // The added block goes on to the block the renamed one went to before.
    QCOMPARE(NextOf(flow, static_cast<int>(Rows(w).indexOf(added))),
        QString::number(RowOf(w, QStringLiteral("W"))));
}

// A block that returns without a jump shows "Return" as its Next; choosing
// its own ID + 1 there is a change like any other, kept by a jump line since
// the block still returns. Taking the return off as well leaves it falling
// through to that block.
void tst_DO4EditorFlow::returningBlockTakesItsOwnIDPlusOne_data()
{
    QTest::addColumn<bool>("returnOff");
    QTest::newRow("still returning") << false;
    QTest::newRow("return taken off") << true;
}

void tst_DO4EditorFlow::returningBlockTakesItsOwnIDPlusOne()
{
    QFETCH(bool, returnOff);
    DO4Editor *w = Open(
        Program({Start(2), Pose("A", {3}), Pose("R", {}, true), Pose("B", {5}), End("E"), Eof()}));
    QVERIFY(w);
    ClickRow(w, QStringLiteral("R"));
    const Do4Document::Block r = w->Target();
    QCOMPARE(w->NextPM()->currentText(), QStringLiteral("Return"));
    const int own = w->NextPM()->findText(QString::number(r->mID + 1));
    QVERIFY(own >= 0);
    w->NextPM()->setCurrentIndex(own);
    if (returnOff)
        Click(w->ReturnCB());
    QTRY_VERIFY(w->ApplyPB()->isEnabled());
    Click(w->ApplyPB());
    QCOMPARE(r->mReturn, !returnOff);
    QCOMPARE(r->mJumpID, returnOff ? QList<qint32>() : QList<qint32> {r->mID + 1});
    QCOMPARE(w->NextPM()->currentText(), QString::number(r->mID + 1));
    QCOMPARE(NextOf(Shown(w), RowOf(w, QStringLiteral("R"))),
        QString::number(RowOf(w, QStringLiteral("B"))));
    SaveAndCompare(w);
}

// A command that reloads the selected block's page asks about the edits
// typed on it first: Apply stores them and the command runs, Discard drops
// them and the command runs, Cancel keeps them on the page and the command
// does not run.
void tst_DO4EditorFlow::unappliedEditsAreAskedAboutFirst_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("row"); // of the edited block B afterwards
    for (const char *answer : {"apply", "discard", "cancel"}) {
        const bool runs = QByteArray(answer) != "cancel";
        const auto row = [&](const char *command, int moved, int kept) {
            QTest::addRow("%s, %s", command, answer) << command << answer << (runs ? moved : kept);
        };
        row("up", 1, 2);
        row("down", 3, 2);
        row("drag", 3, 2);
        row("row-order check", 1, 1);
        row("renumber", 2, 2);
        row("auto reorder", 2, 2);
        row("paste over", 2, 2);
    }
}

void tst_DO4EditorFlow::unappliedEditsAreAskedAboutFirst()
{
    QFETCH(QString, command);
    QFETCH(QString, answer);
    QFETCH(int, row);
    DO4Editor *w = Open(
        Program({Start(2), Pose("A", {3}), Pose("B", {4}), Pose("C", {5}), End("E"), Eof()}));
    QVERIFY(w);
    QGuiApplication::clipboard()->setText(PoseLine());
    ClickRow(w, QStringLiteral("B"));
    const Do4Document::Block b = w->Target();
    bool asked = false;
    WhenModal([&asked, answer](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box || box->objectName() != u"PanelPendingMessage")
            return;
        asked = true;
        const auto button = answer == u"apply" ? QMessageBox::Apply
            : answer == u"discard"             ? QMessageBox::Discard
                                               : QMessageBox::Cancel;
        box->button(button)->click();
    });
    // The row-order check runs 150 ms after a move: edits typed in that time.
    if (command == u"row-order check")
        Click(w->UpBB());
    w->BlockNameEF()->setPlainText(QStringLiteral("Alpha"));
    w->PoseSpeedEF()->setText(QStringLiteral("520"));
    // The change check as its timer runs it.
    if (command != u"row-order check") {
        w->CompBlockPanel();
        QVERIFY(w->ApplyPB()->isEnabled());
    }
    if (command == u"up")
        Click(w->UpBB());
    else if (command == u"down")
        Click(w->DownBB());
    else if (command == u"drag")
        Drag(w, RowOf(w, QStringLiteral("B")), 4);
    else if (command == u"renumber")
        Click(w->ReNumberBB1());
    else if (command == u"auto reorder")
        Click(w->AutoOrderBB());
    else if (command == u"paste over")
        Trigger(w, w->EditPasteOver());
    QTRY_VERIFY(asked);
    QCOMPARE(static_cast<int>(Rows(w).indexOf(b)), row);
    QCOMPARE(b->mNameUTF, answer == u"apply" ? QStringLiteral("Alpha") : QStringLiteral("B"));
    // A pasted pose line brings its own move time, 500 ms.
    const bool pasted = command == u"paste over" && answer != u"cancel";
    QCOMPARE(b->mSpeed, pasted ? quint16(25) : answer == u"apply" ? quint16(26) : quint16(20));
    QCOMPARE(b->mServo[2], qint16(pasted ? 100 : 0));
    QCOMPARE(w->Target(), b);
    // Kept, they stay on the page, still to be applied.
    QCOMPARE(w->BlockNameEF()->toPlainText(),
        answer == u"cancel" ? QStringLiteral("Alpha") : b->mNameUTF);
    QTRY_COMPARE(w->ApplyPB()->isEnabled(), answer == u"cancel");
}

void tst_DO4EditorFlow::pasteOverFromTheKeyboardAndTheEditMenu()
{
    DO4Editor *w = Open(Program({Start(2), Pose("A", {3}), Pose("B", {4}), End("E"), Eof()}));
    QVERIFY(w);
    QAction *over = w->EditPasteOver();
    QVERIFY(w->EditMenu()->actions().contains(over));
    QVERIFY(over->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+Shift+V"))));
    QVERIFY(over->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+Alt+V"))));
    QGuiApplication::clipboard()->setText(PoseLine());
    // Only over a block of the line's kind.
    ClickRow(w, QStringLiteral("START"));
    QApplication::setActiveWindow(w);
    MenuBar1::Get()->Refresh();
    QVERIFY(!over->isEnabled());
    ClickRow(w, QStringLiteral("B"));
    QTRY_VERIFY(over->isEnabled());
    const int rows = w->lbModel()->rowCount();
    QTest::keyClick(w->lb(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE(w->Target()->mServo[2], qint16(100));
    QCOMPARE(w->Target()->mNameUTF, QStringLiteral("B"));
    QCOMPARE(w->Target()->mSpeed, quint16(25));
    QCOMPARE(w->lbModel()->rowCount(), rows);
    // Paste without Alt adds a block.
    Trigger(w, w->EditPaste());
    QCOMPARE(w->lbModel()->rowCount(), rows + 1);
}

// A name typed on a POSE or Play block's page and not applied, then a pose
// or sound line, or a copied block, pasted: the question comes before
// anything changes. Cancel leaves the program and the page as they were;
// Apply and Discard do what they say, and the line goes into the block added
// for it (Paste) or over the edited block (Paste Over), never into another
// one. A line the program cannot take is refused before anything is asked
// or added: the message says why, and only the typed name, applied later,
// reaches the saved program.
void tst_DO4EditorFlow::pasteWithUnappliedEditsDoesWhatTheAnswerSays_data()
{
    QTest::addColumn<QString>("kind"); // "pose", "sound" or "block"
    QTest::addColumn<QString>("clip"); // "@" stands for the temporary folder
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("over");
    QTest::addColumn<QString>("refusal"); // what the message must say; empty: pasted
    const QString sound = QStringLiteral("PLAY(@/card/voice/new.wav,1000)");
    for (const char *kind : {"pose", "sound"})
        for (const char *answer : {"apply", "discard", "cancel"})
            for (const bool over : {false, true})
                QTest::addRow("%s line, %s, %s", kind, over ? "paste over" : "paste", answer)
                    << kind << (kind == QByteArray("pose") ? PoseLine() : sound) << answer << over
                    << QString();
    for (const char *answer : {"apply", "discard", "cancel"})
        QTest::addRow("copied block, paste, %s", answer)
            << "block" << QString() << answer << false << QString();
    for (const bool over : {false, true}) {
        const char *how = over ? "paste over" : "paste";
        QTest::addRow("pose line with a move time too long, %s", how)
            << "pose" << PoseLine(100, 1310720) << "apply" << over
            << "The move time 1310720 ms is outside 0 to 1310700 ms.";
        QTest::addRow("pose line with an angle too far from home, %s", how)
            << "pose" << PoseLine(40000) << "apply" << over
            << "servo 2 is too far from its home position.";
        QTest::addRow("sound file off the card, %s", how)
            << "sound"
            << "PLAY(@/loose.wav,1000)"
            << "apply" << over << "is not on this program's card.";
        QTest::addRow("sound file name the card cannot hold, %s", how)
            << "sound"
            << "PLAY(@/card/voice/a<b.wav,1000)"
            << "apply" << over << "The name \"a<b.wav\" cannot stand in a card path.";
    }
}

void tst_DO4EditorFlow::pasteWithUnappliedEditsDoesWhatTheAnswerSays()
{
    QFETCH(QString, kind);
    QFETCH(QString, clip);
    QFETCH(QString, answer);
    QFETCH(bool, over);
    QFETCH(QString, refusal);
    const QByteArray program = Program(
        {Start(2), Pose("A", {3}), Shape(MEditClass::kTypePlay, "S", {4}), End("E"), Eof()});
    DO4Editor *w = OpenOnCard(program);
    QVERIFY(w);
    clip.replace(u'@', mDir.path());
    // The sound a line names is there; only where it lies may refuse it.
    if (kind == u"sound") {
        QFile file(clip.section(u'(', 1).section(u',', 0, 0));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("RIFF") == 4);
    }
    const bool pose = kind != u"sound";
    const QString edited = pose ? QStringLiteral("A") : QStringLiteral("S");
    const int editedRow = RowOf(w, edited);
    ClickRow(w, edited);
    const Do4Document::Block block = w->Target();
    if (kind == u"block")
        Trigger(w, w->EditCopy());
    const QList<Do4Document::Block> before = Rows(w);
    const QByteArray text = w->Doc().mDataNowSJIS;
    PanelControls::Type(w->BlockNameEF(), QStringLiteral("Renamed"));
    QTRY_VERIFY(w->ApplyPB()->isEnabled());
    if (!clip.isEmpty())
        QGuiApplication::clipboard()->setText(clip);
    const bool refused = !refusal.isEmpty();
    {
        const PanelAnswers answers([&answer] { return AnswerButton(answer); });
        const EditorMessages messages;
        Trigger(w, over ? w->EditPasteOver() : w->EditPaste());
        QCOMPARE(answers.Asked(), refused ? 0 : 1);
        QCOMPARE(messages.Shown().size(), refused ? 1 : 0);
        if (refused)
            QVERIFY2(messages.Shown().constFirst().contains(refusal),
                qPrintable(messages.Shown().constFirst()));
    }

    // Servo angles and move time of a POSE record, or the sound of a Play record.
    const auto content = [pose](const QByteArray &record) {
        if (!pose)
            return SavedFlow::PlayFile(record);
        QByteArray words = SavedFlow::PoseSpeed(record);
        for (int servo = 1; servo <= 24; ++servo)
            words += ' ' + SavedFlow::PoseAngle(record, servo);
        return words;
    };
    const QByteArray loaded = SavedFlow::Records(program).value(editedRow).bytes;
    QCOMPARE(SavedFlow::Records(program).value(editedRow).name, edited);
    if (answer == u"cancel" || refused) {
        QCOMPARE(Rows(w), before);
        QCOMPARE(w->Doc().mDataNowSJIS, text);
        QCOMPARE(w->Target(), block);
        QCOMPARE(w->BlockNameEF()->toPlainText(), QStringLiteral("Renamed"));
        QVERIFY(w->ApplyPB()->isEnabled());
        QVERIFY(!w->SaveBB()->isEnabled());
        // Applied and saved, the program holds the typed name and nothing else new.
        Click(w->ApplyPB());
        SaveAndCompare(w);
        QFile saved(w->File());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray file = saved.readAll();
        QStringList names = SavedFlow::Names(program);
        names[editedRow] = QStringLiteral("Renamed");
        QCOMPARE(SavedFlow::Names(file), names);
        QCOMPARE(content(SavedFlow::Records(file).value(editedRow).bytes), content(loaded));
        return;
    }
    const Do4Document::Block added = AddedRow(before, Rows(w));
    QCOMPARE(added != nullptr, !over);
    QCOMPARE(Rows(w).size(), before.size() + (over ? 0 : 1));
    const Do4Document::Block filled = over ? block : added;
    QCOMPARE(w->Target(), filled);
    QCOMPARE(block->mNameUTF, answer == u"apply" ? QStringLiteral("Renamed") : edited);
    QCOMPARE(w->BlockNameEF()->toPlainText(), filled->mNameUTF);
    SaveAndCompare(w);

    QFile saved(w->File());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QList<SavedFlow::Record> records = SavedFlow::Records(saved.readAll());
    const QByteArray into = records.value(Rows(w).indexOf(filled)).bytes;
    const QByteArray old = records.value(editedRow).bytes;
    if (!over)
        QCOMPARE(content(old), content(loaded));
    if (kind == u"block") {
        // The copy taken before the name was typed.
        QCOMPARE(records.value(Rows(w).indexOf(filled)).name, edited);
        QCOMPARE(content(into), content(loaded));
    } else if (pose) {
        // Servo 2 ten degrees from home, 500 ms.
        QCOMPARE(SavedFlow::PoseAngle(into, 2), QByteArray("0x0064"));
        QCOMPARE(SavedFlow::PoseSpeed(into), QByteArray("0x0019"));
    } else {
        QCOMPARE(SavedFlow::PlayFile(into), QByteArray("voice\\new.wav"));
    }
}

// A Next picked on a block's page and not applied, then a block added after
// that block. Added through the dialog, the question comes after the add:
// applying keeps the picked Next, and the question says that nothing will
// run the new block. Pasted, the question comes first: the line's block is
// then linked after the Next just applied, and runs.
void tst_DO4EditorFlow::nextPickedBeforeAnAddIsExplained_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("pickNext");
    QTest::addColumn<bool>("stranded");
    QTest::newRow("add after a picked Next") << "add" << true << true;
    QTest::newRow("add after a typed name") << "add" << false << false;
    QTest::newRow("paste after a picked Next") << "paste" << true << false;
    QTest::newRow("paste after a typed name") << "paste" << false << false;
}

void tst_DO4EditorFlow::nextPickedBeforeAnAddIsExplained()
{
    QFETCH(QString, command);
    QFETCH(bool, pickNext);
    QFETCH(bool, stranded);
    DO4Editor *w = Open(Program({Start(2), Pose("A", {3}), Pose("B", {4}), End("E"), Eof()}));
    QVERIFY(w);
    ClickRow(w, QStringLiteral("A"));
    const Do4Document::Block a = w->Target();
    const qint32 endID = w->lbModel()->BlockAt(RowOf(w, QStringLiteral("E")))->mID;
    const int end = w->NextPM()->findText(QString::number(endID));
    QVERIFY(end >= 0);
    if (pickNext)
        w->NextPM()->setCurrentIndex(end);
    else
        PanelControls::Type(w->BlockNameEF(), QStringLiteral("Renamed"));
    QTRY_VERIFY(w->ApplyPB()->isEnabled());

    const QList<Do4Document::Block> before = Rows(w);
    QStringList explained;
    {
        const PanelAnswers answers([] { return QMessageBox::Apply; });
        if (command == u"add") {
            AddThroughDialog(w, MEditClass::kTypePose, QStringLiteral("N"));
        } else {
            QGuiApplication::clipboard()->setText(PoseLine());
            Trigger(w, w->EditPaste());
        }
        QCOMPARE(answers.Asked(), 1);
        explained = answers.Explained();
    }
    const Do4Document::Block added = AddedRow(before, Rows(w));
    QVERIFY(added);
    const QString note = QStringLiteral("block %1, just added").arg(added->mID);
    QVERIFY2(explained.join(u' ').contains(note) == stranded, qPrintable(explained.join(u' ')));
    SaveAndCompare(w);
    QFile saved(w->File());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QStringList flow = SavedFlow::Successors(saved.readAll());
    const QString addedRow = QString::number(Rows(w).indexOf(added));
    const QString aNext = NextOf(flow, static_cast<int>(Rows(w).indexOf(a)));
    // Stranded: no block of the saved program goes on to the added one.
    QCOMPARE(aNext, stranded ? QString::number(RowOf(w, QStringLiteral("E"))) : addedRow);
    QCOMPARE(std::any_of(flow.begin(), flow.end(),
                 [&addedRow](const QString &entry) {
                     return entry.section(u'|', 0, 0) == addedRow
                         || entry.section(u'|', 1, 1) == addedRow;
                 }),
        !stranded);
    // Otherwise the added block runs, then what the block before it chose.
    if (!stranded)
        QCOMPARE(NextOf(flow, addedRow.toInt()),
            QString::number(RowOf(w, pickNext ? QStringLiteral("E") : QStringLiteral("B"))));
}

// The page, the add dialog and the save follow one rule: the Play block's
// default name passes everywhere; a tag the reader would take for its own
// (here a return, which would end the block's flow) passes nowhere.
void tst_DO4EditorFlow::oneRuleForBlockNames_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("taken");
    for (const char *how : {"page", "add dialog"}) {
        QTest::addRow("%s: sound name", how) << how << " <<  SOUND  >> " << true;
        QTest::addRow("%s: forged return", how) << how << "S<return/>" << false;
    }
}

void tst_DO4EditorFlow::oneRuleForBlockNames()
{
    QFETCH(QString, how);
    QFETCH(QString, name);
    QFETCH(bool, taken);
    DO4Editor *w = Open(Program(
        {Start(2), Shape(MEditClass::kTypePlay, "S", {3}), Pose("A", {4}), End("E"), Eof()}));
    QVERIFY(w);
    QString refusal;
    ClickRow(w, QStringLiteral("S"));
    if (how == u"page") {
        WhenModal([&refusal](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                refusal = MessageText::Whole(box);
                box->button(QMessageBox::Ok)->click();
            }
        });
        w->BlockNameEF()->setPlainText(name);
        QTRY_VERIFY(w->ApplyPB()->isEnabled());
        Click(w->ApplyPB());
        QTRY_VERIFY(taken || !refusal.isEmpty());
        QCOMPARE(RowOf(w, name) >= 0, taken);
        // Refused, the name stays on the page to be mended.
        QCOMPARE(w->BlockNameEF()->toPlainText(), name);
        if (!taken) {
            w->BlockNameEF()->setPlainText(QStringLiteral("S"));
            QTRY_VERIFY(!w->ApplyPB()->isEnabled());
        }
    } else {
        // The dialog says why next to the name and keeps Add off.
        WhenModal([&refusal, name](QWidget *modal) {
            auto *dialog = qobject_cast<NewBlockWin *>(modal);
            if (!dialog)
                return;
            NewBlockControls::BlockPM(dialog)->setCurrentIndex(MEditClass::kTypePlay);
            NewBlockControls::NameEF(dialog)->setText(name);
            refusal = NewBlockControls::NameEF(dialog)->toolTip();
            QPushButton *add = NewBlockControls::AddPB(dialog);
            Click(add->isEnabled() ? add : NewBlockControls::CancelPB(dialog));
        });
        Click(w->NewBB());
        QCOMPARE(RowOf(w, name) >= 0, taken);
    }
    QCOMPARE(refusal.isEmpty(), taken);
    if (!taken)
        QVERIFY2(refusal.contains(QLatin1String("<return/>")), qPrintable(refusal));
    SaveAndCompare(w);
    QFile saved(w->File());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(SavedFlow::Names(saved.readAll()).contains(name), taken);
}

// Blocks put into a file in which no block was found: the file takes the
// frame of a new program first (keeping a header record it has), so the save
// writes a header, START and END and runs every block as the list showed.
// What else the file held is part of no program: the note says the save
// leaves it out, the save asks first, and the backup keeps the file.
void tst_DO4EditorFlow::fileWithoutBlocksSavesTheProgramTheListShows_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("how"); // "paste" lines, "new" blocks, "copy" a block
    QTest::addColumn<QByteArray>("header"); // the saved file's header record
    QTest::addColumn<bool>("stray"); // bytes are left out
    const QByteArray header("<medit>\r\n\t<format data=\"1\"/>\r\n</medit>\r\n");
    const QByteArray own(
        "<medit>\r\n\t<format data=\"1\"/>\r\n\t<tool name=\"x\"/>\r\n</medit>\r\n");
    QTest::newRow("empty file, pose and sound lines pasted")
        << QByteArray() << "paste" << header << false;
    QTest::newRow("empty file, POSE blocks added with New")
        << QByteArray() << "new" << header << false;
    QTest::newRow("white space, POSE blocks saved without START or END, unasked")
        << QByteArray(" \t\r\n ") << "new" << header << true;
    QTest::newRow("LF, pasted lines saved without START or END, unasked")
        << QByteArray("\n") << "paste" << header << true;
    QTest::newRow("CR LF, copied block saved without START or END, unasked")
        << QByteArray("\r\n") << "copy" << header << true;
    QTest::newRow("CR, POSE blocks saved without START or END, unasked")
        << QByteArray("\r") << "new" << header << true;
    QTest::newRow("byte-order mark, pasted lines saved without START or END, unasked")
        << QByteArray("\xEF\xBB\xBF") << "paste" << header << true;
    QTest::newRow("NUL, copied block saved without START or END, unasked")
        << QByteArray(1, '\0') << "copy" << header << true;
    QTest::newRow("0x1A, POSE blocks saved without START or END, unasked")
        << QByteArray("\x1a") << "new" << header << true;
    QTest::newRow("bare <medit> record, pasted lines saved without START or END, unasked")
        << QByteArray("<medit>\r\n</medit>\r\n") << "paste" << header << true;
    QTest::newRow("header record alone, POSE blocks saved without START or END")
        << header << "new" << header << false;
    QTest::newRow("own header record, copied block saved without START or END")
        << own + "\r\n\r\n"
        << "copy" << own << false;
    QTest::newRow("own header record and 0x1A, pasted lines saved without START or END, unasked")
        << own + "\x1a"
        << "paste" << own << true;
}

void tst_DO4EditorFlow::fileWithoutBlocksSavesTheProgramTheListShows()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, how);
    QFETCH(QByteArray, header);
    QFETCH(bool, stray);
    DO4Editor other;
    if (how == u"copy") {
        QVERIFY(EditorRows::OpenFile(&other, mDir.filePath(QStringLiteral("other.DO4")),
            Program({Start(2), Pose("C", {3}), End("E"), Eof()})));
        other.show();
        ClickRow(&other, QStringLiteral("C"));
        Trigger(&other, other.EditCopy());
    }
    DO4Editor *w = OpenOnCard(bytes);
    QVERIFY(w);
    QCOMPARE(w->lbModel()->rowCount(), 0);
    QVERIFY(w->Doc().mLoadNotes.join(u' ').startsWith("No DO4 block was found"));
    QStringList added;
    if (how == u"paste") {
        const QString sound
            = QDir(mDir.filePath(QStringLiteral("card/voice"))).filePath(QStringLiteral("new.wav"));
        QGuiApplication::clipboard()->setText(
            PoseLine() + u'\n' + QStringLiteral("PLAY(%1,1000)").arg(sound));
        Trigger(w, w->EditPaste());
        added = QStringList {QStringLiteral("POSE 003"), QStringLiteral(" <<  SOUND  004  >>")};
    } else if (how == u"new") {
        // Each added after the one before it.
        AddThroughDialog(w, MEditClass::kTypePose, QStringLiteral("walk"));
        AddThroughDialog(w, MEditClass::kTypePose, QStringLiteral("turn"));
        added = QStringList {QStringLiteral("walk"), QStringLiteral("turn")};
    } else {
        Trigger(w, w->EditPaste());
        added = QStringList {QStringLiteral("C")};
    }
    const QStringList names = Names(w);
    const QStringList shown = Shown(w);
    QList<int> types;
    for (const auto &b : Rows(w))
        types.append(b->mType);
    QVERIFY2(types.value(0) == MEditClass::kTypeStart && types.contains(MEditClass::kTypeEnd),
        qPrintable(names.join(u'/')));
    QCOMPARE(names.size(), 3 + added.size());
    for (const QString &name : std::as_const(added))
        QVERIFY2(names.contains(name), qPrintable(names.join(u'/')));
    QVERIFY2(!shown.join(u' ').contains(u'#'), qPrintable(shown.join(u' ')));
    // The window's note says what the save leaves out, and where it stays.
    auto *notes = w->findChild<QLabel *>(QStringLiteral("NotesLB"));
    QVERIFY(notes && notes->isVisible());
    const QString note = notes->toolTip();
    QVERIFY2(note.startsWith("No DO4 block was found"), qPrintable(note));
    QCOMPARE(note.contains("a save leaves it out"), stray);
    QCOMPARE(note.contains("pastex.DO4"), stray);
    if (QByteArray(QTest::currentDataTag()).startsWith("white space"))
        QVERIFY(SaveScreenshot(w, QStringLiteral("DO4Editor_framed.png")));
    // The save asks first when it leaves bytes out; a program saved whole
    // asks nothing.
    QStringList asked;
    QTimer answer;
    connect(&answer, &QTimer::timeout, &answer, [&asked] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        asked.append(MessageText::Whole(box));
        for (QAbstractButton *button : box->buttons())
            if (box->buttonRole(button) == QMessageBox::AcceptRole)
                return button->click();
        box->reject();
    });
    answer.start(5);
    QVERIFY(w->SaveBB()->isEnabled());
    Click(w->SaveBB());
    answer.stop();
    if (stray) {
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked[0].contains("\"paste.DO4\" held no program blocks")
                && asked[0].contains("leaves out") && asked[0].contains("pastex.DO4"),
            qPrintable(asked[0]));
    } else {
        QVERIFY2(asked.isEmpty(), qPrintable(asked.join(u'\n')));
    }
    QVERIFY(!w->SaveBB()->isEnabled());
    QFile saved(w->File());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray file = saved.readAll();
    QVERIFY2(file.startsWith(header + "\r\n\r\n<medit>"), file.left(80).constData());
    QVERIFY2(file.endsWith("\r\n\r\n"), file.right(60).toPercentEncoding().constData());
    const QList<SavedFlow::Record> records = SavedFlow::Records(file);
    QCOMPARE(records.value(0).type, MEditClass::kTypeStart);
    QVERIFY(std::any_of(records.begin(), records.end(),
        [](const SavedFlow::Record &r) { return r.type == MEditClass::kTypeEnd; }));
    QCOMPARE(SavedFlow::Names(file), names);
    QCOMPARE(SavedFlow::Successors(file), shown);
    // The file as it was stays in the backup.
    QFile backup(mDir.filePath(QStringLiteral("card/pastex.DO4")));
    QVERIFY(backup.open(QIODevice::ReadOnly));
    QCOMPARE(backup.readAll(), bytes);
}

QTEST_MAIN(tst_DO4EditorFlow)
#include "tst_DO4EditorFlow.moc"
