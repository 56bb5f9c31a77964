/*
 * Tests for MEditClass, one block of the editor's block list. Blocks are built by hand or parsed
 * from text records, then the tests check the exact CRLF-ended text MakeBlockData writes and the
 * fields the reading constructor fills. Helpers make blocks of a given type (Typed, Comp, Calc),
 * cut written text down to the lines after the frame (Body), and pass a record through CardText
 * encoding into the reading constructor (Parse). Data-driven slots pair a block with expected
 * lines, or a record with one field to check. Round-trip slots write, read back and write again,
 * and expect identical text.
 */
#include "common/CardText.h"
#include "do4/model/MEditClass.h"

#include <QtTest>

namespace {

// Joins expected lines the way the writer ends them, each with CRLF including the last, so an
// empty list gives an empty string.
QString Lines(const QStringList &lines)
{
    QString out;
    for (const QString &line : lines)
        out += line + QStringLiteral("\r\n");
    return out;
}

// The block's text after its "<medit>" and block lines.
QString Body(const MEditClass &b)
{
    const QString text = b.MakeBlockData();
    // Finds the CRLF that ends the block line by searching past the first CRLF; +2 steps over that
    // first break. For "<medit>\r\n\t<block .../>\r\nrest", second points at the break before
    // rest, and mid returns rest.
    const qsizetype second
        = text.indexOf(QStringLiteral("\r\n"), text.indexOf(QStringLiteral("\r\n")) + 2);
    return text.mid(second + 2);
}

MEditClass Parse(const QString &record)
{
    // The record is encoded and given to the reading constructor both alone and after 44 spaces,
    // with 44 as its offset there; givesTheTemplateRecordsBack checks mPos comes back as 44.
    const QByteArray bytes = CardText::Encode(record).bytes;
    return MEditClass(bytes, 1, QByteArray(44, ' ') + bytes, 44);
}

// Sets only what the writer needs for the frame: mTypeXYpos is the block line's text after the
// name, so the block line is "\t<block name=\"" + name + this tail, with the type repeated inside
// it.
MEditClass Typed(int type, QList<qint32> jumps = {})
{
    MEditClass b;
    b.mType = type;
    b.mJump = jumps;
    b.mTypeXYpos
        = QStringLiteral("\" type=\"%1\" xpos=\"1\" ypos=\"2\" bluearrow=\"6\" redarrow=\"6\"/>")
              .arg(type);
    return b;
}

MEditClass Comp(int shape, int op, const QString &v0, const QString &v1, QList<qint32> jumps)
{
    // The first operand has size 2 and the second size 4; shape 1 compares v0 with the constant
    // v1, and shape 2 compares two variables, as the expected rows show.
    MEditClass b = Typed(MEditClass::kTypeComp, jumps);
    b.mCalcType = shape;
    b.mCalcOpeNum = op;
    b.mCalcSize = {2, 4, 0};
    b.mCalcVar = {v0, v1, QString()};
    return b;
}

MEditClass Calc(int shape, int op, const QString &v0, const QString &v1, QList<qint32> jumps)
{
    // The destination is mCalcVar[2] = 0x0f00, written with size mCalcSize[2]; the second operand
    // has size 1.
    MEditClass b = Typed(MEditClass::kTypeCalc, jumps);
    b.mCalcType = shape;
    b.mCalcOpeNum = op;
    b.mCalcSize = {2, 1, 2};
    b.mCalcVar = {v0, v1, QStringLiteral("0x0f00")};
    return b;
}

// The line the writer emits where it honours a block's wait flag; rows use it to show where
// waiting lands.
const QString kWaitLine = QStringLiteral("<wait size=\"1\" adr=\"0x0b43\"/>");

} // namespace

// Lets MEditClass values sit in QTest data columns and be fetched by value.
Q_DECLARE_METATYPE(MEditClass)

class tst_MEditClass : public QObject
{
    Q_OBJECT

private slots:
    void writesBlockBodies_data();
    void writesBlockBodies();
    void writesFrameAndEndRecord();
    void writesPoseWords();
    void writesServoEnableLines();
    void packsComparisonConstants_data();
    void packsComparisonConstants();
    void readsRecords_data();
    void readsRecords();
    void readsPoseWords();
    void operatorsSurviveWriteAndRead_data();
    void operatorsSurviveWriteAndRead();
    void givesTheTemplateRecordsBack();
    void keepsUnknownBlocksAsRead();
    void operatorTags();
    void newBlockDefaults();
    void seededNewBlocksRepeatTheirPlaces();
    void duplicateIsIndependent();
    void listTexts();
};

