/*
 * Tests the panel model that turns one program block into editable page fields and writes them
 * back, using an every-type program copied to a temporary folder for each test. A typical test
 * loads a block's page with the row IDs a jump may target and applies a "key=value;..." edit
 * string through Edit. It then checks Differs, the message Apply returns (empty on success), and
 * the block or the document's bytes afterwards. Round-trip tests also save, reload into a fresh
 * document, and compare the edited field and every other block. The remaining tests drive the jump
 * popups, FollowBlock and the LED, operator and name helpers directly.
 */
#include "do4/editor/BlockPanelData.h"
#include "do4/editor/PanelFixture.h"
#include "do4/model/Do4Document.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using namespace PanelFixture;
using P = BlockPanelData;
using Block = Do4Document::Block;

// Collects the ID of every block from index 2 onward; this list is what Load receives as the rows
// a jump may target, so the first two entries are never offered.
QList<qint32> RowIDs(const Do4Document &doc)
{
    QList<qint32> ids;
    for (qsizetype i = 2; i < doc.mBlock.size(); ++i)
        ids.append(doc.mBlock[i]->mID);
    return ids;
}

// Returns the first block from index 1 onward whose name matches exactly, or null so that callers
// can QVERIFY it; index 0 is not searched.
Block ByName(const Do4Document &doc, const QString &name)
{
    for (qsizetype i = 1; i < doc.mBlock.size(); ++i)
        if (doc.mBlock[i]->mNameUTF == name)
            return doc.mBlock[i];
    return nullptr;
}

// Unlike ByName, searches every block, index 0 included, and returns the first one with the ID, or
// null.
Block ByID(const Do4Document &doc, qint32 id)
{
    for (const Block &b : doc.mBlock)
        if (b->mID == id)
            return b;
    return nullptr;
}

// Maps a block ID to its position among a popup's choices, or -1 when no choice carries that ID,
// so "next=8" picks the entry for block 8 rather than the ninth entry.
int ChoiceOf(const QList<P::JumpChoice> &choices, qint32 id)
{
    for (qsizetype i = 0; i < choices.size(); ++i)
        if (choices[i].id == id)
            return static_cast<int>(i);
    return -1;
}

// One edit as the user makes it on the panel: "key=value".
void Edit(P &p, const QString &key, const QString &value)
{
    // Reads the number after the key's prefix, e.g. "angle5" gives 5; toInt yields 0 when no
    // digits follow.
    const auto index = [&key](const char *prefix) { return key.mid(qstrlen(prefix)).toInt(); };
    // Pose keys name a servo number, and subtracting kFirstPoseServo turns it into the grid row;
    // "led", "var", "size" and "calcKind" indices are used as they stand. Any other key stops the
    // run through qFatal, so a mistyped key in test data cannot pass silently.
    if (key == "name")
        p.name = value;
    else if (key == "next")
        p.nextIndex = ChoiceOf(p.nextChoices, value.toInt());
    else if (key == "false")
        p.falseIndex = ChoiceOf(p.falseChoices, value.toInt());
    else if (key == "return")
        p.returns = value == "1";
    else if (key == "speed")
        p.speed = value;
    else if (key.startsWith("angle"))
        p.servoCells[index("angle") - P::kFirstPoseServo][P::kAngle] = value;
    else if (key.startsWith("power"))
        p.servoCells[index("power") - P::kFirstPoseServo][P::kPower] = value;
    else if (key.startsWith("enable"))
        p.servoCells[index("enable") - P::kFirstPoseServo][P::kEnable] = value;
    else if (key.startsWith("led"))
        p.ledTexts[index("led")] = value;
    else if (key.startsWith("var"))
        p.varTexts[index("var")] = value;
    else if (key.startsWith("size"))
        p.sizeTexts[index("size")] = value;
    else if (key == "op")
        p.operatorRow = value.toInt();
    else if (key == "compKind")
        p.compKind = value.toInt();
    else if (key.startsWith("calcKind"))
        p.calcKinds[index("calcKind")] = value.toInt();
    else if (key == "busy")
        p.busyWait = value == "1";
    else if (key == "file")
        p.file = value;
    else if (key == "rw")
        p.rwAddress = value;
    else if (key == "comment")
        p.comment = value;
    else if (key == "wait")
        p.waitTime = value;
    else
        qFatal("unknown edit %s", qPrintable(key));
}

