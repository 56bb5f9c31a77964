/*
 * Tests BlockList's structure commands on programs built by Fixture's Editor from BlockShape
 * lists. The commands covered are moves, drags, row-order checks, auto reorder, renumbering, add,
 * delete, paste and the Strands check. Most tests take e.Shown(), a map from block name to
 * "next|false" successors with "-" for none, before and after a command. The command must leave
 * that map unchanged or change only the listed entries. List moves stay pending until
 * RowOrderCheckTimer_Action or FlushRowOrder applies them to the document, and structure commands
 * settle a pending order first. CHECK_AGREES then checks that the list, the document and the saved
 * file read back agree.
 */
#include "do4/editor/BlockJumps.h"
#include "do4/editor/BlockList.h"
#include "do4/editor/ProgramFixture.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace Fixture;

namespace {

// START (falls to A), A, B (both fall through), C -> END, END, EOF.
QList<BlockShape> Chain()
{
    // IDs follow the position in this list: START 1, A 2, B 3, C 4, END 5, EOF 6, so C's {5} is
    // END.
    return {Start(), Pose("A"), Pose("B"), Pose("C", {5}), End(), Eof()};
}

// The list and the saved file agree, START is first, EOF last, the list's
// order is the document's.
#define CHECK_AGREES(e)                                                                            \
    do {                                                                                           \
        QVERIFY(!(e).list.OrderPending());                                                         \
        QCOMPARE((e).Shown(), (e).Run());                                                          \
        const QStringList names = RowNames((e).list);                                              \
        QCOMPARE(names.first(), QStringLiteral("START"));                                          \
        if (names.contains(QStringLiteral("EOF")))                                                 \
            QCOMPARE(names.last(), QStringLiteral("EOF"));                                         \
        QCOMPARE((e).doc->mBlock.size(), (e).list.RowCount() + 1);                                 \
        for (int r = 0; r < (e).list.RowCount(); ++r)                                              \
            QVERIFY((e).doc->mBlock[r + 1] == (e).list.BlockAt(r));                                \
        QCOMPARE((e).DanglingJumps(), QStringList());                                              \
    } while (false)

} // namespace

// Each *_data slot supplies rows for the test function of the same name; all slots are defined
// below the class.
class tst_BlockStructure : public QObject
{
    Q_OBJECT

private slots:
    void loadedProgramAgrees();
    void moveUpDownKeepsSuccessors_data();
    void moveUpDownKeepsSuccessors();
    void movePendsUntilOrderCheck();
    void dragRepairsStartAndEof_data();
    void dragRepairsStartAndEof();
    void takeRowOrderRefusesOtherBlocks();
    void commandsSettleAPendingOrderFirst();
    void deleteRedirects_data();
    void deleteRedirects();
    void deleteRefused_data();
    void deleteRefused();
    void addSplices_data();
    void addSplices();
    void addRefusesStartAndBadNames();
    void changeStrandsTheBlockOnlyItReached_data();
    void changeStrandsTheBlockOnlyItReached();
    void pasteBlock();
    void autoReorder_data();
    void autoReorder();
    void renumber();
    void randomEditsKeepListAndFileInStep_data();
    void randomEditsKeepListAndFileInStep();
};

void tst_BlockStructure::loadedProgramAgrees()
{
    // C has only one jump, to R; its False, not given, goes to the block below, which is R too. R
    // returns and has no successor.
    Editor e(
        {Start(), Pose("A"), Comp("C", {4}), Pose("R", {}, true), Pose("B", {6}), End(), Eof()});
    CHECK_AGREES(e);
    QCOMPARE(e.Shown().value("C"), QStringLiteral("R|R"));
    QCOMPARE(e.Shown().value("R"), QStringLiteral("-|-"));
}

void tst_BlockStructure::moveUpDownKeepsSuccessors_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QStringList>("rows");
    // B fell through to C. Moving B above A may change the rows but must not change anyone's
    // successor, so the move has to supply jumps where fall-through no longer works.
    QTest::newRow("B up over a fall-through")
        << "B" << true << QStringList {"START", "B", "A", "C", "END", "EOF"};
    QTest::newRow("A down") << "A" << false << QStringList {"START", "B", "A", "C", "END", "EOF"};
    QTest::newRow("C up") << "C" << true << QStringList {"START", "A", "C", "B", "END", "EOF"};
    // END may move above C: C already jumps to END by ID, so nothing changes.
    QTest::newRow("END up") << "END" << true << QStringList {"START", "A", "B", "END", "C", "EOF"};
}