void tst_MEditClass::writesBlockBodies_data()
{
    QTest::addColumn<MEditClass>("block");
    QTest::addColumn<QStringList>("lines");

    // START writes only the frame close and its one successor jump.
    MEditClass b = Typed(MEditClass::kTypeStart, {0x121});
    QTest::newRow("START with successor")
        << b << QStringList {"</medit>", "<jump adr=\"0x00000121\"/>"};

    // END ignores its jump list; the wait and return flags add their lines in that order.
    b = Typed(MEditClass::kTypeEnd, {0x121});
    b.mWait = b.mReturn = true;
    QTest::newRow("END never jumps") << b << QStringList {"</medit>", kWaitLine, "<return/>"};
    b.mWait = b.mReturn = false;
    QTest::newRow("END bare") << b << QStringList {"</medit>"};

    // Call writes the wait line, the call line, the return line and then the jump, each only where
    // its flag or jump is set.
    b = Typed(MEditClass::kTypeCall, {0xa8});
    b.mWait = b.mReturn = true;
    b.mExecFile = QStringLiteral("tempsdmotion.DO4");
    QTest::newRow("Call") << b
                          << QStringList {"</medit>", kWaitLine,
                                 "<call filename=\"tempsdmotion.DO4\"/>", "<return/>",
                                 "<jump adr=\"0x000000a8\"/>"};

    b = Typed(MEditClass::kTypePlay, {0x121});
    b.mWait = true;
    // A non-ASCII file name is written as the same text inside the attribute.
    b.mExecFile = QString::fromUtf8("voice\u00a5001a.wav");
    QTest::newRow("Play") << b
                          << QStringList {"</medit>", kWaitLine,
                                 QString::fromUtf8("<play filename=\"voice\u00a5001a.wav\"/>"),
                                 "<jump adr=\"0x00000121\"/>"};

    // Read takes its address from mCalcVar[2] and drops wait and return even with both flags set.
    b = Typed(MEditClass::kTypeRead, {0xa8});
    b.mWait = b.mReturn = true;
    b.mExecFile = QString::fromUtf8("\u6027\u683c.LOG");
    b.mCalcVar[2] = QStringLiteral("0x0ff0");
    QTest::newRow("Read ignores wait and return")
        << b
        << QStringList {"</medit>",
               QString::fromUtf8("<fread filename=\"\u6027\u683c.LOG\" adr=\"0x0ff0\"/>"),
               "<jump adr=\"0x000000a8\"/>"};

    // The same block retyped: Write keeps the return line but still writes no wait line.
    b.mType = MEditClass::kTypeWrite;
    QTest::newRow("Write returns, never waits")
        << b
        << QStringList {"</medit>",
               QString::fromUtf8("<fwrite filename=\"\u6027\u683c.LOG\" adr=\"0x0ff0\"/>"),
               "<return/>", "<jump adr=\"0x000000a8\"/>"};

    // REM's comment line sits inside the medit frame, before </medit>.
    b = Typed(MEditClass::kTypeRem, {0x121});
    b.mComment = QStringLiteral("/// Comment ///");
    QTest::newRow("REM") << b
                         << QStringList {"\t<comment data=\"/// Comment ///\" />", "</medit>",
                                "<jump adr=\"0x00000121\"/>"};

    b = Typed(MEditClass::kTypeWait, {0xa8});
    b.mWaitData = 50;
    QTest::newRow("WAIT") << b
                          << QStringList {
                                 "</medit>", "<wait data=\"50\"/>", "<jump adr=\"0x000000a8\"/>"};
    // With no jumps there is no jump line; a negative wait value is written in decimal as it is.
    b = Typed(MEditClass::kTypeWait);
    b.mWaitData = -5;
    b.mReturn = true;
    QTest::newRow("WAIT negative, no jump")
        << b << QStringList {"</medit>", "<wait data=\"-5\"/>", "<return/>"};

    // Constant 1, operator 0: data is (1 << 16) + 0 = 65536, vconst is 65536 + (1 & 0xffff) =
    // 65537, and flagconst 1 marks a constant. Jump 289 (0x121) goes inside the calc after the
    // comparison; jump 168 (0xa8) follows a blank line after </calc>.
    QTest::newRow("Comp worked example")
        << Comp(1, 0, "0x0f00", "1", {289, 168})
        << QStringList {"\t<varcalc size=\"2\" data=\"65536\" adr=\"0x0f00\">",
               "\t\t<vconst data=\"65537\"/>", "\t\t<vaddress size=\"2\" adr=\"0x0f00\"/>",
               "\t\t<flagconst data=\"1\"/>", "", "\t</varcalc>", "</medit>", "<calc>",
               "\t<mem_r size=\"2\" adr=\"0x0f00\"/>", "\t<const data=\"1\"/>", "\t<sub/>",
               "\t<eq/>", "\t<jump adr=\"0x00000121\"/>", "</calc>", "",
               "<jump adr=\"0x000000a8\"/>"};

    // Two variables: data holds only the operator (3), vconst is 0, and vaddress names the second
    // operand with size 4. Operator 3 is sub then gt. With one jump, nothing follows the blank
    // line after </calc>.
    QTest::newRow("Comp variables, operator 3, one jump")
        << Comp(2, 3, "0x0f00", "0x0F10", {289})
        << QStringList {"\t<varcalc size=\"2\" data=\"3\" adr=\"0x0f00\">",
               "\t\t<vconst data=\"0\"/>", "\t\t<vaddress size=\"4\" adr=\"0x0F10\"/>",
               "\t\t<flagconst data=\"0\"/>", "", "\t</varcalc>", "</medit>", "<calc>",
               "\t<mem_r size=\"2\" adr=\"0x0f00\"/>", "\t<mem_r size=\"4\" adr=\"0x0F10\"/>",
               "\t<sub/>", "\t<gt/>", "\t<jump adr=\"0x00000121\"/>", "</calc>", ""};

    // Operator 6 has empty comparison text, so only the two reads remain in the calc, and with no
    // jumps no jump line is written.
    QTest::newRow("Comp operator 6 writes no comparison")
        << Comp(2, 6, "0x0f00", "0x0f02", {})
        << QStringList {"\t<varcalc size=\"2\" data=\"6\" adr=\"0x0f00\">",
               "\t\t<vconst data=\"0\"/>", "\t\t<vaddress size=\"4\" adr=\"0x0f02\"/>",
               "\t\t<flagconst data=\"0\"/>", "", "\t</varcalc>", "</medit>", "<calc>",
               "\t<mem_r size=\"2\" adr=\"0x0f00\"/>", "\t<mem_r size=\"4\" adr=\"0x0f02\"/>",
               "</calc>", ""};

    // Shape 3 is variable minus constant: data = (10 << 16) + 2 = 655362 and vconst = 65536 + 10 =
    // 65546. Operator 2 writes <sub/>, the result goes to mCalcVar[2], and the jump follows
    // </calc> with no blank line between.
    MEditClass calc3 = Calc(3, 2, "0x0f00", "10", {289});
    calc3.mCalcSize = {2, 0, 2};
    QTest::newRow("Calc worked example")
        << calc3
        << QStringList {"\t<varcalc size=\"2\" data=\"655362\" adr=\"0x0f00\">",
               "\t\t<vconst data=\"65546\"/>", "\t\t<vaddress size=\"2\" adr=\"0x0f00\"/>",
               "\t\t<flagconst data=\"1\"/>", "", "\t</varcalc>", "</medit>", "<calc>",
               "\t<mem_r size=\"2\" adr=\"0x0f00\"/>", "\t<const data=\"10\"/>", "\t<sub/>",
               "\t<mem_w size=\"2\" adr=\"0x0f00\"/>", "</calc>", "<jump adr=\"0x00000121\"/>"};

    // Shape 1 stores a constant: data = 5 << 16 = 327680 and vconst = 65541. The calc is only
    // const then mem_w, with no operator line at all.
    QTest::newRow("Calc constant")
        << Calc(1, 0, "5", "", {})
        << QStringList {"\t<varcalc size=\"2\" data=\"327680\" adr=\"0x0f00\">",
               "\t\t<vconst data=\"65541\"/>", "\t\t<vaddress size=\"2\" adr=\"0x0f00\"/>",
               "\t\t<flagconst data=\"1\"/>", "", "\t</varcalc>", "</medit>", "<calc>",
               "\t<const data=\"5\"/>", "\t<mem_w size=\"2\" adr=\"0x0f00\"/>", "</calc>"};

    // Shape 2 copies one variable: data and vconst are 0 even with operator 4, vaddress names v0,
    // and no operator tag is written.
    QTest::newRow("Calc variable")
        << Calc(2, 4, "0x0f02", "", {168})
        << QStringList {"\t<varcalc size=\"2\" data=\"0\" adr=\"0x0f00\">",
               "\t\t<vconst data=\"0\"/>", "\t\t<vaddress size=\"2\" adr=\"0x0f02\"/>",
               "\t\t<flagconst data=\"0\"/>", "", "\t</varcalc>", "</medit>", "<calc>",
               "\t<mem_r size=\"2\" adr=\"0x0f02\"/>", "\t<mem_w size=\"2\" adr=\"0x0f00\"/>",
               "</calc>", "<jump adr=\"0x000000a8\"/>"};

    // Shape 4 combines two variables: data is the operator alone, vaddress names v1 with size
    // mCalcSize[1] = 1, and operator 8 writes <xor/>.
    QTest::newRow("Calc two variables, xor")
        << Calc(4, 8, "0x0f02", "0x0f04", {168})
        << QStringList {"\t<varcalc size=\"2\" data=\"8\" adr=\"0x0f00\">",
               "\t\t<vconst data=\"0\"/>", "\t\t<vaddress size=\"1\" adr=\"0x0f04\"/>",
               "\t\t<flagconst data=\"0\"/>", "", "\t</varcalc>", "</medit>", "<calc>",
               "\t<mem_r size=\"2\" adr=\"0x0f02\"/>", "\t<mem_r size=\"1\" adr=\"0x0f04\"/>",
               "\t<xor/>", "\t<mem_w size=\"2\" adr=\"0x0f00\"/>", "</calc>",
               "<jump adr=\"0x000000a8\"/>"};

    // Shape 3 with operator 0 still writes the operator line, but its tag text is empty, so a lone
    // TAB is left.
    QTest::newRow("Calc with constant, operator 0 leaves a bare TAB line")
        << Calc(3, 0, "0x0f00", "1", {})
        << QStringList {"\t<varcalc size=\"2\" data=\"65536\" adr=\"0x0f00\">",
               "\t\t<vconst data=\"65537\"/>", "\t\t<vaddress size=\"2\" adr=\"0x0f00\"/>",
               "\t\t<flagconst data=\"1\"/>", "", "\t</varcalc>", "</medit>", "<calc>",
               "\t<mem_r size=\"2\" adr=\"0x0f00\"/>", "\t<const data=\"1\"/>", "\t",
               "\t<mem_w size=\"2\" adr=\"0x0f00\"/>", "</calc>"};
}

