/*
 * Tests BlockList and the NewBlockChoices dialog model on programs built by Fixture's Editor from
 * block shapes such as Start, Pose, Comp, End and Eof. The tests cover the rows and the selection
 * state that lb_Change sets, the enabled state of the five toolbar commands, and the Back/Fore
 * history. They also cover clearing the selection and the cell colours that show where the
 * selected block is reached from and leads to. The add-dialog tests check every type's entry text
 * and default name, and that AddNewBlock writes the chosen block into the document.
 */
#include "do4/editor/BlockList.h"
#include "do4/editor/NewBlockChoices.h"
#include "do4/editor/ProgramFixture.h"

#include <QtTest>

using namespace Fixture;

namespace {

// Packs the five toolbar flags into letters in the order Up, Down, Delete (X), Back, Fore, with
// "-" for a disabled command; for example, "-DX--" means only Down and Delete are on.
QString Toolbar(const BlockToolbarState &s)
{
    return QStringLiteral("%1%2%3%4%5")
        .arg(s.up ? "U" : "-", s.down ? "D" : "-", s.remove ? "X" : "-", s.back ? "B" : "-",
            s.fore ? "F" : "-");
}

// Splits 0xRRGGBB into its channels; for example, 0xD2FFF3 gives 210, 255, 243.
MEditColor Rgb(quint32 rgb)
{
    return MEditColor {int(rgb >> 16) & 255, int(rgb >> 8) & 255, int(rgb) & 255};
}

} // namespace

class tst_BlockList : public QObject
{
    Q_OBJECT

private slots:
    void rowsFollowTheDocument();
    void toolbar_data();
    void toolbar();
    void historyBackAndFore();
    void clearingKeepsHistoryAndToolbar();
    void highlighting();
    void addDialogChoices_data();
    void addDialogChoices();
    void addDialogFlow();
};

void tst_BlockList::rowsFollowTheDocument()
{
    Editor e({Start(), Pose("A"), End(), Eof()});
    // IDs are 1-based and zero-padded to three digits; the EOF row has an empty Next cell, and
    // there is no block at row 4.
    QCOMPARE(e.list.RowCount(), 4);
    QStringList ids;
    for (int r = 0; r < e.list.RowCount(); ++r)
        ids.append(e.list.Row(r).cells[BlockListRow::kColID]);
    QCOMPARE(ids, QStringList({"001", "002", "003", "004"}));
    QCOMPARE(e.list.Row(3).cells[BlockListRow::kColType], QStringLiteral("EOF"));
    QCOMPARE(e.list.Row(3).cells[BlockListRow::kColNext], QString());
    QVERIFY(!e.list.BlockAt(4));
    QCOMPARE(e.list.RowOfID(3), 2);
    // Before any selection, the row is -1, there is no target, the type is -1 and there is no
    // text.
    QCOMPARE(e.list.SelectedRow(), -1);
    QVERIFY(!e.list.mTarget());
    QCOMPARE(e.list.mType(), -1);
    QCOMPARE(e.list.BlockText(), QString());
    // Selecting row 1 (block A, ID 2) sets its jump to ID 3, the END it falls into; there is no
    // second jump because it is not a Compare.
    e.list.lb_Change(1);
    QCOMPARE(e.list.mType(), int(MEditClass::kTypePose));
    QCOMPARE(e.list.mNowSelID(), 2);
    QCOMPARE(e.list.mNowSelJp1(), 3);
    QCOMPARE(e.list.mNowSelJp2(), -1);
    QVERIFY(e.list.BlockText().startsWith(QStringLiteral("<medit>\r\n\t<block name=\"A\"")));
}

void tst_BlockList::toolbar_data()
{
    QTest::addColumn<QList<BlockShape>>("program");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("state"); // Up, Down, Delete, Back, Fore
    const QList<BlockShape> p = {Start(), Pose("A"), Pose("B"), Pose("C"), End(), Eof()};
    // START and EOF are locked. A cannot move up past START. C can move both ways. The only END
    // can move up but cannot be deleted.
    QTest::newRow("START") << p << "START"
                           << "-----";
    QTest::newRow("row 1") << p << "A"
                           << "-DX--";
    QTest::newRow("two rows above EOF") << p << "C"
                                        << "UDX--";
    QTest::newRow("the only END, above EOF") << p << "END"
                                             << "U----";
    QTest::newRow("EOF") << p << "EOF"
                         << "-----";
    // The last row cannot move down when no EOF follows it.
    QTest::newRow("last row without EOF")
        << QList<BlockShape> {Start(), Pose("A"), End("E1"), Pose("B", {3})} << "B"
        << "U-X--";
    // With two ENDs present, either one can be deleted.
    QTest::newRow("one of two ENDs")
        << QList<BlockShape> {Start(), Pose("A", {4}), End("E1"), End("E2"), Eof()} << "E1"
        << "UDX--";
}