void tst_BlockStructure::moveUpDownKeepsSuccessors()
{
    QFETCH(QString, block);
    QFETCH(bool, up);
    QFETCH(QStringList, rows);
    Editor e(Chain());
    const Successors before = e.Shown();
    e.Select(block);
    // The move is refused only next to START or EOF; the selection stays on the moved block.
    QVERIFY(up ? e.list.UpBB_Action() : e.list.DownBB_Action());
    QCOMPARE(e.list.mTarget()->mNameUTF, block);
    // A plain Up or Down needs no repair, so the check reports false.
    QVERIFY(!e.list.RowOrderCheckTimer_Action());
    QCOMPARE(RowNames(e.list), rows);
    QCOMPARE(e.list.mTarget()->mNameUTF, block);
    QCOMPARE(e.Shown(), before);
    CHECK_AGREES(e);
}

void tst_BlockStructure::movePendsUntilOrderCheck()
{
    Editor e(Chain());
    // Saved text before the move, to show that the move alone does not change the document.
    const QByteArray file = e.doc->mDataNowSJIS;
    e.Select("B");
    QVERIFY(e.list.UpBB_Action());
    // The list shows the move at once; the document takes it at the check.
    QCOMPARE(RowNames(e.list).mid(1, 2), QStringList({"B", "A"}));
    QCOMPARE(e.doc->mDataNowSJIS, file);
    QVERIFY(e.list.OrderPending());
    // The block pane shows the moved block, not the block the document still
    // holds at that index.
    QVERIFY(e.list.BlockText().contains(QStringLiteral("name=\"B\"")));
    // A command that reads the order settles it first.
    e.list.ReNumberBB1_Action();
    QCOMPARE(RowNames(e.list), QStringList({"START", "B", "A", "C", "END", "EOF"}));
    // B fell through to C; now that A sits below B, B needs an explicit jump to C.
    QCOMPARE(e.Shown().value("B"), QStringLiteral("C|-"));
    CHECK_AGREES(e);

    // Up and Down refuse the rows next to START and EOF.
    e.Select("B");
    QVERIFY(!e.list.UpBB_Action());
    e.Select("END");
    QVERIFY(!e.list.DownBB_Action());
    e.Select("EOF");
    QVERIFY(!e.list.UpBB_Action());
}

void tst_BlockStructure::dragRepairsStartAndEof_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("destination");
    QTest::addColumn<bool>("repaired");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("rows");
    // DragRows(first, 1, destination) drags one row to the destination position. Moves that leave
    // START not first or EOF not last are repaired by the check, which then returns true. The
    // selection expected after the check is given per row.
    QTest::newRow("A to the end") << 1 << 6 << true << "EOF"
                                  << QStringList {"START", "B", "C", "END", "A", "EOF"};
    QTest::newRow("START into the middle")
        << 0 << 3 << true << "START" << QStringList {"START", "A", "B", "C", "END", "EOF"};
    QTest::newRow("EOF up") << 5 << 2 << true << "EOF"
                            << QStringList {"START", "A", "B", "C", "END", "EOF"};
    QTest::newRow("C above A") << 3 << 1 << false << "B"
                               << QStringList {"START", "C", "A", "B", "END", "EOF"};
    QTest::newRow("above START") << 2 << 0 << true << "START"
                                 << QStringList {"START", "B", "A", "C", "END", "EOF"};
}

void tst_BlockStructure::dragRepairsStartAndEof()
{
    QFETCH(int, first);
    QFETCH(int, destination);
    QFETCH(bool, repaired);
    QFETCH(QString, selected);
    QFETCH(QStringList, rows);
    Editor e(Chain());
    const Successors before = e.Shown();
    e.Select("B");
    // The drag itself is accepted; any repair happens only at the check.
    QVERIFY(e.list.DragRows(first, 1, destination));
    QCOMPARE(e.list.RowOrderCheckTimer_Action(), repaired);
    QCOMPARE(RowNames(e.list), rows);
    QCOMPARE(Key(*e.list.mTarget()), selected);
    QCOMPARE(e.Shown(), before);
    CHECK_AGREES(e);
}