void tst_MEditClass::writesBlockBodies()
{
    QFETCH(MEditClass, block);
    QFETCH(QStringList, lines);
    // Only the text after the frame is compared, so the name and tail do not matter here.
    QCOMPARE(Body(block), Lines(lines));
}

void tst_MEditClass::writesFrameAndEndRecord()
{
    MEditClass b = Typed(MEditClass::kTypeStart);
    // The frame is "<medit>" and then the block line built from the name as given (two CJK
    // characters here) and the tail.
    b.mNameUTF = QString::fromUtf8("\u958b\u59cb");
    QVERIFY(b.MakeBlockData().startsWith(QString::fromUtf8(
        "<medit>\r\n\t<block name=\"\u958b\u59cb\" type=\"3\" xpos=\"1\" ypos=\"2\" "
        "bluearrow=\"6\" redarrow=\"6\"/>\r\n")));

    // EOF writes only the wait line: no frame, no return line, and no jump even with a jump
    // listed.
    MEditClass eof = Typed(MEditClass::kTypeEOF, {0x121});
    eof.mWait = eof.mReturn = true;
    QCOMPARE(eof.MakeBlockData(), kWaitLine + "\r\n");
    // A default-built block writes nothing at all.
    QCOMPARE(MEditClass().MakeBlockData(), QString());
}

