/*
 * Tests BlockListRow::SetBlockToList, which turns one MEditClass into a list row: its cell texts,
 * Next and False targets, return flag and LED colours. It also covers MemAddAndCont's address
 * labels and which columns are right-aligned. Blocks are built in memory with NewBlock and
 * Operands. The memory map is loaded once, so the summaries can name known addresses.
 */
#include "common/Common.h"
#include "do4/editor/BlockListRow.h"

#include <QtTest>

namespace {

// Gives the block the name "name <type>" and the listed jump IDs. mJump gets a zero for each ID,
// so the two lists keep the same length.
std::shared_ptr<MEditClass> NewBlock(int type, int id = 5, QList<qint32> jumps = {})
{
    auto b = std::make_shared<MEditClass>(QStringLiteral("name %1").arg(type), type, id, 0);
    b->mJumpID = jumps;
    b->mJump = QList<qint32>(jumps.size(), 0);
    return b;
}

// Builds a block with one jump to ID 7, the given calculation shape, source and destination
// variables in the order src1, src2, dst, the given operator, and the constant "3".
std::shared_ptr<MEditClass> Operands(int type, int shape, const QString &src1, const QString &src2,
    const QString &dst, const QString &op = QStringLiteral("+"))
{
    auto b = NewBlock(type, 5, {7});
    b->mCalcType = shape;
    b->mCalcVar = {src1, src2, dst};
    b->mCalcOpeStr = op;
    b->mCalcConst = QStringLiteral("3");
    return b;
}

using Row = BlockListRow;
using Blocks = std::shared_ptr<MEditClass>;

} // namespace

// Lets the shared block pointer serve as a QTest data column.
Q_DECLARE_METATYPE(std::shared_ptr<MEditClass>)

class tst_BlockListRow : public QObject
{
    Q_OBJECT

private slots:
    // Loads the memory map before any summary or label is built.
    void initTestCase() { Common::LoadMemMap(); }
    void rowOfEveryType_data();
    void rowOfEveryType();
    void nextAndFalseCells_data();
    void nextAndFalseCells();
    void summaries_data();
    void summaries();
    void memAddAndCont_data();
    void memAddAndCont();
    void poseCells();
};

void tst_BlockListRow::rowOfEveryType_data()
{
    QTest::addColumn<Blocks>("block");
    QTest::addColumn<QStringList>("cells"); // ID, Type, Next, Data, Speed, W
    // Applies one change to a fresh block with ID 5, so each row differs from the defaults only
    // where its lambda says.
    const auto with = [](int type, auto change) {
        auto b = NewBlock(type);
        change(*b);
        return b;
    };
    QTest::newRow("POSE") << with(0,
        [](MEditClass &b) {
            // Servo 1 is the first value and servo 22 the last, each followed by a comma. The
            // default speed shows as 400ms, at 20 ms per unit, as poseCells confirms with 3 giving
            // 60ms.
            b.mServo[1] = -15;
            b.mServo[22] = 300;
            b.mServo[23] = 99; // not shown: the list shows servos 1 to 22
        })
                          << QStringList {"005", "POSE", "ID6",
                                 "-15,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,300,", "400ms", "o"};
    // With no jumps, both branches fall through to ID + 1, that is ID6.
    QTest::newRow("Comp") << with(1, [](MEditClass &) {})
                          << QStringList {"005", "Comp", "ID6",
                                 "if x = 1 then goto ID6 else goto ID6 (X:0F00:Variable00)", "",
                                 ""};
    QTest::newRow("Calc") << with(2, [](MEditClass &) {
    }) << QStringList {"005", "Calc", "ID6", "x = 5 (X:0F00:Variable00)", "", ""};
    QTest::newRow("START") << with(3, [](MEditClass &) {})
                           << QStringList {"005", "START", "ID6", "", "", ""};
    QTest::newRow("END") << with(4, [](MEditClass &) {})
                         << QStringList {"005", "END", "", "", "", "o"};
    QTest::newRow("Call") << with(5, [](MEditClass &) {})
                          << QStringList {"005", "Call", "ID6", "tempsdmotion.DO4", "", "o"};
    QTest::newRow("Play") << with(6, [](MEditClass &) {
    }) << QStringList {"005", "Play", "ID6", QString::fromUtf8("voice\u00a5001a.wav"), "", "o"};
    QTest::newRow("Read") << with(7, [](MEditClass &b) { b.mExecFile = "a.LOG"; })
                          << QStringList {"005", "Read", "ID6", "a.LOG", "", ""};
    QTest::newRow("Write") << with(8, [](MEditClass &b) {
        // A returning block shows "Return" in the Next column.
        b.mReturn = true;
    }) << QStringList {"005", "Write", "Return", QString::fromUtf8("\u6027\u683c.LOG"), "", ""};
    QTest::newRow("REM with line breaks")
        << with(9, [](MEditClass &b) { b.mComment = "a\r\nb\nc"; })
        << QStringList {"005", "REM", "ID6", "abc", "", ""};
    QTest::newRow("WAIT") << with(10, [](MEditClass &) {})
                          << QStringList {"005", "WAIT", "ID6", "1000ms", "", ""};
    // An ID above three digits is shown in full, and the EOF row has no Next.
    QTest::newRow("EOF") << with(999, [](MEditClass &b) { b.mID = 1234; })
                         << QStringList {"1234", "EOF", "", "", "", ""};
    // Without a jump, the robot goes on with the record after it: the next row (ID 9).
    QTest::newRow("unknown type runs into the next row")
        << with(11, [](MEditClass &) {}) << QStringList {"005", "Unknown 11", "ID9", "", "", ""};
    QTest::newRow("unknown type with a jump") << with(11, [](MEditClass &b) {
        b.mJumpID = {3};
        b.mJump = {0};
    }) << QStringList {"005", "Unknown 11", "ID3", "", "", ""};
}