// Applies the edits left to right, so a later edit of the same key wins, as in
// "speed=700;speed=500".
void Edits(P &p, const QString &edits)
{
    // Empty pieces from a doubled or trailing ';' are skipped.
    for (const QString &e : edits.split(';', Qt::SkipEmptyParts)) {
        // Only the first '=' separates key from value, so in "name=a\" type=\"5" the name becomes
        // everything after "name=", the quotes and second '=' included.
        const qsizetype at = e.indexOf('=');
        Edit(p, e.left(at), e.mid(at + 1));
    }
}

// The every-type program in a temporary folder.
struct Program
{
    // Declared first because path is built from it, and members are initialised in declaration
    // order.
    QTemporaryDir dir;
    QString path = dir.filePath("prog.DO4");
    // The fixture's bytes, kept to compare against the document's data when edits are refused or
    // nothing changes.
    QByteArray original = ReadFile(QStringLiteral(RORU_DO4_FIXTURES "/every_type.DO4"));
    Do4Document doc;

    // Writes a fresh copy of the fixture and loads that copy, so a save in one test rewrites only
    // its temporary file and every test starts from the same bytes.
    Program()
    {
        WriteFile(path, original);
        doc.ShowData(path, ReadFile(path));
    }
};

} // namespace

// Each slot is one test; a slot ending in _data supplies the rows for the slot of the same name
// without it.
class tst_BlockPanelData : public QObject
{
    Q_OBJECT
private slots:
    void pages();
    void unchangedProgramStaysByteExact();
    void editSurvivesSaveAndReload_data();
    void editSurvivesSaveAndReload();
    void invalidInputIsRefused_data();
    void invalidInputIsRefused();
    void changeCheck_data();
    void changeCheck();
    void jumpRules_data();
    void jumpRules();
    void targetWithoutRowShowsAsItself();
    void pageFollowsTheBlockWhereTheUserLeftIt_data();
    void pageFollowsTheBlockWhereTheUserLeftIt();
    void operatorsKeepTheirCode();
    void ledTexts_data();
    void ledTexts();
    void mouthDisplayFollowsLevel();
    void nameLosesLineBreaks();
};

void tst_BlockPanelData::pages()
{
    // Pairs each block type with its expected page: types 3 and 4 share page 4, types 5 to 8 share
    // page 5, and types outside 0 to 10, such as 11, 999 and -1, get page 0.
    const QList<int> types = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 999, -1, 11};
    const QList<int> pages = {1, 2, 3, 4, 4, 5, 5, 5, 5, 6, 7, 0, 0, 0};
    for (qsizetype i = 0; i < types.size(); ++i)
        QCOMPARE(P::PageOf(types[i]), pages[i]);
}

// Loading every block onto a page and applying it untouched must report no difference and no
// message, and after ApplyBlockPos the document's bytes must still equal the file.
void tst_BlockPanelData::unchangedProgramStaysByteExact()
{
    Program prog;
    // Checked before any Apply so that a later mismatch points at Load or Apply rather than at
    // reading the file.
    QCOMPARE(prog.doc.mDataNowSJIS, prog.original);
    const QList<qint32> rows = RowIDs(prog.doc);
    for (qsizetype i = 1; i < prog.doc.mBlock.size(); ++i) {
        MEditClass &b = *prog.doc.mBlock[i];
        const P p = P::Load(b, rows);
        // The failure message names the block's type and name to show which block drifted.
        QVERIFY2(!p.Differs(b), qPrintable(b.GetType() + ' ' + b.mNameUTF));
        QCOMPARE(p.Apply(b), QString());
    }
    prog.doc.ApplyBlockPos();
    QCOMPARE(prog.doc.mDataNowSJIS, prog.original);
}