void tst_MEditClass::writesPoseWords()
{
    // A pose writes 128 words at 0x0a00 over six lines of 24, 24, 24, 24, 24 and 8. The first two
    // lines hold servo/power pairs for 24 servos. The third line has 16 zeros, the left-eye and
    // right-eye words, then two zeros. Each word has a comma after it except the last. Speed is a
    // separate word at 0x0b00.
    MEditClass b = Typed(MEditClass::kTypePose, {0xa8});
    b.mPower.fill(100);
    b.mLEDEyeL = {0xaa, 0x4b, 0};
    b.mLEDEyeR = {0xaa, 0x4b, 0};
    b.mSpeed = 10;
    b.mWait = true;
    QCOMPARE(Body(b),
        Lines({"</medit>", "<mem_w size=\"2\" adr=\"0x0a00\">",
            "\t" + QString("0x0000,0x0064,").repeated(12),
            "\t" + QString("0x0000,0x0064,").repeated(12),
            "\t" + QString("0x0000,").repeated(16)
                + "0x00aa,0x004b,0x0000,0x00aa,0x004b,0x0000,0x0000,0x0000,",
            "\t" + QString("0x0000,").repeated(24), "\t" + QString("0x0000,").repeated(24),
            "\t0x0000,0x0000,0x0000,0x0000,0x0000,0x0000,0x0000,0x0000", "</mem_w>",
            "<mem_w size=\"2\" adr=\"0x0b00\">0x000a</mem_w>", kWaitLine,
            "<jump adr=\"0x000000a8\"/>"}));

    // Negative words in two's complement, LED words beyond a byte, the speed unsigned.
    b.mServo[1] = -1;
    // Negative values -1 and -100 show as 0xffff and 0xff9c, the LED value 256 as 0x0100 rather
    // than cut to a byte, and speed 65535 as 0xffff.
    b.mPower[24] = -100;
    b.mLEDMouth = {256, 7, 7};
    b.mSpeed = 65535;
    const QString text = b.MakeBlockData();
    QVERIFY(text.contains("\t0xffff,0x0064,"));
    QVERIFY(text.contains("0x0000,0xff9c,\r\n"));
    QVERIFY(text.contains("0x0100,0x0000,\r\n"));
    QVERIFY(text.contains(">0xffff</mem_w>"));
}

void tst_MEditClass::writesServoEnableLines()
{
    // Each servo with non-empty enable text gets one servoenable line after the wait line, in a
    // second medit frame before return and jump. size is the servo index minus one; data is (servo
    // << 16) | (enable & 0xffff) in 32 bits. So 100 and 1 give 6553601, and -1 and 70000 give
    // 0xffff1170 = -61072.
    MEditClass b = Typed(MEditClass::kTypePose, {0x121});
    b.mWait = b.mReturn = true;
    b.mServo[5] = 100;
    b.mEnable[5] = "1";
    b.mServo[24] = -1;
    b.mEnable[24] = "70000";
    const QString text = b.MakeBlockData();
    QVERIFY(text.endsWith(Lines({"<mem_w size=\"2\" adr=\"0x0b00\">0x0000</mem_w>", kWaitLine,
        "<medit>", "\t<servoenable size=\"4\" data=\"6553601\"/>",
        "\t<servoenable size=\"23\" data=\"-61072\"/>", "</medit>", "<return/>",
        "<jump adr=\"0x00000121\"/>"})));
    // With every enable empty, the second frame is left out and only one <medit> remains.
    b.mEnable.fill(QString());
    QCOMPARE(b.MakeBlockData().count("<medit>"), 1);
}

void tst_MEditClass::packsComparisonConstants_data()
{
    // data is (constant << 16) + op, wrapped to signed 32 bits; vconst is 65536 + (constant &
    // 0xffff).
    QTest::addColumn<QString>("constant");
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("vconst");
    QTest::newRow("1") << "1" << 0 << "65536"
                       << "65537";
    QTest::newRow("-1, a signed word") << "-1" << 0 << "-65536"
                                       << "131071";
    // 40000 << 16 = 2621440000, which wraps to -1673527296; adding operator 1 gives -1673527295.
    QTest::newRow("40000, a signed word") << "40000" << 1 << "-1673527295"
                                          << "105536";
    // "&h" is read as a hex prefix: 16 << 16 = 1048576, and vconst is 65536 + 16.
    QTest::newRow("&h10") << "&h10" << 0 << "1048576"
                          << "65552";
    // 65536 << 16 wraps to 0, leaving only operator 5; its low 16 bits are 0, so vconst is 65536.
    QTest::newRow("65536 keeps its low bits") << "65536" << 5 << "5"
                                              << "65536";
    // 70000 << 16 wraps to 292552704; 70000 & 0xffff = 4464, and 65536 + 4464 = 70000.
    QTest::newRow("70000") << "70000" << 0 << "292552704"
                           << "70000";
    // Text that is not a number packs as 0, but it is still written unchanged in the const tag.
    QTest::newRow("not a number") << "abc" << 2 << "2"
                                  << "65536";
}

void tst_MEditClass::packsComparisonConstants()
{
    QFETCH(QString, constant);
    QFETCH(int, op);
    QFETCH(QString, data);
    QFETCH(QString, vconst);
    const QString text = Comp(1, op, "0x0f00", constant, {}).MakeBlockData();
    QVERIFY2(text.contains("data=\"" + data + "\" adr=\"0x0f00\">"), qPrintable(text));
    QVERIFY(text.contains("<vconst data=\"" + vconst + "\"/>"));
    // The const tag keeps the constant's own text, whatever the packing made of it.
    QVERIFY(text.contains("<const data=\"" + constant + "\"/>"));
}