void tst_BlockStructure::takeRowOrderRefusesOtherBlocks()
{
    Editor e(Chain());
    // An order that is too short, or that names a block twice, is refused and leaves nothing
    // pending.
    QVERIFY(!e.list.TakeRowOrder({1, 2, 3}));
    QVERIFY(!e.list.TakeRowOrder({1, 2, 3, 4, 5, 5}));
    QVERIFY(!e.list.OrderPending());
    const Successors before = e.Shown();
    // A full permutation of the six rows is taken and left pending until the flush applies it.
    QVERIFY(e.list.TakeRowOrder({1, 4, 3, 2, 5, 6}));
    // The flush reports no repair, as the order keeps START first and EOF last.
    QVERIFY(!e.list.FlushRowOrder());
    QCOMPARE(RowNames(e.list), QStringList({"START", "C", "B", "A", "END", "EOF"}));
    QCOMPARE(e.Shown(), before);
    CHECK_AGREES(e);
}

void tst_BlockStructure::commandsSettleAPendingOrderFirst()
{
    Editor e(Chain());
    // START dragged below B while B is selected: Add, before the row-order
    // check ran, puts START back and splices after B, the block selected.
    e.Select("B");
    // START dragged from row 0 to row 3, still pending when Add runs.
    QVERIFY(e.list.DragRows(0, 1, 3));
    QCOMPARE(e.list.AddNewBlock(0, QStringLiteral("NEW")), QString());
    QCOMPARE(RowNames(e.list), QStringList({"START", "A", "B", "C", "END", "NEW", "EOF"}));
    QCOMPARE(e.Shown().value("B"), QStringLiteral("NEW|-"));
    QCOMPARE(e.Shown().value("NEW"), QStringLiteral("C|-"));
    // History holds B (ID 3), then NEW, which gets ID 7 because Chain has six blocks.
    QCOMPARE(e.list.History().mForeBackList(), QList<qint32>({3, 7}));
    CHECK_AGREES(e);

    // Delete acts on the block selected, not on whatever took its row.
    e.Select("C");
    // Row 6 is EOF after the add; dragging it to the top leaves an order pending when Delete runs.
    QVERIFY(e.list.DragRows(6, 1, 0));
    QCOMPARE(e.list.DeleteBlock(), QString());
    QCOMPARE(RowNames(e.list), QStringList({"START", "A", "B", "END", "NEW", "EOF"}));
    CHECK_AGREES(e);
}

void tst_BlockStructure::deleteRedirects_data()
{
    QTest::addColumn<QList<BlockShape>>("program");
    QTest::addColumn<QString>("deleted");
    // Only the blocks listed here change their successors; every other block must keep its
    // successors, and the deleted block drops out.
    QTest::addColumn<QStringList>("expected"); // name=next|false after the delete
    const QList<BlockShape> referrers
        = {Start(2), Pose("P", {4}), Pose("Q", {3}), Pose("B", {5}), Pose("X", {6}), End(), Eof()};
    // B jumps to X, so everything that reached B now reaches X.
    QTest::newRow("one jump: referrers follow it") << QList<BlockShape> {Start(3), Pose("P", {3}),
        Pose("B", {4}), Pose("X", {5}), End(),
        Eof()} << "B" << QStringList {"START=X|-", "P=X|-", "X=END|-"};
    // K's Next and False both reached B, so both go to B's Next, X.
    QTest::newRow("compare: Next and False referrers go to its Next") << QList<BlockShape> {
        Start(2), Comp("K", {3, 3}), Comp("B", {4, 5}), Pose("X", {6}), Pose("Y", {6}), End(),
        Eof()} << "B" << QStringList {"K=X|X", "X=END|-", "Y=END|-"};
    // B falls through, so its referrers, A by falling through and P by jumping, go to the block
    // below B, Z.
    QTest::newRow("no jump: the block below, the predecessor too") << QList<BlockShape> {Start(),
        Pose("A"), Pose("B"), Pose("Z", {6}), Pose("P", {3}), End(),
        Eof()} << "B" << QStringList {"START=A|-", "A=Z|-", "P=Z|-", "Z=END|-"};
    QTest::newRow("compare with a fall-through False")
        << QList<BlockShape> {Start(), Comp("K", {4}), Pose("B"), Pose("Z", {5}), End(), Eof()}
        << "B" << QStringList {"K=Z|Z"};
    // B only jumps to itself, so its referrers go to the block below, Z.
    QTest::newRow("jump to itself: the block below") << QList<BlockShape> {Start(2), Pose("P", {3}),
        Pose("B", {3}), Pose("Z", {5}), End(), Eof()} << "B"
                                                     << QStringList {"P=Z|-"};
    // E1 is an END; referrers are sent to another END, here E2.
    QTest::newRow("an END: referrers go to another END") << QList<BlockShape> {Start(2),
        Comp("K", {3, 5}), End("E1"), Pose("Z", {5}), End("E2"),
        Eof()} << "E1" << QStringList {"K=E2|E2", "Z=E2|-"};
    // R returns and has no successor, so its referrers go to an END, E1.
    QTest::newRow("a returning block: referrers go to an END")
        << QList<BlockShape> {Start(3), End("E1"), Pose("R", {}, true), Pose("P", {3}), Eof()}
        << "R" << QStringList {"START=E1|-", "P=E1|-"};
}