void tst_BlockPanelData::editSurvivesSaveAndReload_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("edits");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");

    // Most rows edit this pose block, found by its name.
    const QString pose = QString::fromUtf8("立つ");
    QTest::newRow("POSE name") << pose << "name=Stand up"
                               << "mNameUTF"
                               << "Stand up";
    // Speed is typed in milliseconds and stored in 20 ms steps: 779 / 20 = 38.95, stored as 38.
    QTest::newRow("POSE speed in 20 ms steps") << pose << "speed=779"
                                               << "mSpeed"
                                               << "38";
    QTest::newRow("POSE angle") << pose << "angle5=-450"
                                << "mServo5"
                                << "-450";
    // The last grid row, servo 21, must reach the block as well as the first ones.
    QTest::newRow("POSE last row power") << pose << "power21=50"
                                         << "mPower21"
                                         << "50";
    QTest::newRow("POSE enable") << pose << "enable8=1"
                                 << "mEnable8"
                                 << "1";
    // Eye colours are six hex digits read as red, green and blue pairs: FF8000 is 255,128,0, and
    // lower case is accepted as well.
    QTest::newRow("POSE left eye") << pose << "led0=FF8000"
                                   << "mLEDEyeL"
                                   << "255,128,0";
    QTest::newRow("POSE right eye") << pose << "led1=0000ff"
                                    << "mLEDEyeR"
                                    << "0,0,255";
    // The mouth takes one hex level, which ends up in red only: "10" is 16.
    QTest::newRow("POSE mouth") << pose << "led2=10"
                                << "mLEDMouth"
                                << "16,0,0";
    QTest::newRow("POSE return drops the jump") << pose << "return=1"
                                                << "jumps"
                                                << "";
    QTest::newRow("Comp operator") << "Bits"
                                   << "op=3"
                                   << "mCalcOpeNum"
                                   << "3";
    QTest::newRow("Comp variable") << "Bits"
                                   << "var0=0x0B43;size0=1"
                                   << "mCalcVar0"
                                   << "0x0B43";
    QTest::newRow("Comp against a variable")
        << QString::fromUtf8("比べる") << "compKind=1;var1=0x0F02;size1=2"
        << "shape"
        << "2 ";
    // Renaming must not reset a block's operator: the Xor block keeps code 8.
    QTest::newRow("Calc keeps xor on a rename") << "Xor"
                                                << "name=Flip"
                                                << "mCalcOpeNum"
                                                << "8";
    QTest::newRow("Calc operator with constant")
        << "Set"
        << "op=1;calcKind0=1;calcKind1=0;var0=0x0F00;size0=2;var1=5"
        << "shape"
        << "3 5";
    QTest::newRow("Calc result size") << "Copy"
                                      << "size2=4"
                                      << "mCalcSize2"
                                      << "4";
    QTest::newRow("Call file") << QString::fromUtf8("呼ぶ")
                               << QString::fromUtf8("file=sub¥walk.DO4") << "mExecFile"
                               << QString::fromUtf8("sub¥walk.DO4");
    QTest::newRow("Play busy wait") << "Voice"
                                    << "busy=0"
                                    << "mWait"
                                    << "0";
    QTest::newRow("Read address") << "Read"
                                  << "rw=0x0F10"
                                  << "mCalcVar2"
                                  << "0x0F10";
    QTest::newRow("Write file") << "Write"
                                << "file=LOG2.TXT"
                                << "mExecFile"
                                << "LOG2.TXT";
    QTest::newRow("REM comment") << QString::fromUtf8("メモ") << "comment=new note"
                                 << "mComment"
                                 << "new note";
    // Wait uses the same 20 ms steps: 1010 / 20 = 50.5, stored as 50.
    QTest::newRow("WAIT time") << "Wait"
                               << "wait=1010"
                               << "mWaitData"
                               << "50";
    QTest::newRow("END busy wait") << "   END   "
                                   << "busy=0"
                                   << "mWait"
                                   << "0";
    QTest::newRow("START next") << ""
                                << "next=9"
                                << "jumps"
                                << "9";
}