void tst_MEditClass::readsRecords_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");

    const QString start
        = "<medit>\r\n\t<block name=\"S\" type=\"3\" xpos=\"5\" ypos=\"6\" bluearrow=\"6\" "
          "redarrow=\"0\"/>\r\n</medit>\r\n";
    // The jump tag and the hex prefix match in either case; 0x121 reads as 289.
    QTest::newRow("jump lower case") << start + "<jump adr=\"0x00000121\"/>\r\n"
                                     << "jumps" << QVariant("289");
    QTest::newRow("jump upper case") << start + "<JUMP adr=\"0X00000121\"/>\r\n"
                                     << "jumps" << QVariant("289");
    // Jumps keep the order in which they appear.
    QTest::newRow("two jumps in order")
        << start + "<jump adr=\"0x000000a8\"/>\r\n<jump adr=\"0x0000002c\"/>\r\n"
        << "jumps" << QVariant("168,44");
    QTest::newRow("no jump") << start << "jumps" << QVariant("");
    // "00" and the non-numeric "x" both read as type 0, while a block with no type attribute keeps
    // -1.
    QTest::newRow("type 00 reads 0")
        << "<medit>\r\n\t<block name=\"P\" type=\"00\" xpos=\"1\" ypos=\"2\"/>\r\n"
        << "type" << QVariant(0);
    QTest::newRow("type x reads 0")
        << "<medit>\r\n\t<block name=\"P\" type=\"x\" xpos=\"1\" ypos=\"2\"/>\r\n"
        << "type" << QVariant(0);
    QTest::newRow("no type attribute") << "<medit>\r\n\t<format data=\"1\"/>\r\n</medit>\r\n"
                                       << "type" << QVariant(-1);
    // The tail is rebuilt from the parsed attributes, not copied: the type is written as 0, the
    // unknown attribute is kept, and "/>" closes it.
    QTest::newRow("tail rebuilt without leading zeros")
        << "<medit>\r\n\t<block name=\"P\" type=\"00\" xpos=\"1\" ypos=\"2\" odd=\"z\"/>\r\n"
        << "tail" << QVariant("\" type=\"0\" xpos=\"1\" ypos=\"2\" odd=\"z\"/>");
    // A block line closed with " />" still ends the tail; the space is dropped, and the jump line
    // after it is not taken into the tail.
    QTest::newRow("block line closed otherwise keeps later lines out")
        << "<medit>\r\n\t<block name=\"P\" type=\"3\" xpos=\"1\" ypos=\"2\" note=\"x\" "
           "/>\r\n</medit>\r\n<jump adr=\"0x0000002c\"/>\r\n"
        << "tail" << QVariant("\" type=\"3\" xpos=\"1\" ypos=\"2\" note=\"x\"/>");
    // A line that breaks right after an opening quote or an equals sign loses that attribute; one
    // that breaks inside a value gets the value closed.
    QTest::newRow("line cut after an opening quote drops that attribute")
        << "<medit>\r\n\t<block name=\"P\" type=\"3\" xpos=\"1\" ypos=\"\r\n</medit>\r\n"
        << "tail" << QVariant("\" type=\"3\" xpos=\"1\"/>");
    QTest::newRow("line cut after an equals sign drops that attribute")
        << "<medit>\r\n\t<block name=\"P\" type=\"3\" xpos=\"1\" ypos=\r\n"
        << "tail" << QVariant("\" type=\"3\" xpos=\"1\"/>");
    QTest::newRow("line cut inside a value closes it")
        << "<medit>\r\n\t<block name=\"P\" type=\"3\" xpos=\"1\" ypos=\"74\r\n"
        << "tail" << QVariant("\" type=\"3\" xpos=\"1\" ypos=\"74\"/>");
    // A break straight after xpos's opening quote still keeps xpos, with an empty value.
    QTest::newRow("line cut after xpos's quote")
        << "<medit>\r\n\t<block name=\"P\" type=\"3\" xpos=\"\r\n"
        << "tail" << QVariant("\" type=\"3\" xpos=\"\"/>");
    // The name ends at its first quote, so the stray b" is not part of it.
    QTest::newRow("name cut at quote and blank")
        << "<medit>\r\n\t<block name=\"a\" b\" type=\"3\" xpos=\"1\"/>\r\n"
        << "name" << QVariant("a");
    // A comparison calc with only two reads and no sub/compare pair reads as operator 6, the same
    // as what operator 6 writes.
    QTest::newRow("Comp without comparison reads operator 6")
        << "<medit>\r\n\t<block name=\"C\" type=\"1\" "
           "xpos=\"1\"/>\r\n</medit>\r\n<calc>\r\n\t<mem_r "
           "size=\"2\" adr=\"0x0f00\"/>\r\n\t<mem_r size=\"2\" adr=\"0x0f02\"/>\r\n</calc>\r\n"
        << "op" << QVariant(6);
    // and followed by ne is operator 7, the one comparison not built on sub.
    QTest::newRow("Comp and+ne is operator 7")
        << "<medit>\r\n\t<block name=\"C\" type=\"1\" "
           "xpos=\"1\"/>\r\n<calc>\r\n\t<sub/>\r\n\t<and/>\r\n"
           "\t<ne/>\r\n</calc>\r\n"
        << "op" << QVariant(7);
    // One variable read with an empty constant counts as shape 2, even though add is present.
    QTest::newRow("Calc one variable, empty constant is shape 2")
        << "<medit>\r\n\t<block name=\"C\" type=\"2\" xpos=\"1\"/>\r\n<calc>\r\n\t<mem_r "
           "size=\"2\" "
           "adr=\"0x0f00\"/>\r\n\t<const data=\"\"/>\r\n\t<add/>\r\n\t<mem_w size=\"2\" "
           "adr=\"0x0f02\"/>\r\n</calc>\r\n"
        << "shape" << QVariant(2);
    QTest::newRow("WAIT value")
        << "<medit>\r\n\t<block name=\"W\" type=\"10\" xpos=\"1\"/>\r\n</medit>\r\n"
           "<wait data=\"-5\"/>\r\n"
        << "wait" << QVariant(-5);
    // The comment value ends at its first quote.
    QTest::newRow("REM comment cut at quote")
        << "<medit>\r\n\t<block name=\"R\" type=\"9\" xpos=\"1\"/>\r\n\t<comment data=\"say \"hi\" "
           "/>\r\n"
        << "comment" << QVariant("say ");
    // The file name and its address (mCalcVar[2]) are joined with | so that one comparison checks
    // both.
    QTest::newRow("Read file and address")
        << QString::fromUtf8(
               "<medit>\r\n\t<block name=\"R\" type=\"7\" xpos=\"1\"/>\r\n</medit>\r\n"
               "<fread filename=\"\u6027\u683c.LOG\" adr=\"0x0ff0\"/>\r\n")
        << "file" << QVariant(QString::fromUtf8("\u6027\u683c.LOG|0x0ff0"));
}