void tst_BlockStructure::deleteRedirects()
{
    QFETCH(QList<BlockShape>, program);
    QFETCH(QString, deleted);
    QFETCH(QStringList, expected);
    Editor e(program);
    Successors before = e.Shown();
    e.Select(deleted);
    // The ID is kept to check that the deleted block leaves the back/forward history.
    const qint32 id = e.list.mTarget()->mID;
    // An empty problem means the delete is allowed, and the question names the selected block.
    QCOMPARE(e.list.DeleteProblem(), QString());
    QCOMPARE(e.list.DeleteQuestion(),
        QStringLiteral("Do you want to delete the selected block data \"%1\" ?").arg(deleted));
    QCOMPARE(e.list.DeleteBlock(), QString());
    QVERIFY(!RowNames(e.list).contains(deleted));
    // After a delete nothing is selected.
    QVERIFY(!e.list.mTarget());
    QVERIFY(!e.list.History().mForeBackList().contains(id));
    // Expected map: the original successors with the deleted block removed and the listed entries
    // overwritten.
    before.remove(deleted);
    for (const QString &line : expected)
        before.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    QCOMPARE(e.Shown(), before);
    CHECK_AGREES(e);
}

void tst_BlockStructure::deleteRefused_data()
{
    QTest::addColumn<QList<BlockShape>>("program");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("problem");
    QTest::newRow("START") << Chain() << "START"
                           << "The START block cannot be deleted.";
    QTest::newRow("EOF") << Chain() << "EOF"
                         << "The end of the program cannot be deleted.";
    QTest::newRow("the only END") << Chain() << "END"
                                  << "The last END block cannot be deleted.";
    // Z is the last block, falls through and has no END or EOF after it, so nothing could take
    // START's jump to Z.
    QTest::newRow("nothing after a last block without a jump")
        << QList<BlockShape> {Start(2), Pose("Z")} << "Z"
        << "Nothing runs after this block, so the jumps that reach it would have nowhere to go.";
}

void tst_BlockStructure::deleteRefused()
{
    QFETCH(QList<BlockShape>, program);
    QFETCH(QString, selected);
    QFETCH(QString, problem);
    Editor e(program);
    const QByteArray file = e.doc->mDataNowSJIS;
    e.Select(selected);
    // The toolbar does not offer it either (except where only the target is missing).
    if (selected != "Z")
        QVERIFY(!e.list.Toolbar().remove);
    QCOMPARE(e.list.DeleteBlock(), problem);
    // A refused delete leaves the saved text unchanged.
    QCOMPARE(e.doc->mDataNowSJIS, file);
    e.list.lb_Change(-1);
    // With no selection the delete reports that nothing is selected.
    QCOMPARE(e.list.DeleteBlock(), QStringLiteral("No block is selected."));
}

void tst_BlockStructure::addSplices_data()
{
    QTest::addColumn<QList<BlockShape>>("program");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("type");
    // IDs: START 1, P 2, K 3, Q 4, E1 5, F 6, E2 7, EOF 8. P and K jump to Q; K's False is E1.
    QTest::addColumn<QStringList>("expected"); // name=next|false after the add
    const QList<BlockShape> program = {Start(2), Pose("P", {4}), Comp("K", {4, 5}), Pose("Q", {5}),
        End("E1"), Pose("F"), End("E2"), Eof()};
    // The new block is spliced between the selected block and its successor; only those two
    // entries change.
    QTest::newRow("pose with a jump") << program << "P" << 0 << QStringList {"P=NEW|-", "NEW=Q|-"};
    // K's Next goes to the new block and its False stays E1; the new compare of type 1 goes on to
    // Q, with its False on ID 1, START.
    QTest::newRow("compare keeps its False; a new compare fails to ID 1")
        << program << "K" << 1 << QStringList {"K=NEW|E1", "NEW=Q|START"};
    QTest::newRow("fall-through block")
        << program << "F" << 9 << QStringList {"F=NEW|-", "NEW=E2|-"};
    // With nothing selected, or with an END, EOF or returning block selected, the new block is not
    // linked from anything and ends at the last END.
    QTest::newRow("nothing selected: ends at the last END")
        << program << "" << 10 << QStringList {"NEW=E2|-"};
    QTest::newRow("END selected: not linked") << program << "E1" << 0 << QStringList {"NEW=E2|-"};
    QTest::newRow("EOF selected: not linked") << program << "EOF" << 0 << QStringList {"NEW=E2|-"};
    QTest::newRow("returning block selected: not linked") << QList<BlockShape> {Start(2),
        Pose("R", {}, true), End(), Eof()} << "R" << 6 << QStringList {"NEW=END|-"};
    // A program with no END ends the new block at EOF.
    QTest::newRow("no END: ends at EOF") << QList<BlockShape> {Start(), Pose("A", {}, true), Eof()}
                                         << "" << 0 << QStringList {"NEW=EOF|-"};
}