void tst_BlockListRow::rowOfEveryType()
{
    QFETCH(Blocks, block);
    QFETCH(QStringList, cells);
    MEditClass following;
    // The following block has ID 9. Known types still fall through to ID + 1 (ID6), and only the
    // unknown type takes the following block's ID.
    following.mID = 9;
    const Row row = Row::SetBlockToList(block, &following);
    QCOMPARE(row.cells[Row::kColID], cells[0]);
    QCOMPARE(row.cells[Row::kColType], cells[1]);
    QCOMPARE(row.cells[Row::kColName], block->mNameUTF);
    QCOMPARE(row.cells[Row::kColNext], cells[2]);
    QCOMPARE(row.cells[Row::kColData], cells[3]);
    QCOMPARE(row.cells[Row::kColSpeed], cells[4]);
    QCOMPARE(row.cells[Row::kColWait], cells[5]);
    QCOMPARE(row.id, block->mID);
    QCOMPARE(row.type, block->mType);
    QVERIFY(row.block == block);
    // Only a POSE row carries LED colours, and only a Compare row has a False cell.
    QCOMPARE(row.leds[0].has_value(), block->mType == 0);
    QCOMPARE(row.cells[Row::kColFalse].isEmpty(), block->mType != 1);
}

void tst_BlockListRow::nextAndFalseCells_data()
{
    QTest::addColumn<Blocks>("block");
    QTest::addColumn<QString>("next");
    QTest::addColumn<int>("nextTag");
    QTest::addColumn<bool>("returns");
    QTest::addColumn<QString>("falseCell");
    QTest::addColumn<int>("falseTag");
    // A block that returns and has no jump shows "Return" with tag 0. Given a jump, the jump wins
    // and returns is false.
    auto ret = NewBlock(0);
    ret->mReturn = true;
    auto retJump = NewBlock(0, 5, {9});
    retJump->mReturn = true;
    // An END ignores the jump it holds, giving an empty cell and tag -1.
    auto endJump = NewBlock(4, 5, {9});
    QTest::newRow("falls through to ID + 1") << NewBlock(0) << "ID6" << 6 << false << "" << -1;
    QTest::newRow("explicit jump") << NewBlock(0, 5, {12}) << "ID12" << 12 << false << "" << -1;
    QTest::newRow("returns") << ret << "Return" << 0 << true << "" << -1;
    QTest::newRow("a jump wins over the return") << retJump << "ID9" << 9 << false << "" << -1;
    QTest::newRow("END carries no jump") << endJump << "" << -1 << false << "" << -1;
    // An unresolved jump ID of -1 is shown as "ID-1" with tag -1.
    QTest::newRow("unresolved jump") << NewBlock(0, 5, {-1}) << "ID-1" << -1 << false << "" << -1;
    // For a Compare, Next is the first jump and False the second, with ID + 1 standing in for any
    // jump that is absent.
    QTest::newRow("compare, one jump") << NewBlock(1, 5, {7}) << "ID7" << 7 << false << "ID6" << 6;
    QTest::newRow("compare, two jumps")
        << NewBlock(1, 5, {7, 9}) << "ID7" << 7 << false << "ID9" << 9;
    QTest::newRow("compare without jumps")
        << NewBlock(1, 5, {}) << "ID6" << 6 << false << "ID6" << 6;
}

void tst_BlockListRow::nextAndFalseCells()
{
    QFETCH(Blocks, block);
    QFETCH(QString, next);
    QFETCH(int, nextTag);
    QFETCH(bool, returns);
    QFETCH(QString, falseCell);
    QFETCH(int, falseTag);
    const Row row = Row::SetBlockToList(block);
    QCOMPARE(row.cells[Row::kColNext], next);
    QCOMPARE(row.next, nextTag);
    QCOMPARE(row.returns, returns);
    QCOMPARE(row.cells[Row::kColFalse], falseCell);
    QCOMPARE(row.falseTarget, falseTag);
}