void tst_MEditClass::readsRecords()
{
    QFETCH(QString, record);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    const MEditClass b = Parse(record);
    if (field == "jumps") {
        QStringList got;
        for (const qint32 j : b.mJump)
            got << QString::number(j);
        QCOMPARE(got.join(','), value.toString());
    } else if (field == "type") {
        QCOMPARE(b.mType, value.toInt());
    } else if (field == "tail") {
        QCOMPARE(b.mTypeXYpos, value.toString());
    } else if (field == "name") {
        QCOMPARE(b.mNameUTF, value.toString());
    } else if (field == "op") {
        QCOMPARE(b.mCalcOpeNum, value.toInt());
    } else if (field == "shape") {
        QCOMPARE(b.mCalcType, value.toInt());
    } else if (field == "wait") {
        QCOMPARE(b.mWaitData, value.toInt());
    } else if (field == "comment") {
        QCOMPARE(b.mComment, value.toString());
    } else if (field == "file") {
        QCOMPARE(b.mExecFile + "|" + b.mCalcVar[2], value.toString());
    } else {
        QFAIL("unknown field");
    }
}

void tst_MEditClass::readsPoseWords()
{
    // Indented and unindented word lines, too few words, a servo-enable line.
    const QString record
        = "<medit>\r\n\t<block name=\"P\" type=\"0\" xpos=\"1\"/>\r\n</medit>\r\n<mem_w size=\"2\" "
          "adr=\"0x0a00\">\r\n0x8000,0x0064,0xFFFF,\r\n\t0x0010\r\n</mem_w>\r\n<mem_w size=\"2\" "
          "adr=\"0x0b00\">0x000A</mem_w>\r\n<medit>\r\n\t<servoenable size=\"4\" "
          "data=\"6553601\"/>\r\n</medit>\r\n";
    const MEditClass b = Parse(record);
    // Words are signed 16-bit: 0x8000 reads as -32768 and 0xFFFF as -1. Four words fill servo and
    // power for servos 1 and 2 only, so servo 3 stays 0.
    QCOMPARE(b.mServo[1], qint16(-32768));
    QCOMPARE(b.mPower[1], qint16(100));
    QCOMPARE(b.mServo[2], qint16(-1));
    QCOMPARE(b.mPower[2], qint16(16));
    QCOMPARE(b.mServo[3], qint16(0));
    // Upper-case hex reads too. servoenable size 4 with data 6553601 gives enable text "1" for
    // servo 5 from the low 16 bits.
    QCOMPARE(b.mSpeed, quint16(10));
    QCOMPARE(b.mEnable[5], QString("1"));
    QCOMPARE(b.mEnable[4], QString());
    // The record has no wait line, so the flag stays clear.
    QVERIFY(!b.mWait);
    // Rewritten words come out in lower case, whatever case they were read in.
    QVERIFY(b.MakeBlockData().contains("\t0x8000,0x0064,0xffff,0x0010,"));

    // LED words and their display colours, clamped for display only.
    MEditClass p = Typed(MEditClass::kTypePose);
    // LED words come back as written, while the display colours clamp: an eye value of 300 shows
    // as 255.
    p.mLEDEyeL = {300, 20, 30};
    p.mLEDMouth = {32, 0, 0};
    const MEditClass back = Parse(p.MakeBlockData());
    QCOMPARE(back.mLEDEyeL, (std::array<qint32, 3> {300, 20, 30}));
    QCOMPARE(back.mLEDEyeLC, (MEditColor {255, 20, 30}));
    QCOMPARE(back.mLEDMouthC, (MEditColor {32, 0, 0}));
    // mLEDMouthCx turns a mouth red of 32 into full 255; below, a zero red stays black.
    QCOMPARE(back.mLEDMouthCx, (MEditColor {255, 0, 0}));
    p.mLEDMouth = {0, 5, 5};
    const MEditClass dark = Parse(p.MakeBlockData());
    QCOMPARE(dark.mLEDMouthCx, (MEditColor {0, 0, 0}));
    // Only the mouth's first value survives a write and read: {0, 5, 5} comes back as zeros.
    QCOMPARE(dark.mLEDMouth, (std::array<qint32, 3> {0, 0, 0}));
}

void tst_MEditClass::operatorsSurviveWriteAndRead_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("op");
    // Comparison operators 0..7 alternate between the constant shape 1 (odd) and the two-variable
    // shape 2 (even); calc operators 1..8 alternate between shapes 3 and 4.
    for (int op : {0, 1, 2, 3, 4, 5, 6, 7})
        QTest::addRow("Comp %d", op) << int(MEditClass::kTypeComp) << (op % 2 ? 1 : 2) << op;
    for (int op = 1; op <= 8; ++op)
        QTest::addRow("Calc %d", op) << int(MEditClass::kTypeCalc) << (op % 2 ? 3 : 4) << op;
}