void tst_BlockStructure::addSplices()
{
    QFETCH(QList<BlockShape>, program);
    QFETCH(QString, selected);
    QFETCH(int, type);
    QFETCH(QStringList, expected);
    Editor e(program);
    Successors before = e.Shown();
    e.Select(selected);
    // IDs equal positions, so the highest ID is the length of the shape list and the new block
    // gets one more.
    const qint32 maxID = program.size();
    QCOMPARE(e.list.AddNewBlock(type, QStringLiteral("NEW")), QString());
    QCOMPARE(e.list.mTarget()->mNameUTF, QStringLiteral("NEW"));
    QCOMPARE(e.list.mTarget()->mType, type);
    QCOMPARE(e.list.mTarget()->mID, maxID + 1);
    QCOMPARE(e.list.History().mForeBackList().last(), maxID + 1);
    // Above EOF, so the saved end marker still ends the file.
    const QStringList rows = RowNames(e.list);
    // The new row always sits directly above EOF, or last when there is no EOF.
    QCOMPARE(rows.indexOf("NEW"), rows.contains("EOF") ? rows.size() - 2 : rows.size() - 1);
    for (const QString &line : expected)
        before.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    QCOMPARE(e.Shown(), before);
    CHECK_AGREES(e);
}

void tst_BlockStructure::addRefusesStartAndBadNames()
{
    Editor e(Chain());
    const QByteArray file = e.doc->mDataNowSJIS;
    // START and EOF cannot be added, nor can names holding a double quote or a line break; all
    // these refusals leave the file unchanged.
    QVERIFY(!e.list.AddNewBlock(MEditClass::kTypeStart, "S").isEmpty());
    QVERIFY(!e.list.AddNewBlock(MEditClass::kTypeEOF, "S").isEmpty());
    QVERIFY(!e.list.AddNewBlock(0, QStringLiteral("a\"b")).isEmpty());
    QVERIFY(!e.list.AddNewBlock(0, QStringLiteral("a\nb")).isEmpty());
    QCOMPARE(e.doc->mDataNowSJIS, file);
    // The Play block's default name keeps its angle brackets.
    QCOMPARE(e.list.AddNewBlock(6, QStringLiteral(" <<  SOUND  >> ")), QString());
    // An empty name is accepted.
    QCOMPARE(e.list.AddNewBlock(0, QString()), QString());
    CHECK_AGREES(e);
}

// A block changed as a page would store it ("next:NAME", "false:NAME",
// "return"): whether T is then reached by no block at all.
void tst_BlockStructure::changeStrandsTheBlockOnlyItReached_data()
{
    QTest::addColumn<QList<BlockShape>>("program");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("stranded");
    const QList<BlockShape> jump = {Start(2), Pose("A", {3}), Pose("T", {4}), End("E"), Eof()};
    const QList<BlockShape> fall = {Start(2), Pose("A"), Pose("T", {4}), End("E"), Eof()};
    QTest::newRow("jump moved away") << jump << "A"
                                     << "next:E" << true;
    QTest::newRow("fall-through replaced by a jump") << fall << "A"
                                                     << "next:E" << true;
    QTest::newRow("return ticked") << jump << "A"
                                   << "return" << true;
    QTest::newRow("jump kept") << jump << "A"
                               << "next:T" << false;
    QTest::newRow("another block still goes there") << QList<BlockShape> {Start(2), Pose("A", {3}),
        Pose("T", {5}), Pose("B", {3}), End("E"), Eof()}
                                                    << "A"
                                                    << "next:E" << false;
    QTest::newRow("changed block never went there") << jump << "T"
                                                    << "return" << false;
    const QList<BlockShape> comp = {Start(2), Comp("C", {3, 4}), Pose("T", {4}), End("E"), Eof()};
    QTest::newRow("Compare's Next moved away") << comp << "C"
                                               << "next:E" << true;
    QTest::newRow("Compare's False takes over")
        << QList<BlockShape> {Start(2), Comp("C", {3, 3}), Pose("T", {4}), End("E"), Eof()} << "C"
        << "next:E" << false;
    QTest::newRow("Compare's False set there") << comp << "C"
                                               << "false:T" << false;
}