void tst_BlockList::toolbar()
{
    QFETCH(QList<BlockShape>, program);
    QFETCH(QString, selected);
    QFETCH(QString, state);
    Editor e(program);
    // RowNames maps the name column to row numbers, so each row picks its block by name.
    e.list.lb_Change(RowNames(e.list).indexOf(selected));
    QCOMPARE(Toolbar(e.list.Toolbar()), state);
}

void tst_BlockList::historyBackAndFore()
{
    Editor e({Start(), Pose("A"), Pose("B"), Pose("C"), Pose("D"), End(), Eof()});
    // Selecting rows 1 to 3 records IDs 2, 3 and 4, with the current entry at the end.
    for (const int row : {1, 2, 3})
        e.list.lb_Change(row);
    QCOMPARE(e.list.History().mForeBackList(), QList<qint32>({2, 3, 4}));
    QCOMPARE(Toolbar(e.list.Toolbar()).right(2), QStringLiteral("B-"));
    QVERIFY(e.list.BackBB_Action());
    QCOMPARE(e.list.mTarget()->mNameUTF, QStringLiteral("B"));
    QCOMPARE(Toolbar(e.list.Toolbar()).right(2), QStringLiteral("BF"));
    QVERIFY(e.list.BackBB_Action());
    QCOMPARE(e.list.mTarget()->mNameUTF, QStringLiteral("A"));
    QCOMPARE(Toolbar(e.list.Toolbar()).right(2), QStringLiteral("-F"));
    QVERIFY(!e.list.BackBB_Action());
    QVERIFY(e.list.ForeBB_Action());
    QCOMPARE(e.list.mTarget()->mNameUTF, QStringLiteral("B"));
    QVERIFY(e.list.BackBB_Action());
    // From A (entry 0), a new selection drops the forward entries and appends ID 5, leaving {2, 5}
    // with the current index 1.
    e.list.lb_Change(4);
    QCOMPARE(e.list.History().mForeBackList(), QList<qint32>({2, 5}));
    QCOMPARE(e.list.History().mForeBackNum(), 1);
    QCOMPARE(Toolbar(e.list.Toolbar()).right(2), QStringLiteral("B-"));

    // A deleted block leaves the history, so Back never lands on nothing.
    QCOMPARE(e.list.DeleteBlock(), QString());
    // Deleting D (ID 5) removes it from the history, leaving only ID 2, so Back has nowhere to go.
    QCOMPARE(e.list.History().mForeBackList(), QList<qint32>({2}));
    QVERIFY(!e.list.BackBB_Action());
}

void tst_BlockList::clearingKeepsHistoryAndToolbar()
{
    Editor e({Start(), Pose("A"), Pose("B"), End(), Eof()});
    e.list.lb_Change(2);
    const QString state = Toolbar(e.list.Toolbar());
    // Clearing the selection with -1 leaves the toolbar state and the history as they were.
    e.list.lb_Change(-1);
    QCOMPARE(e.list.SelectedRow(), -1);
    QVERIFY(!e.list.mTarget());
    QCOMPARE(e.list.mNowSelID(), -1);
    QCOMPARE(Toolbar(e.list.Toolbar()), state);
    e.list.lb_Change(2);
    // Reselecting the block that is already last in the history adds no duplicate, so the list
    // stays {3}.
    QCOMPARE(e.list.History().mForeBackList(), QList<qint32>({3}));
    // Without a selection the commands do nothing.
    e.list.lb_Change(-1);
    // With no selection, Up and Down return false.
    QVERIFY(!e.list.UpBB_Action());
    QVERIFY(!e.list.DownBB_Action());
}

void tst_BlockList::highlighting()
{
    // START, K (Next 4, False 3), P3 -> K, P4 (falls to 5), R (returns), END, EOF
    Editor e({Start(2), Comp("K", {4, 3}), Pose("P3", {2}), Pose("P4"), Pose("R", {}, true), End(),
        Eof()});
    // even and odd are the row stripes. yellow marks the Next cells of rows that lead to the
    // selected block. pink marks the name of its False target, and green marks the cells of its
    // Next target.
    const MEditColor even = Rgb(0xD2FFF3), odd = Rgb(0xD2EDF5), yellow = Rgb(0xF7FF71),
                     green = Rgb(0x82FF71), pink = Rgb(0xFF71F0);
    // Row 0 gets the even stripe and row 1 the odd one.
    QCOMPARE(e.list.CellBackground(0, 3), even);
    QCOMPARE(e.list.CellBackground(1, 3), odd);
    e.list.lb_Change(1); // K
    QCOMPARE(e.list.CellBackground(0, BlockListRow::kColNext), yellow); // START -> K
    QCOMPARE(e.list.CellBackground(0, BlockListRow::kColName), even);
    QCOMPARE(e.list.CellBackground(2, BlockListRow::kColNext), yellow); // P3 -> K
    // P3 (ID 3) is K's False target and P4 (ID 4) its Next target, while row 4 is neither.
    QCOMPARE(e.list.CellBackground(2, BlockListRow::kColName), pink); // K's False
    QCOMPARE(e.list.CellBackground(3, BlockListRow::kColData), green); // K's Next
    QCOMPARE(e.list.CellBackground(4, BlockListRow::kColData), even);
    // The L, R and M cells of a POSE row keep their LED colours.
    const auto p4 = e.list.BlockAt(3);
    QCOMPARE(e.list.CellBackground(3, BlockListRow::kColLedL), p4->mLEDEyeLC);
    QCOMPARE(e.list.CellBackground(3, BlockListRow::kColLedM), p4->mLEDMouthCx);
    QCOMPARE(e.list.CellBackground(3, BlockListRow::kColSpeed), green);
    // A returning block names no row.
    e.list.lb_Change(4);
    for (int r = 0; r < e.list.RowCount(); ++r)
        QVERIFY(e.list.CellBackground(r, BlockListRow::kColName) != green);
    QCOMPARE(e.list.CellBackground(3, BlockListRow::kColNext), yellow); // P4 falls to R
}