void tst_MEditClass::operatorsSurviveWriteAndRead()
{
    QFETCH(int, type);
    QFETCH(int, shape);
    QFETCH(int, op);
    const MEditClass b = type == MEditClass::kTypeComp ? Comp(shape, op, "0x0f00", "7", {44, 168})
                                                       : Calc(shape, op, "0x0f00", "7", {44});
    const MEditClass back = Parse(b.MakeBlockData());
    QCOMPARE(back.mType, type);
    QCOMPARE(back.mCalcOpeNum, op);
    QCOMPARE(back.mCalcType, shape);
    QCOMPARE(back.mCalcVar[0], b.mCalcVar[0]);
    QCOMPARE(back.mCalcVar[1], b.mCalcVar[1]);
    QCOMPARE(back.mJump, b.mJump);
    // Writing the read-back block again must give the same text, so the reader fills every field
    // the writer uses.
    QCOMPARE(back.MakeBlockData(), b.MakeBlockData());
}

void tst_MEditClass::givesTheTemplateRecordsBack()
{
    const QString start
        = "<medit>\r\n\t<block name=\"\" type=\"3\" xpos=\"50\" ypos=\"10\" bluearrow=\"6\" "
          "redarrow=\"0\"/>\r\n</medit>\r\n<jump adr=\"0x00000121\"/>\r\n";
    const QString end
        = "<medit>\r\n\t<block name=\"   END   \" type=\"4\" xpos=\"50\" ypos=\"800\" "
          "bluearrow=\"16\" redarrow=\"46\"/>\r\n</medit>\r\n<return/>\r\n";
    // The two records are fixed at 120 and 117 characters, so an edit to either literal fails here
    // first.
    QCOMPARE(start.size(), 120);
    QCOMPARE(end.size(), 117);
    const MEditClass s = Parse(start);
    QCOMPARE(s.mNameUTF, QString());
    QCOMPARE(s.mType, 3);
    QCOMPARE(s.mTypeXYpos,
        QString("\" type=\"3\" xpos=\"50\" ypos=\"10\" bluearrow=\"6\" redarrow=\"0\"/>"));
    QCOMPARE(s.mJump, QList<qint32> {289});
    QVERIFY(!s.mWait && !s.mReturn);
    // The reader keeps the whole record text in mBlockUTFx and its offset in the padded buffer,
    // 44, in mPos.
    QCOMPARE(s.mBlockUTFx, start);
    QCOMPARE(s.mPos, 44);
    const MEditClass e = Parse(end);
    QCOMPARE(e.mNameUTF, QString("   END   "));
    QVERIFY(e.mReturn);
    QVERIFY(e.mJump.isEmpty());
    QCOMPARE(e.mBlockUTFx, end);
}

void tst_MEditClass::keepsUnknownBlocksAsRead()
{
    const QString odd
        = "<medit>\r\n\t<block name=\"Z\" type=\"42\" xpos=\"1\"/>\r\n</medit>\r\n<odd "
          "x=\"1\"/>\r\n<jump adr=\"0X0000002C\"/>\r\n";
    MEditClass b = Parse(odd);
    // Type 42 is not one the writer builds from fields, so the read text is written back exactly,
    // upper-case 0X included.
    QCOMPARE(b.mType, 42);
    QCOMPARE(b.MakeBlockData(), odd);
    // Changing a jump rewrites only that jump line, in the lower-case 8-digit form.
    b.mJump[0] = 0x121;
    QCOMPARE(b.MakeBlockData(), QString(odd).replace("0X0000002C", "0x00000121"));
}

void tst_MEditClass::operatorTags()
{
    MEditClass b;
    const QStringList comp = {"\t<sub/>\r\n\t<eq/>\r\n", "\t<sub/>\r\n\t<ne/>\r\n",
        "\t<sub/>\r\n\t<ge/>\r\n", "\t<sub/>\r\n\t<gt/>\r\n", "\t<sub/>\r\n\t<le/>\r\n",
        "\t<sub/>\r\n\t<lt/>\r\n", "", "\t<and/>\r\n\t<ne/>\r\n"};
    const QStringList calc
        = {"", "<add/>", "<sub/>", "<mul/>", "<div/>", "<mod/>", "<and/>", "<or/>", "<xor/>"};
    // Across -1..100, only codes 0..7 give comparison text and 0..8 give calc text; every other
    // code gives an empty string. Comparison text carries its own TAB and CRLF, while calc text is
    // the bare tag.
    for (int code = -1; code <= 100; ++code) {
        b.mCalcOpeNum = code;
        QCOMPARE(b.GetCompOpeBlockStr(), code >= 0 && code <= 7 ? comp[code] : QString());
        QCOMPARE(b.GetCalcOpeBlockStr(), code >= 0 && code <= 8 ? calc[code] : QString());
    }
}