void tst_BlockPanelData::editSurvivesSaveAndReload()
{
    QFETCH(QString, block);
    QFETCH(QString, edits);
    QFETCH(QString, field);
    QFETCH(QString, expected);

    Program prog;
    // Searched by name in the first document; after saving, the block is found again by ID because
    // edits such as "name=Stand up" change its name.
    const Block b = ByName(prog.doc, block);
    QVERIFY(b);
    // Every other block is recorded with its addresses stripped, so that after the round trip only
    // their content is compared.
    QMap<qint32, QString> others;
    for (const Block &o : prog.doc.mBlock)
        if (o != b)
            others[o->mID] = WithoutAddresses(o->mBlockUTF);

    P p = P::Load(*b, RowIDs(prog.doc));
    Edits(p, edits);
    // The edit must count as a change before Apply; otherwise the test could pass without anything
    // being stored.
    QVERIFY(p.Differs(*b));
    QCOMPARE(p.Apply(*b), QString());
    // ApplyBlockPos runs before SaveData, in the same order as in the unchanged-program test.
    prog.doc.ApplyBlockPos();
    const Do4SaveResult saved = prog.doc.SaveData(prog.path);
    QVERIFY2(saved.ok(), qPrintable(saved.message));

    // A fresh document reads the saved file; any load note fails the test and becomes its message.
    Do4Document again;
    again.ShowData(prog.path, ReadFile(prog.path));
    QVERIFY2(again.mLoadNotes.isEmpty(), qPrintable(again.mLoadNotes.join('\n')));
    const Block reread = ByID(again, b->mID);
    QVERIFY(reread);
    QCOMPARE(Field(*reread, field), expected);
    // The panel of the reloaded block matches it: nothing left to apply.
    QVERIFY(!P::Load(*reread, RowIDs(again)).Differs(*reread));
    for (const Block &o : again.mBlock)
        if (o->mID != b->mID)
            QCOMPARE(WithoutAddresses(o->mBlockUTF), others.value(o->mID));
}

void tst_BlockPanelData::invalidInputIsRefused_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("edits");
    QTest::addColumn<QString>("message");

    const QString pose = QString::fromUtf8("立つ");
    QTest::newRow("negative speed") << pose << "speed=-20"
                                    << "speed";
    // Speed is checked after the 20 ms division: 1400000 / 20 = 70000, above 65535.
    QTest::newRow("speed beyond 16 bits") << pose << "speed=1400000"
                                          << "speed";
    QTest::newRow("speed not a number") << pose << "speed=fast"
                                        << "speed";
    QTest::newRow("angle beyond the servo") << pose << "angle3=40000"
                                            << "angle of servo 3";
    QTest::newRow("angle with letters") << pose << "angle3=12a"
                                        << "angle of servo 3";
    QTest::newRow("power above 100") << pose << "power4=101"
                                     << "power of servo 4";
    QTest::newRow("enable not a number") << pose << "enable9=on"
                                         << "enable value of servo 9";
    QTest::newRow("eye not six digits") << pose << "led0=1Z3456"
                                        << "left eye";
    QTest::newRow("short eye text") << pose << "led1=12"
                                    << "right eye";
    QTest::newRow("mouth not hex") << pose << "led2=GG1"
                                   << "mouth";
    QTest::newRow("name with a quote") << pose << "name=a\" type=\"5"
                                       << "block name";
    QTest::newRow("name with a tag the reader would take for its own") << pose << "name=<return/>"
                                                                       << "block name";
    // An empty phrase is contained in any message, so this row only requires that Apply refuses
    // with some message.
    QTest::newRow("name the card cannot hold") << pose << QString::fromUtf8("name=walk 😀") << "";
    QTest::newRow("Comp size 3") << "Bits"
                                 << "size0=3"
                                 << "size";
    QTest::newRow("Comp address not hex") << "Bits"
                                          << "var0=0x0F0G"
                                          << "memory address";
    QTest::newRow("Comp address without 0x") << "Bits"
                                             << "var0=3840"
                                             << "memory address";
    QTest::newRow("Comp constant not a number") << QString::fromUtf8("比べる") << "var1=abc"
                                                << "constant";
    // Compare constants must be plain decimal, so 0x10 is refused just as abc is.
    QTest::newRow("Comp hex constant") << QString::fromUtf8("比べる") << "var1=0x10"
                                       << "constant";
    QTest::newRow("Comp becomes a variable of size 0")
        << QString::fromUtf8("比べる") << "compKind=1;var1=0x0F02;size1=0"
        << "size";
    QTest::newRow("Comp without comparison") << "Bits"
                                             << "op=6"
                                             << "comparison";
    QTest::newRow("Calc result address") << "Copy"
                                         << "var2=result"
                                         << "memory address";
    // 70000 does not fit in 16 bits, whose largest value is 65535.
    QTest::newRow("Calc constant beyond a word") << "Set"
                                                 << "var0=70000"
                                                 << "constant";
    QTest::newRow("Calc result size 8") << "Copy"
                                        << "size2=8"
                                        << "size";
    QTest::newRow("file with a quote") << QString::fromUtf8("呼ぶ") << "file=a\".DO4"
                                       << "file name";
    QTest::newRow("empty file") << "Voice"
                                << "file="
                                << "file name";
    QTest::newRow("data address") << "Read"
                                  << "rw=0x12345"
                                  << "memory address";
    QTest::newRow("comment with a quote") << QString::fromUtf8("メモ") << "comment=say \"hi\""
                                          << "comment";
    QTest::newRow("negative wait") << "Wait"
                                   << "wait=-20"
                                   << "wait time";
}