void tst_BlockListRow::summaries_data()
{
    QTest::addColumn<Blocks>("block");
    QTest::addColumn<QString>("summary");
    // v0 uses a lower-case prefix and v1 an upper-case one; 0x0b43 is named IPBusy in the map.
    const QString v0 = "0x0f00", v1 = "0x0F02", b43 = "0x0b43";
    auto comp = Operands(1, 1, v0, "1", "", "=");
    comp->mCalcConst = "1";
    QTest::newRow("compare with a constant")
        << comp << "if x = 1 then goto ID7 else goto ID6 (X:0F00:Variable00)";
    // In shape 2, src1 is written as y and src2 as x, each with its label.
    QTest::newRow("compare two variables") << Operands(1, 2, v0, b43, "",
        ">=") << "if y >= x then goto ID7 else goto ID6 (Y:0F00:Variable00,X:0B43:IPBusy)";
    // A shape that is not handled gives an empty summary.
    QTest::newRow("compare of another shape") << Operands(1, 0, v0, v1, "") << "";
    QTest::newRow("calc constant") << Operands(2, 1, "", "", v1) << "x = 3 (X:0F02:Variable01)";
    QTest::newRow("calc copy") << Operands(2, 2, v0, "", v1)
                               << "y = x (Y:0F02:Variable01,X:0F00:Variable00)";
    // The destination matches src1 despite the prefix case, so one letter and one label are shown.
    QTest::newRow("calc 3 in place")
        << Operands(2, 3, v0, "", "0X0F00") << "x = x + 3 (X:0F00:Variable00)";
    QTest::newRow("calc 3") << Operands(2, 3, v0, "", v1)
                            << "y = x + 3 (Y:0F02:Variable01,X:0F00:Variable00)";
    // When dst equals a source, that source's letter is reused; a distinct dst becomes z, and the
    // unmapped 0x0a00 is shown as bare "0A00".
    QTest::newRow("calc 4, dst is src1")
        << Operands(2, 4, v1, v0, v1, "mod") << "y = y mod x (Y:0F02:Variable01,X:0F00:Variable00)";
    QTest::newRow("calc 4, dst is src2")
        << Operands(2, 4, v0, v1, v1) << "y = x + y (Y:0F02:Variable01,X:0F00:Variable00)";
    QTest::newRow("calc 4") << Operands(2, 4, v0, b43, "0x0a00", "-")
                            << "z = x - y (Z:0A00,X:0F00:Variable00,Y:0B43:IPBusy)";
    QTest::newRow("calc of another shape") << Operands(2, 0, v0, v1, v1) << "";
}

void tst_BlockListRow::summaries()
{
    QFETCH(Blocks, block);
    QFETCH(QString, summary);
    QCOMPARE(Row::SetBlockToList(block).cells[Row::kColData], summary);
}

void tst_BlockListRow::memAddAndCont_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("label");
    // The label is the address in upper case without its 0x or 0X prefix, with ":name" appended
    // when the map knows it; "abc" is only upper-cased.
    QTest::newRow("named") << "0x0b43"
                           << "0B43:IPBusy";
    QTest::newRow("upper-case prefix") << "0X0B43"
                                       << "0B43:IPBusy";
    QTest::newRow("not in the map") << "0x0a00"
                                    << "0A00";
    QTest::newRow("no prefix") << "abc"
                               << "ABC";
}

void tst_BlockListRow::memAddAndCont()
{
    QFETCH(QString, address);
    QFETCH(QString, label);
    QCOMPARE(Row::MemAddAndCont(address), label);
}

void tst_BlockListRow::poseCells()
{
    auto b = NewBlock(0, 7);
    // The left eye, right eye and mouth colours fill leds[0], leds[1] and leds[2].
    b->mLEDEyeLC = {1, 2, 3};
    b->mLEDEyeRC = {4, 5, 6};
    b->mLEDMouthCx = {7, 0, 0};
    b->mSpeed = 3;
    // With wait off, the W cell is empty.
    b->mWait = false;
    const Row row = Row::SetBlockToList(b);
    QCOMPARE(row.leds[0], std::optional<MEditColor>(MEditColor {1, 2, 3}));
    QCOMPARE(row.leds[1], std::optional<MEditColor>(MEditColor {4, 5, 6}));
    QCOMPARE(row.leds[2], std::optional<MEditColor>(MEditColor {7, 0, 0}));
    QCOMPARE(row.cells[Row::kColSpeed], QStringLiteral("60ms"));
    QCOMPARE(row.cells[Row::kColWait], QString());
    // Only the ID and Speed columns are right-aligned.
    for (int c = 0; c < Row::kColumns; ++c)
        QCOMPARE(Row::RightAligned(c), c == Row::kColID || c == Row::kColSpeed);
}

// Runs without a GUI application object.
QTEST_GUILESS_MAIN(tst_BlockListRow)
#include "tst_BlockListRow.moc"