void tst_MEditClass::newBlockDefaults()
{
    // The fourth argument becomes the first jump ID, and each jump starts at 0. A new pose waits,
    // has speed 20, and has mPower entries 2..21 at 100 and 0 elsewhere.
    const MEditClass pose("P", MEditClass::kTypePose, 9, 7);
    QVERIFY(pose.mWait);
    QCOMPARE(pose.mSpeed, quint16(20));
    for (int i = 0; i <= 24; ++i)
        QCOMPARE(pose.mPower[i], qint16(i >= 2 && i <= 21 ? 100 : 0));
    QCOMPARE(pose.mJumpID, QList<qint32> {7});
    QCOMPARE(pose.mJump, QList<qint32> {0});
    // A new block has no read text, so it is written from its fields.
    QVERIFY(pose.mBlockUTFx.isEmpty() && pose.mBlockSJISx.isEmpty());

    const MEditClass comp("C", MEditClass::kTypeComp, 9, 7);
    // Comparison blocks get a second jump ID of 1 and two zero jumps; the defaults compare 0x0f00
    // with the constant 1 using "=".
    QCOMPARE(comp.mJumpID, (QList<qint32> {7, 1}));
    QCOMPARE(comp.mJump, (QList<qint32> {0, 0}));
    QCOMPARE(comp.mCalcOpeStr, QString("="));
    QCOMPARE(comp.mCalcVar, (std::array<QString, 3> {"0x0f00", "1", ""}));
    QCOMPARE(comp.mCalcSize[0], 2);

    const MEditClass calc("K", MEditClass::kTypeCalc, 9, 7);
    // Calc defaults to storing the constant 5 to 0x0f00, with one jump ID.
    QCOMPARE(calc.mCalcOpeStr, QString());
    QCOMPARE(calc.mCalcVar, (std::array<QString, 3> {"5", "", "0x0f00"}));
    QCOMPARE(calc.mJumpID.size(), 1);

    // Read and Write share a default file name, Write's address defaults to 0x0ff0, and neither
    // waits.
    const MEditClass read("R", MEditClass::kTypeRead, 1, 2);
    const MEditClass write("W", MEditClass::kTypeWrite, 1, 2);
    QCOMPARE(read.mExecFile, QString::fromUtf8("\u6027\u683c.LOG"));
    QCOMPARE(write.mExecFile, read.mExecFile);
    QCOMPARE(write.mCalcVar[2], QString("0x0ff0"));
    QVERIFY(!read.mWait && !write.mWait);
    QCOMPARE(MEditClass("", MEditClass::kTypePlay, 1, 2).mExecFile,
        QString::fromUtf8("voice\u00a5001a.wav"));
    QCOMPARE(MEditClass("", MEditClass::kTypeWait, 1, 2).mWaitData, 50);

    // A type with no defaults still gets a tail holding its type, with xpos and ypos each in
    // 20..819; 200 tries probe that range.
    const QRegularExpression tail(
        R"re(^" type="-3" xpos="(\d+)" ypos="(\d+)" bluearrow="6" redarrow="6"/>$)re");
    for (int n = 0; n < 200; ++n) {
        const MEditClass odd("", -3, 1, 2);
        const auto m = tail.match(odd.mTypeXYpos);
        QVERIFY2(m.hasMatch(), qPrintable(odd.mTypeXYpos));
        QVERIFY(m.captured(1).toInt() >= 20 && m.captured(1).toInt() <= 819);
        QVERIFY(m.captured(2).toInt() >= 20 && m.captured(2).toInt() <= 819);
        QVERIFY(!odd.mWait && odd.mExecFile.isEmpty() && odd.mComment.isEmpty());
    }
}

// A fuzz input that adds blocks must write the same bytes each time it runs.
void tst_MEditClass::seededNewBlocksRepeatTheirPlaces()
{
    // Seeding with the same value before making blocks must give the same positions in the same
    // order.
    const auto places = [] {
        MEditClass::SeedNewBlockPlaces(1);
        QStringList texts;
        for (int n = 0; n < 20; ++n)
            texts.append(MEditClass("", MEditClass::kTypeWait, n, 0).mTypeXYpos);
        return texts;
    };
    const QStringList first = places();
    QCOMPARE(places(), first);
    // The 20 positions are not all equal, so seeding does not pin every block to one place.
    QVERIFY(first.count(first.front()) < first.size()); // still spread over the canvas
}

void tst_MEditClass::duplicateIsIndependent()
{
    // Changing the lists and arrays of the copy after Duplicate must leave the source unchanged.
    MEditClass src("P", MEditClass::kTypeComp, 4, 5);
    src.mJump = {1, 2, 3};
    src.mEnable[3] = "9";
    const auto copy = src.Duplicate();
    QCOMPARE(copy->mJump, src.mJump);
    QCOMPARE(copy->mJumpID, src.mJumpID);
    QCOMPARE(copy->mTypeXYpos, src.mTypeXYpos);
    copy->mPower[3] = 77;
    copy->mJumpID[0] = 99;
    copy->mCalcVar[0] = "x";
    copy->mEnable[3] = "1";
    QCOMPARE(src.mPower[3], qint16(0));
    QCOMPARE(src.mJumpID[0], 5);
    QCOMPARE(src.mCalcVar[0], QString("0x0f00"));
    QCOMPARE(src.mEnable[3], QString("9"));
}

void tst_MEditClass::listTexts()
{
    MEditClass b;
    // A default block's type is -1, listed as "Unknown -1"; without wait, DoWait gives an empty
    // string.
    QCOMPARE(b.GetType(), QString("Unknown -1"));
    QCOMPARE(b.DoWait(), QString());
    b.mType = 999;
    // Type 999 is listed as EOF, and type 8 as Write.
    QCOMPARE(b.GetType(), QString("EOF"));
    b.mType = 8;
    b.mWait = true;
    QCOMPARE(b.GetType(), QString("Write"));
    // A waiting block is listed as "o".
    QCOMPARE(b.DoWait(), QString("o"));
    for (int i = 1; i <= 24; ++i)
        b.mServo[i] = static_cast<qint16>(i * 10 - 100);
    // GetServoString lists servos from..to, each followed by a comma except servo 24. A reversed
    // range gives nothing, and 1..22 gives 22 commas.
    QCOMPARE(b.GetServoString(1, 3), QString("-90,-80,-70,"));
    QCOMPARE(b.GetServoString(23, 24), QString("130,140"));
    QCOMPARE(b.GetServoString(5, 4), QString());
    QCOMPARE(b.GetServoString(1, 22).count(','), 22);
}

QTEST_GUILESS_MAIN(tst_MEditClass)
#include "tst_MEditClass.moc"