void tst_BlockPanelData::invalidInputIsRefused()
{
    QFETCH(QString, block);
    QFETCH(QString, edits);
    QFETCH(QString, message);

    Program prog;
    const Block b = ByName(prog.doc, block);
    QVERIFY(b);
    // A copy of the block taken before the edit, to show afterwards that nothing was stored.
    const MEditClass before = *b;
    P p = P::Load(*b, RowIDs(prog.doc));
    Edits(p, edits);
    QVERIFY(p.Differs(*b));
    const QString problem = p.Apply(*b);
    // A refusal is a non-empty message; the block's data and jump IDs must equal the copy, and the
    // document's bytes the original file, so a refused Apply stores none of the edits, not even
    // the valid ones.
    QVERIFY(!problem.isEmpty());
    QVERIFY2(problem.contains(message), qPrintable(problem));
    QCOMPARE(b->MakeBlockData(), before.MakeBlockData());
    QCOMPARE(b->mJumpID, before.mJumpID);
    prog.doc.ApplyBlockPos();
    QCOMPARE(prog.doc.mDataNowSJIS, prog.original);
}

void tst_BlockPanelData::changeCheck_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("edits");
    QTest::addColumn<bool>("differs");

    const QString pose = QString::fromUtf8("立つ");
    // The pose's speed is 25 units, 500 ms.
    QTest::newRow("speed in the same 20 ms step") << pose << "speed=510" << false;
    QTest::newRow("speed 0500") << pose << "speed=0500" << false;
    QTest::newRow("speed 519") << pose << "speed=519" << false;
    QTest::newRow("speed 499") << pose << "speed=499" << true;
    // Typing another value and then the loaded one again is no change.
    QTest::newRow("speed typed back") << pose << "speed=700;speed=500" << false;
    // Names and memory addresses are compared without regard to letter case.
    QTest::newRow("name in other letter case") << "Bits"
                                               << "name=BITS" << false;
    QTest::newRow("address in other letter case") << "Read"
                                                  << "rw=0X0FF0" << false;
    // Unlike speed, a leading zero on the wait time counts as a change, although 01000 is also
    // 1000 ms.
    QTest::newRow("wait with a leading zero") << "Wait"
                                              << "wait=01000" << true;
    QTest::newRow("last grid row") << pose << "angle21=1" << true;
    QTest::newRow("Comp kind alone") << QString::fromUtf8("比べる") << "compKind=1" << true;
    // When the first Calc source is a constant its size takes no part, so editing size0 is no
    // change, while the result size is.
    QTest::newRow("Calc constant source's size takes no part") << "Set"
                                                               << "size0=4" << false;
    QTest::newRow("Calc result size") << "Set"
                                      << "size2=4" << true;
    QTest::newRow("END wait") << "   END   "
                              << "busy=0" << true;
    // Busy wait counts for END but takes no part for Read.
    QTest::newRow("Read ignores busy wait") << "Read"
                                            << "busy=1" << false;
    // Operator row -1 means no popup entry is chosen, which is no change.
    QTest::newRow("Calc operator left unshown") << "Xor"
                                                << "op=-1" << false;
}

void tst_BlockPanelData::changeCheck()
{
    QFETCH(QString, block);
    QFETCH(QString, edits);
    QFETCH(bool, differs);

    Program prog;
    const Block b = ByName(prog.doc, block);
    QVERIFY(b);
    P p = P::Load(*b, RowIDs(prog.doc));
    QVERIFY(!p.Differs(*b));
    Edits(p, edits);
    QCOMPARE(p.Differs(*b), differs);
    // Pages that differ are applied by the other tests; here a page reported unchanged must apply
    // without a message and leave the block's data exactly as it was.
    if (differs)
        return;
    // No difference means Apply stores nothing.
    const QString before = b->MakeBlockData();
    QCOMPARE(p.Apply(*b), QString());
    QCOMPARE(b->MakeBlockData(), before);
}