void tst_BlockList::addDialogChoices_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("name");
    // Indexes 0 to 10 are the block types; START (3) has an empty default name.
    QTest::newRow("0") << 0 << "Pose Block (0)"
                       << "POSE XXX";
    QTest::newRow("1") << 1 << "Conditional branch Block (1)"
                       << "$$ Compare  $$";
    QTest::newRow("2") << 2 << "Calculation Block (2)"
                       << "%  Calc  %";
    QTest::newRow("3") << 3 << "Start Block (3)"
                       << "";
    QTest::newRow("4") << 4 << "End Block (4)"
                       << "   END   ";
    QTest::newRow("5") << 5 << "Execute file Block (5)"
                       << "&& Call && ";
    QTest::newRow("6") << 6 << "Play sound file Block (6)"
                       << " <<  SOUND  >> ";
    QTest::newRow("7") << 7 << "Read file Block (7)"
                       << " [[  Read data  ]]";
    QTest::newRow("8") << 8 << "Write file Block (8)"
                       << " [[  Write data  ]]";
    QTest::newRow("9") << 9 << "Comment Block (9)"
                       << "//COMMENT//";
    QTest::newRow("10") << 10 << "Wait Block (10)"
                        << "(( Wait ))";
}

void tst_BlockList::addDialogChoices()
{
    QFETCH(int, index);
    QFETCH(QString, entry);
    QFETCH(QString, name);
    QCOMPARE(QString::fromLatin1(NewBlockChoices::kEntryText[index]), entry);
    QCOMPARE(NewBlockChoices::DefaultName(index), name);
    NewBlockChoices d;
    // Choosing any type except START replaces the typed name with that type's default; START keeps
    // the typed name and cannot be added.
    d.SetName(QStringLiteral("typed"));
    d.ChooseType(index);
    QCOMPARE(d.mAddType, index);
    QCOMPARE(d.mAddName, index == 3 ? QStringLiteral("typed") : name);
    QCOMPARE(d.AddEnabled(), index != 3);

    // What Add gives the editor is the block of that type and name.
    if (index == 3)
        return;
    Editor e({Start(), Pose("A"), End(), Eof()});
    // AddNewBlock returns an empty string on success, selects the new block and writes its record
    // into the document text.
    QCOMPARE(e.list.AddNewBlock(d.mAddType, d.mAddName), QString());
    QCOMPARE(e.list.mTarget()->mType, index);
    QCOMPARE(e.list.mTarget()->mNameUTF, name);
    QVERIFY(e.doc->mDataNowUTF.contains(
        QStringLiteral("<block name=\"%1\" type=\"%2\"").arg(name).arg(index)));
}

void tst_BlockList::addDialogFlow()
{
    NewBlockChoices d;
    QCOMPARE(QString::fromLatin1(NewBlockChoices::kTitle), QStringLiteral("Add New Block"));
    // The dialog starts on type 0 with its default name, and Add is enabled.
    QCOMPARE(d.mAddType, 0);
    QCOMPARE(d.mAddName, QStringLiteral("POSE XXX"));
    QVERIFY(d.AddEnabled());
    d.ChooseType(9);
    // A name typed after choosing a type survives a later choice of START.
    d.SetName(QStringLiteral("mine")); // typed after choosing: kept
    QCOMPARE(d.mAddName, QStringLiteral("mine"));
    d.ChooseType(3);
    QVERIFY(!d.AddEnabled());
    QCOMPARE(d.mAddName, QStringLiteral("mine"));
    d.ChooseType(10);
    QVERIFY(d.AddEnabled());
    d.SetName(QString());
    QVERIFY(d.AddEnabled()); // an empty name is a name
    // A double quote or a tab in the name disables Add, and Problem quotes the offending
    // character.
    d.SetName(QStringLiteral("say \"hi\""));
    QVERIFY(!d.AddEnabled());
    QVERIFY(d.Problem().contains(QStringLiteral("\"\"\"")));
    d.SetName(QStringLiteral("tab\there"));
    QVERIFY(!d.AddEnabled());
}

QTEST_GUILESS_MAIN(tst_BlockList)
#include "tst_BlockList.moc"