void tst_BlockStructure::changeStrandsTheBlockOnlyItReached()
{
    QFETCH(QList<BlockShape>, program);
    QFETCH(QString, from);
    QFETCH(QString, change);
    QFETCH(bool, stranded);
    Editor e(program);
    const QStringList rows = RowNames(e.list);
    const auto block = e.list.BlockAt(rows.indexOf(from));
    const auto target = e.list.BlockAt(rows.indexOf("T"));
    QVERIFY(block && target);
    MEditClass changed = *block;
    // Text after the colon names the new target; "return" has none, so toRow is -1 and to becomes
    // 0.
    const int toRow = static_cast<int>(rows.indexOf(change.section(u':', 1)));
    const qint32 to = toRow >= 0 ? e.list.BlockAt(toRow)->mID : 0;
    if (change == u"return") {
        changed.mReturn = true;
        changed.mJumpID.clear();
        changed.mJump.clear();
    } else if (change.startsWith(u"next:") && changed.mJumpID.isEmpty()) {
        changed.mJumpID = {to};
        changed.mJump = {0};
    } else if (change.startsWith(u"next:")) {
        changed.mJumpID[0] = to;
    } else {
        changed.mJumpID.resize(2);
        changed.mJump.resize(2);
        changed.mJumpID[1] = to;
    }
    // Strands reports whether applying changed to block leaves target reached by no block at all.
    QCOMPARE(e.list.Strands(block, changed, target), stranded);
}

void tst_BlockStructure::pasteBlock()
{
    const QList<BlockShape> program
        = {Start(2), Comp("K", {3, 4}), Pose("P", {4}), Pose("F"), End("E1"), End("E2"), Eof()};
    Editor e(program);
    Editor other({Start(), Pose("X", {1}), End(), Eof()});
    const Successors before = e.Shown();
    // Copied in e, pasted into `into`.
    const auto paste = [&e](Editor &into, const QString &name) {
        const int row = static_cast<int>(RowNames(e.list).indexOf(name));
        MEditClass block = *e.list.BlockAt(row);
        block.mNameUTF += QStringLiteral(" copy");
        return into.list.PasteBlock(block, e.list.TargetsOf(row));
    };

    // Copied here: its jumps stay.
    QCOMPARE(paste(e, "K"), QString());
    // Pasted into its own program, K gets the next ID, 8, and keeps P and F as targets.
    QCOMPARE(e.list.mTarget()->mID, 8);
    // Copied elsewhere: jumps end where a new block ends, never at a copied address.
    QCOMPARE(paste(other, "K"), QString());
    QCOMPARE(paste(other, "F"), QString());
    // A block that fell through jumps where it went.
    QCOMPARE(paste(e, "F"), QString());
    QCOMPARE(RowNames(e.list).mid(6), QStringList({"K copy", "F copy", "EOF"}));
    Successors expected = before;
    expected.insert("K copy", "P|F");
    expected.insert("F copy", "E1|-");
    QCOMPARE(e.Shown(), expected);
    CHECK_AGREES(e);
    // In the other program both of K's targets become that program's END, as does F's.
    QCOMPARE(other.Shown().value("K copy"), QStringLiteral("END|END"));
    QCOMPARE(other.Shown().value("F copy"), QStringLiteral("END|-"));
    CHECK_AGREES(other);

    // A program keeps one START and one end.
    const QByteArray file = e.doc->mDataNowSJIS;
    // Row 0 is START and the last row is EOF; pasting either is refused and the file stays
    // unchanged.
    QVERIFY(!e.list.PasteBlock(*e.list.BlockAt(0), e.list.TargetsOf(0)).isEmpty());
    const int last = e.list.RowCount() - 1;
    QVERIFY(!e.list.PasteBlock(*e.list.BlockAt(last), e.list.TargetsOf(last)).isEmpty());
    QCOMPARE(e.doc->mDataNowSJIS, file);
}