void tst_BlockPanelData::jumpRules_data()
{
    QTest::addColumn<QList<qint32>>("jumps");
    QTest::addColumn<bool>("returns");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("edits");
    QTest::addColumn<QString>("expected");

    const QList<qint32> none;
    // Block 5 among rows 2..9.
    QTest::newRow("fall-through left on ID + 1") << none << false << 0 << "name=x"
                                                 << "";
    // Block 5's next block is ID + 1 = 6 by falling through; a name edit alone keeps the jump list
    // empty, while picking 8 stores a jump.
    QTest::newRow("fall-through gets a jump") << none << false << 0 << "next=8"
                                              << "8";
    QTest::newRow("explicit jump stays explicit") << QList<qint32> {8} << false << 0 << "next=6"
                                                  << "6";
    // Turning return on drops the Next just chosen, so no jump is stored.
    QTest::newRow("return on drops a new next")
        << QList<qint32> {8} << false << 0 << "next=3;return=1"
        << "";
    QTest::newRow("return off keeps no jump") << none << true << 0 << "return=0"
                                              << "";
    QTest::newRow("return block gains a jump") << none << true << 5 << "next=3"
                                               << "3";
    // While the block returns, even its own ID + 1 is stored as an explicit jump; once return is
    // taken off again, ID + 1 is a fall-through and nothing is stored.
    QTest::newRow("return block reaches its own ID + 1 by a jump") << none << true << 0 << "next=6"
                                                                   << "6";
    QTest::newRow("return taken off with ID + 1 falls through")
        << none << true << 0 << "next=6;return=0"
        << "";
    // Type 4 blocks keep no Next, so the choice does not reach the jumps.
    QTest::newRow("END next is not stored") << none << false << 4 << "next=3"
                                            << "";
    // For Compare blocks (type 1) the first jump is Next and the second False; False at ID + 1 = 6
    // needs no entry and removes one already stored.
    QTest::newRow("Comp False added") << QList<qint32> {7} << false << 1 << "false=2"
                                      << "7,2";
    QTest::newRow("Comp False ID + 1 adds nothing") << QList<qint32> {7} << false << 1 << "false=6"
                                                    << "7";
    QTest::newRow("Comp False back to ID + 1") << QList<qint32> {7, 2} << false << 1 << "false=6"
                                               << "7";
    // With no jumps, choosing False 3 first stores Next as its ID + 1, 6, so the False target can
    // take the second place: "6,3".
    QTest::newRow("Comp without jumps gets both") << none << false << 1 << "false=3"
                                                  << "6,3";
}

void tst_BlockPanelData::jumpRules()
{
    QFETCH(QList<qint32>, jumps);
    QFETCH(bool, returns);
    QFETCH(int, type);
    QFETCH(QString, edits);
    QFETCH(QString, expected);

    // Block ID 5 with rows 2 to 9, its jumps and return flag taken from the row.
    MEditClass b(QStringLiteral("b"), type, 5, 6);
    b.mJumpID = jumps;
    // mJump is sized to mJumpID so both lists start the same length; after Apply their sizes must
    // still match.
    b.mJump = QList<qint32>(jumps.size(), 100);
    b.mReturn = returns;
    const QList<qint32> rows = {2, 3, 4, 5, 6, 7, 8, 9};
    P p = P::Load(b, rows);
    QVERIFY(!p.Differs(b));
    Edits(p, edits);
    // A choice that changes the jumps enables Apply.
    if (Jumps(b) != expected)
        QVERIFY(p.Differs(b));
    QCOMPARE(p.Apply(b), QString());
    QCOMPARE(Jumps(b), expected);
    QCOMPARE(b.mJump.size(), b.mJumpID.size());
    // The block's return flag ends up as the page's.
    QCOMPARE(b.mReturn, p.returns);
}