void tst_BlockStructure::autoReorder_data()
{
    QTest::addColumn<QList<BlockShape>>("program");
    QTest::addColumn<QStringList>("rows");
    // START reaches B and B reaches A, so the reorder places B directly after START and A after B,
    // each block's successor below it.
    QTest::newRow("next pulled up") << QList<BlockShape> {Start(3), Pose("A", {4}), Pose("B", {2}),
        End(), Eof()} << QStringList {"START", "B", "A", "END", "EOF"};
    QTest::newRow("next lands below an END") << QList<BlockShape> {Start(2), Pose("A", {5}), End(),
        Pose("B", {3}), Pose("C", {4}), Eof()}
                                             << QStringList {"START", "A", "END", "C", "B", "EOF"};
    QTest::newRow("END and EOF never move") << QList<BlockShape> {Start(2), Pose("A", {5}),
        Pose("B", {3}), Pose("C", {6}), End(), Eof()}
                                            << QStringList {"START", "A", "B", "C", "END", "EOF"};
}

void tst_BlockStructure::autoReorder()
{
    QFETCH(QList<BlockShape>, program);
    QFETCH(QStringList, rows);
    Editor e(program);
    const Successors before = e.Shown();
    e.list.AutoOrderBB_Action();
    QCOMPARE(RowNames(e.list), rows);
    QCOMPARE(e.Shown(), before);
    CHECK_AGREES(e);
    // IDs stay with their blocks.
    for (int r = 0; r < e.list.RowCount(); ++r) {
        const BlockShape &shape = program[e.list.BlockAt(r)->mID - 1];
        QCOMPARE(Key(*e.list.BlockAt(r)),
            shape.type == MEditClass::kTypeEOF ? QStringLiteral("EOF") : shape.name);
    }
}

void tst_BlockStructure::renumber()
{
    Editor e(Chain());
    const QByteArray loaded = e.doc->mDataNowSJIS;
    e.list.ReNumberBB1_Action();
    QCOMPARE(e.doc->mDataNowSJIS, loaded); // a loaded program keeps its IDs and jumps

    // After moves, IDs follow the rows and every block keeps its successors.
    const Successors before = e.Shown();
    // Two Up moves give START, C, A, B; selecting A and then B adds both to the history after C.
    e.Select("C");
    QVERIFY(e.list.UpBB_Action());
    QVERIFY(e.list.UpBB_Action());
    e.Select("A");
    e.Select("B");
    // History holds the IDs at the time: C 4, A 2, B 3.
    QCOMPARE(e.list.History().mForeBackList(), QList<qint32>({4, 2, 3}));
    // Renumbering settles the pending moves first, then gives IDs 1 to n in row order.
    e.list.ReNumberBB1_Action();
    QCOMPARE(RowNames(e.list), QStringList({"START", "C", "A", "B", "END", "EOF"}));
    for (int r = 0; r < e.list.RowCount(); ++r)
        QCOMPARE(e.list.BlockAt(r)->mID, r + 1);
    QCOMPARE(e.Shown(), before);
    CHECK_AGREES(e);
    // The selection stays on its block, and the history follows the new IDs.
    QCOMPARE(e.list.mTarget()->mNameUTF, QStringLiteral("B"));
    // The history now holds the new IDs: C 2, A 3, B 4. Back walks it, selecting A and then C.
    QCOMPARE(e.list.History().mForeBackList(), QList<qint32>({2, 3, 4}));
    QVERIFY(e.list.BackBB_Action());
    QCOMPARE(e.list.mTarget()->mNameUTF, QStringLiteral("A"));
    QVERIFY(e.list.BackBB_Action());
    QCOMPARE(e.list.mTarget()->mNameUTF, QStringLiteral("C"));
}

void tst_BlockStructure::randomEditsKeepListAndFileInStep_data()
{
    QTest::addColumn<quint32>("seed");
    // Sixteen fixed seeds keep every run reproducible.
    for (quint32 seed = 1; seed <= 16; ++seed)
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

// Random programs under random sequences of structure commands: after each
// command the saved program, read back, runs what the list shows; commands
// that only reorder change no successor; a delete sends only the jumps that
// reached the deleted block elsewhere; an add changes only its splice; a
// paste changes no other block.
void tst_BlockStructure::randomEditsKeepListAndFileInStep()
{
    QFETCH(quint32, seed);
    QRandomGenerator rng(seed);
    // Between 6 and 15 random blocks, named B2 upwards after their IDs.
    const int blocks = 6 + rng.bounded(10);
    QList<BlockShape> program = {Start()};
    const int n = blocks + 3; // START, the blocks, END, EOF
    for (int i = 0; i < blocks; ++i) {
        const QString name = QStringLiteral("B%1").arg(i + 2);
        // Kind 0 is a pose that falls through, returning in about a quarter of cases. Kind 1 is a
        // compare without jumps, kind 2 an END, kind 4 a compare with two jumps, and kinds 3 and 5
        // a pose with one jump.
        const int kind = rng.bounded(6);
        QList<qint32> jumps;
        if (kind >= 3)
            jumps.append(2 + rng.bounded(n - 2)); // any block but START and EOF
        if (kind == 1 || kind == 4) {
            if (jumps.isEmpty() && kind == 4)
                jumps.append(2 + rng.bounded(n - 2));
            program.append(
                Comp(name, kind == 4 ? QList<qint32> {jumps[0], 2 + rng.bounded(n - 2)} : jumps));
        } else if (kind == 2) {
            program.append(End(name));
        } else {
            program.append(Pose(name, jumps, kind == 0 && rng.bounded(4) == 0));
        }
    }
    program.append(End());
    program.append(Eof());
    Editor e(program);
    CHECK_AGREES(e);
    int added = 0;
    for (int step = 0; step < 40; ++step) {
        const Successors before = e.Shown();
        // Selects a row between -1 and RowCount - 1; -1 clears the selection, and name is then
        // empty.
        e.list.lb_Change(rng.bounded(e.list.RowCount() + 1) - 1);
        const auto target = e.list.mTarget();
        const QString name = target ? Key(*target) : QString();
        const int command = rng.bounded(9);
        switch (command) {
        case 0:
            e.list.UpBB_Action();
            break;
        case 1:
            e.list.DownBB_Action();
            break;
        case 2: {
            const int first = rng.bounded(e.list.RowCount());
            // The destination may equal RowCount, a drop below the last row.
            e.list.DragRows(first, 1, rng.bounded(e.list.RowCount() + 1));
            break;
        }
        case 3:
            e.list.AutoOrderBB_Action();
            break;
        case 4:
            e.list.ReNumberBB1_Action();
            break;
        case 5: {
            const QString fresh = QStringLiteral("N%1").arg(++added);
            const int type = rng.bounded(11);
            // Any type from 0 to 10 except START, which is mapped to 0 because adding it is
            // refused.
            QCOMPARE(
                e.list.AddNewBlock(type == MEditClass::kTypeStart ? 0 : type, fresh), QString());
            const Successors after = e.Shown();
            // Only the selected block, whose successor the splice replaces, may change; the new
            // block is a new key.
            for (auto it = before.begin(); it != before.end(); ++it)
                if (it.key() != name)
                    QCOMPARE(after.value(it.key()), it.value());
            break;
        }
        case 6: {
            // Deletes that DeleteProblem refuses are skipped.
            if (!e.list.DeleteProblem().isEmpty())
                break;
            QCOMPARE(e.list.DeleteBlock(), QString());
            const Successors after = e.Shown();
            QVERIFY(!after.contains(name));
            for (auto it = before.begin(); it != before.end(); ++it) {
                if (it.key() == name)
                    continue;
                // For every other block, each successor that did not name the deleted block must
                // be unchanged.
                const QStringList was = it.value().split(u'|');
                const QStringList now = after.value(it.key()).split(u'|');
                for (int j = 0; j < 2; ++j)
                    if (was[j] != name)
                        QCOMPARE(now[j], was[j]);
            }
            break;
        }
        case 7: {
            const int row = rng.bounded(e.list.RowCount());
            MEditClass copy = *e.list.BlockAt(row);
            copy.mNameUTF = QStringLiteral("N%1").arg(++added);
            // Pasting START or an end record must be refused; any other block is accepted.
            const bool refused = copy.mType == MEditClass::kTypeStart || copy.IsEndRecord();
            QCOMPARE(e.list.PasteBlock(copy, e.list.TargetsOf(row)).isEmpty(), !refused);
            const Successors after = e.Shown();
            // A paste adds a block but changes no existing block's successors.
            for (auto it = before.begin(); it != before.end(); ++it)
                QCOMPARE(after.value(it.key()), it.value());
            break;
        }
        default:
            e.list.BackBB_Action();
            break;
        }
        // Applies any pending order, as CHECK_AGREES fails while an order is pending.
        e.list.FlushRowOrder();
        // Commands 0 to 4 and 8 only move, renumber or navigate, so the whole map must be
        // unchanged.
        if (command < 5 || command > 7)
            QCOMPARE(e.Shown(), before);
        CHECK_AGREES(e);
    }
}

QTEST_GUILESS_MAIN(tst_BlockStructure)
#include "tst_BlockStructure.moc"