void tst_BlockPanelData::targetWithoutRowShowsAsItself()
{
    const QList<qint32> rows = {2, 3, 4, 5};
    // A jump to START (row 0, never offered), a False target that no block
    // carries, and a return without a jump.
    MEditClass comp(QStringLiteral("c"), MEditClass::kTypeComp, 4, 1);
    // Target 1 is not among the rows and no block carries 42.
    comp.mJumpID = {1, 42};
    comp.mJump = {10, 20};
    P p = P::Load(comp, rows);
    // A target missing from the rows is shown as its own ID with "(as is)" and kKeepJump, so
    // applying the page keeps it as stored.
    QCOMPARE(p.nextChoices.value(p.nextIndex), (P::JumpChoice {"1 (as is)", P::kKeepJump}));
    QCOMPARE(p.falseChoices.value(p.falseIndex), (P::JumpChoice {"42 (as is)", P::kKeepJump}));
    // One entry per row plus the kept target.
    QCOMPARE(p.nextChoices.size(), rows.size() + 1);
    QVERIFY(!p.Differs(comp));
    // Only the name changes, and both unlisted targets survive Apply as "1,42".
    p.name = QStringLiteral("renamed");
    QCOMPARE(p.Apply(comp), QString());
    QCOMPARE(Jumps(comp), QString("1,42"));

    MEditClass pose(QStringLiteral("p"), MEditClass::kTypePose, 5, 6);
    pose.mJumpID.clear();
    pose.mJump.clear();
    // A return without a jump is shown as "Return", and applying a rename keeps it that way with
    // no jump added.
    pose.mReturn = true;
    P q = P::Load(pose, rows);
    QCOMPARE(q.nextChoices.value(q.nextIndex).text, QString("Return"));
    QVERIFY(!q.Differs(pose));
    q.name = QStringLiteral("renamed");
    QCOMPARE(q.Apply(pose), QString());
    QVERIFY(pose.mJumpID.isEmpty());
    QVERIFY(pose.mReturn);

    // A fall-through whose ID + 1 no block carries.
    MEditClass last(QStringLiteral("l"), MEditClass::kTypeWait, 5, 6);
    // Block 5 falls through to 6, which is not among the rows, so the popup shows "6 (as is)" and
    // nothing counts as a change.
    last.mJumpID.clear();
    last.mJump.clear();
    P r = P::Load(last, rows);
    QCOMPARE(r.nextChoices.value(r.nextIndex).text, QString("6 (as is)"));
    QVERIFY(!r.Differs(last));
}

// A command gives the shown Compare block 5 (Next 7, False ID + 1) other
// jumps and the list a new row 10 while its page holds edits: what the user
// left as loaded follows the block, what the user set stays, and applying the
// page then stores only the user's edits.
void tst_BlockPanelData::pageFollowsTheBlockWhereTheUserLeftIt_data()
{
    QTest::addColumn<QString>("edits");
    QTest::addColumn<QList<qint32>>("command"); // the block's jumps after it
    QTest::addColumn<QString>("expected");
    QTest::newRow("untouched Next takes the added block") << "name=x" << QList<qint32> {10} << "10";
    QTest::newRow("untouched False takes the new False")
        << "name=x" << QList<qint32> {7, 10} << "7,10";
    QTest::newRow("Next set on the page stays") << "next=3" << QList<qint32> {10} << "3";
    QTest::newRow("False set on the page stays") << "false=2" << QList<qint32> {10, 9} << "10,2";
}

void tst_BlockPanelData::pageFollowsTheBlockWhereTheUserLeftIt()
{
    QFETCH(QString, edits);
    QFETCH(QList<qint32>, command);
    QFETCH(QString, expected);
    // Compare block ID 5 with Next 7 and False falling through to ID + 1.
    MEditClass b(QStringLiteral("b"), MEditClass::kTypeComp, 5, 7);
    b.mJumpID = {7};
    b.mJump = {100};
    P loaded = P::Load(b, {2, 3, 4, 5, 6, 7, 8, 9});
    // The page as loaded is kept apart from the edited page; FollowBlock compares the two to tell
    // which fields the user left alone.
    P p = loaded;
    Edits(p, edits);
    // The command replaces the block's jumps while the page is open, and row 10 joins the list.
    b.mJumpID = command;
    b.mJump = QList<qint32>(command.size(), 100);
    const QList<qint32> rows = {2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Example "False set on the page stays": the command gives {10, 9}; the untouched Next follows
    // to 10 while the user's False 2 stays, so Apply stores "10,2".
    p.FollowBlock(b, rows, loaded);
    // The popups offer the new row, and the page as loaded now is the block.
    QCOMPARE(p.nextChoices, P::Load(b, rows).nextChoices);
    // FollowBlock also updates the as-loaded copy, so it matches a fresh load of the changed
    // block.
    QCOMPARE(loaded, P::Load(b, rows));
    QCOMPARE(p.Apply(b), QString());
    QCOMPARE(Jumps(b), expected);
}

void tst_BlockPanelData::operatorsKeepTheirCode()
{
    // The Calc popup has nine rows, and a row's index equals the stored code: XOR is row 8, and
    // the Xor block has code 8 and loads as row 8.
    QCOMPARE(P::CalcOperatorRows().size(), 9);
    QCOMPARE(P::CalcOperatorRows().at(8), QString("XOR"));
    QCOMPARE(P::CompOperatorRows().at(7), QString("AND !="));
    Program prog;
    const Block xorBlock = ByName(prog.doc, "Xor");
    QCOMPARE(xorBlock->mCalcOpeNum, 8);
    QCOMPARE(P::Load(*xorBlock, RowIDs(prog.doc)).operatorRow, 8);
    // An operator code the popup cannot show stays unchanged.
    MEditClass odd(QStringLiteral("o"), MEditClass::kTypeCalc, 3, 4);
    // Code 12 has no row, so it loads as -1 and Differs treats the page as unchanged.
    odd.mCalcType = 3;
    odd.mCalcOpeNum = 12;
    P p = P::Load(odd, {2, 3, 4});
    QCOMPARE(p.operatorRow, -1);
    QVERIFY(!p.Differs(odd));
}

void tst_BlockPanelData::ledTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    QTest::newRow("orange") << "FF8000" << 255 << 128 << 0;
    QTest::newRow("lower case") << "ff8000" << 255 << 128 << 0;
    // Missing pairs give 0: "12" alone is red 18.
    QTest::newRow("one pair") << "12" << 18 << 0 << 0;
    // A pair ends at its first non-hex digit, so "1Z" gives 1, then 34 and 56 give 52 and 86.
    QTest::newRow("stops at a non-digit") << "1Z3456" << 1 << 52 << 86;
    QTest::newRow("empty") << "" << 0 << 0 << 0;
    // Digits past the sixth are ignored: 20, 00 and FF give 32, 0 and 255.
    QTest::newRow("beyond six ignored") << "2000FF77" << 32 << 0 << 255;
}

void tst_BlockPanelData::ledTexts()
{
    QFETCH(QString, text);
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    QCOMPARE(P::LedColour(text), (MEditColor {red, green, blue}));
}

void tst_BlockPanelData::mouthDisplayFollowsLevel()
{
    QCOMPARE(P::EyeText({255, 128, 0}), QString("FF8000"));
    // The mouth level is shown as two hex digits, so 5 becomes "05".
    QCOMPARE(P::MouthText(5), QString("05"));
    // The displayed red rises with the level up to 247 at level 31 and stays at 255 from 32
    // upward.
    QCOMPARE(P::MouthDisplay(0).red, 0);
    QCOMPARE(P::MouthDisplay(31).red, 247);
    QCOMPARE(P::MouthDisplay(32).red, 255);
    QCOMPARE(P::MouthDisplay(255).red, 255);
    // Picking a displayed red of 200 gives back level 25.
    QCOMPARE(P::MouthLevelOfPicked(200), 25);

    MEditClass pose(QStringLiteral("p"), MEditClass::kTypePose, 2, 3);
    P p = P::Load(pose, {2, 3});
    // "1F" is level 31: the level itself goes to mLEDMouthC and the displayed red 247 to
    // mLEDMouthCx.
    p.ledTexts[P::kMouth] = QStringLiteral("1F");
    QCOMPARE(p.Apply(pose), QString());
    QCOMPARE(pose.mLEDMouthC, (MEditColor {31, 0, 0}));
    QCOMPARE(pose.mLEDMouthCx, (MEditColor {247, 0, 0}));
}

void tst_BlockPanelData::nameLosesLineBreaks()
{
    // CR, LF and CRLF are all removed, while tabs and spaces are kept.
    QCOMPARE(P::WithoutLineBreaks("A\r\nB\rC\n"), QString("ABC"));
    QCOMPARE(P::WithoutLineBreaks(" tab\tkept "), QString(" tab\tkept "));
}

// QTEST_GUILESS_MAIN runs the tests without a GUI application; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_BlockPanelData)
#include "tst_BlockPanelData.moc"
