/*
 * Exercises Do4Document end to end with QtTest: reading a program's bytes (Do4Document::ReadFile,
 * ShowData), laying out edited blocks again (ApplyBlockPos), judging changes (IsDirty) and saving
 * with a backup beside the program (SaveData, BackupPath). Most tests follow one order: load bytes
 * with ShowData, change fields of mBlock, call ApplyBlockPos so mDataNowSJIS is rebuilt, then
 * check those bytes or save them and read the file back. The helpers in the anonymous namespace
 * find records and jump addresses by their own scan of the text, so the document's output is
 * checked against an independent reading rather than against itself. Tests that change owners, act
 * as another user or set ACLs and attributes skip themselves where the process or file system
 * cannot do that.
 */
#include "ActAs.h"
#include "FileProtection.h"
#include "FullCard.h"
#include "UnwritableFile.h"
#include "common/CardText.h"
#include "do4/model/Do4Document.h"
#include "do4/model/Do4Text.h"
#include "do4/model/NewDocTemplate.h"

#include <QtTest>

#include <algorithm>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads a whole file. A file that cannot be opened yields the marker "<unreadable>" rather than an
// empty array, so a test can tell a missing file from an empty one, as fullCardKeepsFileAndBackup
// does when it expects no backup to exist.
QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// True only when the file opened and every byte was written; a short write counts as failure, so
// QVERIFY(WriteFile(...)) stops a test whose setup did not fully reach the disk.
bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Joins a fixture name onto the folder given by the RORU_DO4_FIXTURES macro, which must expand to
// a string literal for the concatenation with "/" to compile.
QString Fixture(const QString &name)
{
    return QStringLiteral(RORU_DO4_FIXTURES "/") + name;
}

// DO4Template() separates lines with a lone CR, and each CR becomes CR LF here, so its 1418
// characters with 33 CRs give 1451 bytes, as templateBytes checks.
QByteArray TemplateBytes()
{
    return DO4Template().toLatin1().replace("\r", "\r\n");
}

// The template program behind another header record: its jump addresses
// move with the length of the header.
QByteArray ProgramWithHeader(const QByteArray &header)
{
    // The template's own header record is 40 bytes, so `moved` is how far every later record
    // shifts. A 59-byte header moves them by 19, and the jump to 0x121 becomes "0x00000134": eight
    // hex digits after "0x", as the template writes them.
    const qsizetype moved = header.size() - 40;
    const auto address = [moved](qsizetype at) {
        return QByteArray::number(at + moved, 16).rightJustified(8, '0').prepend("0x");
    };
    // mid(40) keeps the template from the two empty lines after its header onward, so the START,
    // END and POSE records stay as they are and only the two jump addresses below change.
    QByteArray blocks = TemplateBytes().mid(40);
    blocks.replace("0x00000121", address(0x121));
    blocks.replace("0x000000a8", address(0xa8));
    return header + blocks;
}

// Reads the program at `path` into `doc` and renames one block, so that a
// save has a change to write.
void ReadAndChange(Do4Document &doc, const QString &path)
{
    doc.ShowData(path, ReadFile(path));
    // Element 3 is the POSE block in the template and in every program these tests pass here, so
    // the rename alone makes the bytes differ from the file.
    doc.mBlock[3]->mNameUTF = "changed";
    doc.ApplyBlockPos();
}

// Offsets of the records of a program text, found the way the robot's reader
// finds them: after two empty lines, a "<medit>" line.
QList<qsizetype> RecordStarts(const QByteArray &text)
{
    QList<qsizetype> starts;
    // The pattern is 13 bytes, so the next search starts past the whole match; the start kept is
    // at + 4, past the two line ends, on "<medit>". A record at offset 0 has no empty lines before
    // it, so the header record never appears in the list returned.
    for (qsizetype at = text.indexOf("\r\n\r\n<medit>\r\n"); at >= 0;
         at = text.indexOf("\r\n\r\n<medit>\r\n", at + 13))
        starts.append(at + 4);
    return starts;
}

QList<qsizetype> JumpAddresses(const QByteArray &text)
{
    QList<qsizetype> out;
    // Static, so the expression is compiled once for all calls. Only the exact form with eight
    // lower-case hex digits matches, so an address written any other way is not returned.
    static const QRegularExpression jump(R"re(<jump adr="0x([0-9a-f]{8})"/>)re");
    // fromLatin1 maps each byte to one character, so the captured digits are exactly the bytes in
    // the text, whatever encoding the rest of it uses.
    const QString s = QString::fromLatin1(text);
    for (auto it = jump.globalMatch(s); it.hasNext();)
        out.append(it.next().captured(1).toLongLong(nullptr, 16));
    return out;
}

} // namespace

// Each behaviour is one private slot; a slot with a _data twin runs once per row added there, with
// the row's values read through QFETCH.
class tst_Do4Document : public QObject
{
    Q_OBJECT

private slots:
    void templateBytes();
    void loadsTemplate();
    void roundTripsFixtures_data();
    void roundTripsFixtures();
    void savesOnlyWhatTheNotesSay_data();
    void savesOnlyWhatTheNotesSay();
    void endRecordOnlyAfterEmptyLines();
    void textWithoutRecords();
    void fileWithoutBlocksSaysSo_data();
    void fileWithoutBlocksSaysSo();
    void fileWithoutBlocksTakesTheNewProgramFrame_data();
    void fileWithoutBlocksTakesTheNewProgramFrame();
    void fileWithoutBlocksSaysWhatItHolds_data();
    void fileWithoutBlocksSaysWhatItHolds();
    void programWithBlocksKeepsWhatItHolds_data();
    void programWithBlocksKeepsWhatItHolds();
    void staleAddressesAreNeverWritten();
    void unknownBlocksKeepTheirText();
    void layoutFollowsNameLengths();
    void unresolvedJumpsKeepTheirAddress();
    void endRecordStaysLast();
    void editsLaidOutAsAWholeLayoutWould_data();
    void editsLaidOutAsAWholeLayoutWould();
    void refusesFieldsThatBreakRecords_data();
    void refusesFieldsThatBreakRecords();
    void dirtyComparesExactly();
    void backupKeepsPreviousContent();
    void backupNames_data();
    void backupNames();
    void readOnlyFileIsReported();
    void refusedSaveChangesNothing_data();
    void refusedSaveChangesNothing();
    void backupNameIsNeverFollowed_data();
    void backupNameIsNeverFollowed();
    void backupKeepsTheProgramsProtection_data();
    void backupKeepsTheProgramsProtection();
    void readOnlyOlderBackupIsReplaced();
    void saveKeepsAclAndAttributes();
    void unreadableProgramSaysTheBackupFailed_data();
    void unreadableProgramSaysTheBackupFailed();
    void fullCardKeepsFileAndBackup_data();
    void fullCardKeepsFileAndBackup();
    void missingFolderIsReported();
    void saveAsAsksForAFile();
    void saveNeverWritesAFileTooLargeToOpen_data();
    void saveNeverWritesAFileTooLargeToOpen();
    void readsOnlyRegularFiles_data();
    void readsOnlyRegularFiles();
};

void tst_Do4Document::templateBytes()
{
    const QString t = DO4Template();
    // The template is checked in its stored form, before any CR LF conversion: 1418 characters, 33
    // of them CR, none LF.
    QCOMPARE(t.size(), 1418);
    QCOMPARE(t.count('\r'), 33);
    QVERIFY(!t.contains('\n'));
    const QByteArray bytes = TemplateBytes();
    // 1418 + 33 = 1451: one LF added after each CR.
    QCOMPARE(bytes.size(), 1451);
    // Line offsets of the document as the robot reads it.
    const QList<std::pair<int, QByteArray>> lines = {
        {0, "<medit>\r\n"},
        {9, "\t<format data=\"1\"/>\r\n"},
        {44,
            "<medit>\r\n\t<block name=\"\" type=\"3\" xpos=\"50\" ypos=\"10\" bluearrow=\"6\" "
            "redarrow=\"0\"/>\r\n</medit>\r\n<jump adr=\"0x00000121\"/>\r\n\r\n\r\n"},
        {168,
            "<medit>\r\n\t<block name=\"   END   \" type=\"4\" xpos=\"50\" ypos=\"800\" "
            "bluearrow=\"16\" redarrow=\"46\"/>\r\n</medit>\r\n<return/>\r\n\r\n\r\n"},
        {289,
            "<medit>\r\n\t<block name=\"POSE 0\" type=\"0\" xpos=\"491\" ypos=\"740\" "
            "bluearrow=\"6\" redarrow=\"6\"/>\r\n</medit>\r\n<mem_w size=\"2\" "
            "adr=\"0x0a00\">\r\n"},
        {422, "\t0x0000,0x0064,0x0000,0x0064,"},
        {764, "\t0x0000,0x0000,"},
        {1277, "\t0x0000,0x0000,0x0000,0x0000,0x0000,0x0000,0x0000,0x0000\r\n</mem_w>\r\n"},
        {1345,
            "<mem_w size=\"2\" adr=\"0x0b00\">0x000a</mem_w>\r\n<wait size=\"1\" "
            "adr=\"0x0b43\"/>\r\n<jump adr=\"0x000000a8\"/>\r\n\r\n\r\n"},
    };
    // Each pair is an offset into the converted bytes and the text expected there; one byte too
    // many or too few anywhere before an offset fails every later pair.
    for (const auto &[offset, text] : lines)
        QCOMPARE(bytes.mid(offset, text.size()), text);
    // Offset 764 starts "\t0x0000,0x0000,": one byte for the tab plus 16 values of 7 bytes
    // ("0x0000,") lands at 877, and the 56 bytes read are the next eight values.
    QCOMPARE(bytes.mid(764 + 16 * 7 + 1, 56),
        QByteArray("0x00aa,0x004b,0x0000,0x00aa,0x004b,0x0000,0x0000,0x0000,"));
    // The header record at offset 0 is absent, since RecordStarts needs two empty lines before
    // "<medit>".
    QCOMPARE(RecordStarts(bytes), (QList<qsizetype> {44, 168, 289}));
}

void tst_Do4Document::loadsTemplate()
{
    Do4Document doc;
    doc.ShowData(QString(), TemplateBytes());
    // Four elements: element 0 holds the header record, then come START, END and POSE in file
    // order.
    QCOMPARE(doc.mBlock.size(), 4);
    const QList<int> offsets = {0, 44, 168, 289};
    // -1 marks the header record, which is no block; 3, 4 and 0 are the types written in the
    // START, END and POSE block lines.
    const QList<int> types = {-1, 3, 4, 0};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(doc.mBlock[i]->mPos, offsets[i]);
        // After a load each block's mID equals its position in mBlock.
        QCOMPARE(doc.mBlock[i]->mID, i);
        QCOMPARE(doc.mBlock[i]->mType, types[i]);
    }
    // START's jump to 0x121 (289) resolves to the POSE record, mID 3, and POSE's jump to 0xa8
    // (168) to END, mID 2.
    QCOMPARE(doc.mBlock[1]->mJumpID, QList<qint32> {3});
    QCOMPARE(doc.mBlock[3]->mJumpID, QList<qint32> {2});
    QCOMPARE(doc.mDataNowSJIS, TemplateBytes());
    // The template needs no correction on loading, so no note is made.
    QVERIFY(doc.mLoadNotes.isEmpty());
    QVERIFY(doc.IsDirty()); // a new document has never been saved
}

void tst_Do4Document::roundTripsFixtures_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("types");
    // Each row gives a fixture and the GetType of blocks 1 onward joined by spaces; element 0, the
    // header record, is not listed.
    QTest::newRow("every block type, end record")
        << "every_type.DO4"
        << "START POSE Comp Comp Calc Calc Calc Calc Call Play Read Write REM WAIT END EOF";
    QTest::newRow("japanese names, no end record") << "japanese_no_end.DO4"
                                                   << "START END POSE";
    QTest::newRow("block of unknown type") << "unknown_type.DO4"
                                           << "START Unknown 42 END";
}

void tst_Do4Document::roundTripsFixtures()
{
    QFETCH(QString, fixture);
    QFETCH(QString, types);
    const QByteArray original = ReadFile(Fixture(fixture));
    QTemporaryDir dir;
    const QString path = dir.filePath("prog.DO4");
    QVERIFY(WriteFile(path, original));

    Do4Document doc;
    // The bytes come back from disk rather than from `original`, so the load sees exactly what the
    // save will later replace.
    doc.ShowData(path, ReadFile(path));
    QStringList got;
    for (qsizetype i = 1; i < doc.mBlock.size(); ++i)
        got << doc.mBlock[i]->GetType();
    QCOMPARE(got.join(' '), types);
    QVERIFY2(doc.mLoadNotes.isEmpty(), qPrintable(doc.mLoadNotes.join('\n')));
    // Loaded under a file name and not edited, the document equals its file and is not dirty;
    // loadsTemplate, which passes no name, expects the opposite.
    QVERIFY(!doc.IsDirty());
    QCOMPARE(doc.mDataNowSJIS, original);

    // A layout with nothing edited must give back the loaded bytes, or a save would change a file
    // the user never touched.
    doc.ApplyBlockPos();
    QVERIFY(!doc.IsDirty());
    const Do4SaveResult saved = doc.SaveData(path);
    QVERIFY2(saved.ok(), qPrintable(saved.message));
    QCOMPARE(ReadFile(path), original);
    // A save makes a backup even when nothing changed, and the backup holds the file as it was
    // before that save.
    QCOMPARE(ReadFile(dir.filePath("progx.DO4")), original);
}

void tst_Do4Document::savesOnlyWhatTheNotesSay_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("saved"); // the fixture a save writes; "" the file itself
    QTest::addColumn<QStringList>("notes"); // a piece of each load note, in order
    // The block numbers expected in mRewrittenOnLoad, the records the loader made anew; empty
    // where every record was taken as written.
    QTest::addColumn<QList<qint32>>("rewritten");
    QTest::newRow("unreadable byte in the header is kept")
        << "undecodable_header.DO4"
        << ""
        << "" << QStringList {"80 at offset 25"} << QList<qint32> {};
    // Rows whose saved fixture differs from their input show the corrections a load makes; three
    // rows all end in base.DO4 and two in ended.saved.DO4, so different faulty inputs must come
    // out as the same bytes.
    QTest::newRow("unreadable byte in a rewritten record is kept")
        << "undecodable_name.DO4"
        << ""
        << "undecodable_name.saved.DO4" << QStringList {"81 at offset 310", "block 3"}
        << QList<qint32> {3};
    // "refused" in the saved column means SaveData must fail and leave the file as it was.
    QTest::newRow("an edit that would join an unreadable byte is refused")
        << "undecodable_name.DO4"
        << "join"
        << "refused" << QStringList {"81 at offset 310", "block 3"} << QList<qint32> {3};
    QTest::newRow("byte-order mark named and kept")
        << "byte_order_mark.DO4"
        << ""
        << "" << QStringList {"byte-order mark (EF BB BF at offset 0)", "EF BB at offset 0"}
        << QList<qint32> {};
    QTest::newRow("values of 2^31 and more stay signed")
        << "signed_values.DO4"
        << ""
        << "" << QStringList {} << QList<qint32> {};
    QTest::newRow("a new block of an unknown type gets its frame")
        << "base.DO4"
        << "add type 42"
        << "new_type42.saved.DO4" << QStringList {} << QList<qint32> {};
    QTest::newRow("a rewrite of the same length is noted")
        << "same_length_rewrite.DO4"
        << ""
        << "base.DO4"
        << QStringList {"1 record(s) the way this program writes them: block 3 \"POSE 0\" at "
                        "offset 284."}
        << QList<qint32> {3};
    QTest::newRow("a second end record is dropped with a note")
        << "second_end_record.DO4"
        << ""
        << "ended.saved.DO4"
        << QStringList {"second end record and what follows it (45 bytes from offset 1477)"}
        << QList<qint32> {};
    QTest::newRow("text after the end record is dropped with a note")
        << "text_after_end_record.DO4"
        << ""
        << "ended.saved.DO4" << QStringList {"6 byte(s) after the end record's wait line"}
        << QList<qint32> {4};
    QTest::newRow("LF line ends are read as CR LF with a note")
        << "lf_only.DO4"
        << ""
        << "base.DO4" << QStringList {"33 line end(s)"} << QList<qint32> {};
    QTest::newRow("the empty lines that end a file are added with a note")
        << "no_trailing_lines.DO4"
        << ""
        << "base.DO4" << QStringList {"two empty lines"} << QList<qint32> {};
    QTest::newRow("a block line cut after a quote is closed without it")
        << "cut_block_line.DO4"
        << ""
        << "cut_block_line.saved.DO4" << QStringList {"block 1 \"\" at offset 44, block 3"}
        << QList<qint32> {1, 3};
}

// Opening a file and saving it changes no byte the load notes did not name
// (or the user did not edit), and what was saved reads back unchanged.
void tst_Do4Document::savesOnlyWhatTheNotesSay()
{
    QFETCH(QString, fixture);
    QFETCH(QString, edit);
    QFETCH(QString, saved);
    QFETCH(QStringList, notes);
    QFETCH(QList<qint32>, rewritten);
    const QByteArray original = ReadFile(Fixture(fixture));
    QTemporaryDir dir;
    const QString path = dir.filePath("prog.DO4");
    QVERIFY(WriteFile(path, original));

    Do4Document doc;
    doc.ShowData(path, original);
    // The counts must match first: QVERIFY2 returns on failure, so the loop below never reads past
    // the end of mLoadNotes.
    QVERIFY2(doc.mLoadNotes.size() == notes.size(), qPrintable(doc.mLoadNotes.join('\n')));
    for (qsizetype i = 0; i < notes.size(); ++i)
        QVERIFY2(doc.mLoadNotes[i].contains(notes[i]), qPrintable(doc.mLoadNotes[i]));
    QCOMPARE(doc.mRewrittenOnLoad, rewritten);
    QVERIFY(!doc.IsDirty()); // the user has changed nothing

    if (edit == "join") {
        // The unreadable lead byte would pair with the letter typed after it.
        doc.mBlock[3]->mNameUTF.replace(" 0", "A");
        doc.ApplyBlockPos();
    } else if (edit == "add type 42") {
        auto added = std::make_shared<MEditClass>("new", 42, 4, 2);
        // The block line after the name is set by hand for type 42; new_type42.saved.DO4 holds the
        // record the save is expected to build around it.
        added->mTypeXYpos = "\" type=\"42\" xpos=\"1\" ypos=\"2\" bluearrow=\"6\" redarrow=\"6\"/>";
        doc.mBlock.append(added);
        doc.ApplyBlockPos();
    }
    const Do4SaveResult result = doc.SaveData(path);
    if (saved == "refused") {
        QCOMPARE(result.status, Do4SaveResult::Failed);
        // The refusal must name the block, the offset of its record in the file and the byte the
        // load notes named.
        QVERIFY2(result.message.contains("Block 3") && result.message.contains("offset 284")
                && result.message.contains("81"),
            qPrintable(result.message));
        // A refused save leaves the file byte for byte as it was.
        QCOMPARE(ReadFile(path), original);
        return;
    }
    QVERIFY2(result.ok(), qPrintable(result.message));
    const QByteArray expected = saved.isEmpty() ? original : ReadFile(Fixture(saved));
    // Compared as spaced hex, so a failure shows which byte differs.
    QCOMPARE(ReadFile(path).toHex(' '), expected.toHex(' '));

    // Reloading the saved bytes must rebuild no record and give the same bytes, so a second open
    // and save changes nothing more.
    Do4Document again;
    again.ShowData(path, expected);
    QCOMPARE(again.mDataNowSJIS, expected);
    QVERIFY(again.mRewrittenOnLoad.isEmpty());
    if (edit == "add type 42")
        QCOMPARE(again.mBlock.last()->GetType(), QString("Unknown 42"));
}

void tst_Do4Document::endRecordOnlyAfterEmptyLines()
{
    QByteArray text = TemplateBytes();
    // The template ends with its jump line and two empty lines, so the appended wait line starts a
    // record of its own, the end record, type 999.
    text += "<wait size=\"1\" adr=\"0x0b43\"/>\r\n\r\n\r\n";
    Do4Document doc;
    doc.ShowData(QString(), text);
    QCOMPARE(doc.mBlock.size(), 5);
    QCOMPARE(doc.mBlock.last()->mType, 999);
    QCOMPARE(doc.mDataNowSJIS, text);

    // The same wait line right after a content line belongs to that record.
    QByteArray joined = TemplateBytes();
    // chop(4) drops the two empty lines (CR LF CR LF) after the last jump line, so the wait line
    // follows a content line directly.
    joined.chop(4);
    joined += "<wait size=\"1\" adr=\"0x0b43\"/>\r\n\r\n\r\n";
    Do4Document other;
    other.ShowData(QString(), joined);
    QCOMPARE(other.mBlock.size(), 4);
    // The wait line became part of the POSE record, which stays the last block.
    QCOMPARE(other.mBlock.last()->GetType(), QString("POSE"));
}

void tst_Do4Document::textWithoutRecords()
{
    Do4Document doc;
    doc.ShowData(QString(), "just some text\r\n");
    // No record is found, so the block list holds only element 0.
    QCOMPARE(doc.mBlock.size(), 1);
    // The loader adds the two empty lines that end a program.
    QCOMPARE(doc.mDataNowSJIS, QByteArray("just some text\r\n\r\n\r\n"));
    // Loading the corrected text again adds nothing more, so the correction is made once.
    doc.ShowData(QString(), doc.mDataNowSJIS);
    QCOMPARE(doc.mDataNowSJIS, QByteArray("just some text\r\n\r\n\r\n"));
}

// Whatever is opened shows as a program; one the reader found no block in
// must say so before anything else, or it looks like an empty program.
void tst_Do4Document::fileWithoutBlocksSaysSo_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("noBlock");
    // The length 18 is given explicitly so the NUL bytes inside the literal are kept instead of
    // ending it.
    const QByteArray binary("\x7f"
                            "ELF\x02\x01\x01\x00\x00\x00\xff\xfe\x80\r\n\x00\x5c",
        18);
    QTest::newRow("binary") << binary << true;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("plain text") << QByteArray("Shopping list\r\n- milk\r\n") << true;
    QTest::newRow("other markup") << QByteArray("<?xml version=\"1.0\"?>\r\n<medit/>\r\n") << true;
    // A header record with an end record still counts as no block; only the last row, the
    // template, has block lines.
    QTest::newRow("a header and the end record only") << QByteArray(
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n\r\n<wait size=\"1\" "
        "adr=\"0x0b43\"/>\r\n\r\n\r\n") << true;
    QTest::newRow("a program") << TemplateBytes() << false;
}

void tst_Do4Document::fileWithoutBlocksSaysSo()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, noBlock);
    QTemporaryDir dir;
    const QString path = dir.filePath("data.DO4");
    QVERIFY(WriteFile(path, bytes));
    // The static Do4Document::ReadFile, not this file's helper, reads the file with the checks on
    // file kind and size; every row here is a small regular file and must be read.
    const Do4ReadResult read = Do4Document::ReadFile(path);
    QVERIFY2(read.ok(), qPrintable(read.error));
    Do4Document doc;
    doc.ShowData(path, read.bytes);
    // value(0) gives an empty string when there is no note, so the program row compares false
    // without indexing past the end.
    const QString first = doc.mLoadNotes.value(0);
    QCOMPARE(first.startsWith("No DO4 block was found"), noBlock);
    // For a program, no note anywhere may mention the missing block, not only the first.
    QCOMPARE(doc.mLoadNotes.join(' ').contains("No DO4 block"), noBlock);
    if (noBlock) {
        // Past element 0 only end records may stand; with none, all_of over the empty range holds.
        QVERIFY(std::all_of(doc.mBlock.begin() + 1, doc.mBlock.end(),
            [](const Do4Document::Block &b) { return b->IsEndRecord(); }));
        QVERIFY(!doc.IsDirty()); // nothing was changed by opening it
    }
}

// Blocks put into a file with no block would be saved without START or END:
// it takes a new program's frame first, keeping a header record and an end
// record it has. What else it holds is part of no program; the save leaves
// it out, says so first, and the backup keeps the file as it was.
void tst_Do4Document::fileWithoutBlocksTakesTheNewProgramFrame_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("header"); // the header record kept; "" for the frame's
    QTest::addColumn<bool>("end"); // the end record is kept
    QTest::addColumn<bool>("stray"); // bytes are left out
    const QByteArray header("<medit>\r\n\t<format data=\"1\"/>\r\n</medit>\r\n");
    const QByteArray endRecord("\r\n\r\n<wait size=\"1\" adr=\"0x0b43\"/>\r\n\r\n\r\n");
    const QByteArray longer(
        "<medit>\r\n\t<format data=\"1\"/>\r\n\t<tool name=\"x\"/>\r\n</medit>\r\n");
    QTest::newRow("empty file") << QByteArray() << QByteArray() << false << false;
    QTest::newRow("two empty lines") << QByteArray("\r\n\r\n") << QByteArray() << false << false;
    // The row names from here on say what a save must not do. Any byte that is neither a header
    // record, an end record nor the two closing empty lines is stray: one space, a lone CR or a
    // NUL is enough for the save to leave the file's bytes out.
    QTest::newRow("a space saved blocks without START or END")
        << QByteArray(" ") << QByteArray() << false << true;
    QTest::newRow("white space saved blocks without START or END")
        << QByteArray(" \t \r\n\t ") << QByteArray() << false << true;
    QTest::newRow("LF saved blocks without START or END")
        << QByteArray("\n") << QByteArray() << false << true;
    QTest::newRow("CR LF saved blocks without START or END")
        << QByteArray("\r\n") << QByteArray() << false << true;
    QTest::newRow("CR saved blocks without START or END")
        << QByteArray("\r") << QByteArray() << false << true;
    QTest::newRow("byte-order mark saved blocks without START or END")
        << QByteArray("\xEF\xBB\xBF") << QByteArray() << false << true;
    QTest::newRow("NUL saved blocks without START or END")
        << QByteArray(1, '\0') << QByteArray() << false << true;
    QTest::newRow("0x1A saved blocks without START or END")
        << QByteArray("\x1a") << QByteArray() << false << true;
    QTest::newRow("bare <medit> record saved blocks without START or END")
        << QByteArray("<medit>\r\n</medit>\r\n") << QByteArray() << false << true;
    QTest::newRow("<medit> line saved blocks without START or END")
        << QByteArray("<medit>\r\n") << QByteArray() << false << true;
    // A lone header record is kept, so no byte is stray and the save writes the frame with that
    // header.
    QTest::newRow("header record alone saved blocks without START or END")
        << header << header << false << false;
    QTest::newRow("header record and two empty lines saved blocks without START or END") << header
            + "\r\n\r\n" << header << false << false;
    // A header in LF lines or without its last line end still counts as the header, and the header
    // column is the CR LF form, so the frame writes it corrected.
    QTest::newRow("header record in LF lines saved blocks without START or END")
        << QByteArray(header).replace("\r\n", "\n") << header << false << false;
    QTest::newRow("header record without its last line end saved blocks without START or END")
        << header.chopped(2) << header << false << false;
    QTest::newRow("longer header record saved blocks without START or END")
        << longer << longer << false << false;
    // A byte-order mark before the header is stray: the header is kept and the mark is left out.
    QTest::newRow("header record after a byte-order mark saved blocks without START or END")
        << "\xEF\xBB\xBF" + header << header << false << true;
    QTest::newRow("header record and 0x1A saved blocks without START or END")
        << header + "\x1a" << header << false << true;
    QTest::newRow("header record and end record saved blocks without START or END")
        << header + endRecord << header << true << false;
    QTest::newRow("end record alone saved blocks without START or END")
        << endRecord << QByteArray() << true << false;
    QTest::newRow("plain text saved blocks without START or END")
        << QByteArray("Shopping list\r\n- milk\r\n") << QByteArray() << false << true;
}

void tst_Do4Document::fileWithoutBlocksTakesTheNewProgramFrame()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, header);
    QFETCH(bool, end);
    QFETCH(bool, stray);
    QTemporaryDir dir;
    const QString path = dir.filePath("data.DO4");
    QVERIFY(WriteFile(path, bytes));
    Do4Document doc;
    doc.ShowData(path, ReadFile(path));
    QVERIFY(doc.mLoadNotes.value(0).startsWith("No DO4 block was found"));
    QVERIFY(doc.HoldsNoBlock());
    // TakeNewProgramFrame acts once; the second call finds blocks and returns false.
    QVERIFY(doc.TakeNewProgramFrame());
    QVERIFY(!doc.TakeNewProgramFrame());
    QVERIFY(!doc.HoldsNoBlock());
    // Taking the frame keeps the file name, so a save goes to the same path and makes a backup
    // there.
    QCOMPARE(doc.mFile, path);
    // The bytes now differ from the file, so the document is dirty.
    QVERIFY(doc.IsDirty());
    // One note says what a save now writes of the file.
    QCOMPARE(doc.mLoadNotes.size(), 1);
    const QString note = doc.mLoadNotes.first();
    QVERIFY2(note.startsWith("No DO4 block was found"), qPrintable(note));
    // The note names the backup datax.DO4 exactly when bytes are left out, as then only the backup
    // keeps them.
    QCOMPARE(note.contains("a save leaves it out"), stray);
    QCOMPARE(note.contains("datax.DO4"), stray);
    QCOMPARE(note.contains("header record"), !header.isEmpty());
    QCOMPARE(doc.SaveLeavesOutFileBytes(), stray);

    // With no header kept, the frame's header is the template's own 40-byte one and
    // ProgramWithHeader returns TemplateBytes unchanged; a longer kept header shifts both jump
    // addresses by its extra length.
    QByteArray expected = ProgramWithHeader(header.isEmpty()
            ? QByteArray("<medit>\r\n\t<format data=\"1\"/>\r\n</medit>\r\n")
            : header);
    // A kept end record goes after the template's closing empty lines, and reads back as the EOF
    // block.
    if (end)
        expected += "<wait size=\"1\" adr=\"0x0b43\"/>\r\n\r\n\r\n";
    QCOMPARE(doc.mDataNowSJIS, expected);
    const Do4SaveResult saved = doc.SaveData(path);
    QVERIFY2(saved.ok(), qPrintable(saved.message));
    // After the save the file holds only what was written, so nothing is left out any more.
    QVERIFY(!doc.SaveLeavesOutFileBytes());
    QCOMPARE(ReadFile(path), expected);
    // The backup holds the file as opened, even when it was empty.
    QCOMPARE(ReadFile(dir.filePath("datax.DO4")), bytes);
    // Read back, it is a program as written, whose jumps name its blocks.
    Do4Document again;
    again.ShowData(path, ReadFile(path));
    QVERIFY2(again.mLoadNotes.isEmpty(), qPrintable(again.mLoadNotes.join(' ')));
    QList<int> types;
    for (qsizetype i = 1; i < again.mBlock.size(); ++i)
        types.append(again.mBlock[i]->mType);
    QList<int> framed {MEditClass::kTypeStart, MEditClass::kTypeEnd, MEditClass::kTypePose};
    if (end)
        framed.append(MEditClass::kTypeEOF);
    QCOMPARE(types, framed);
    // Jumps written by the frame resolve on rereading: START to POSE (3) and POSE to END (2).
    QCOMPARE(again.mBlock[1]->mJumpID, QList<qint32> {3});
    QCOMPARE(again.mBlock[3]->mJumpID, QList<qint32> {2});
}

void tst_Do4Document::fileWithoutBlocksSaysWhatItHolds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("holds"); // what the note on opening says of the file
    const QByteArray header("<medit>\r\n\t<format data=\"1\"/>\r\n</medit>\r\n");
    const QByteArray endRecord("\r\n\r\n<wait size=\"1\" adr=\"0x0b43\"/>\r\n\r\n\r\n");
    const QString stray = QStringLiteral("bytes that are part of no program");
    QTest::newRow("empty file") << QByteArray() << "is empty";
    QTest::newRow("two empty lines")
        << QByteArray("\r\n\r\n") << "holds only the two empty lines that end a program";
    QTest::newRow("header record said to be no record") << header << "holds only a header record";
    QTest::newRow("header record in LF lines said to be no record")
        << QByteArray(header).replace("\r\n", "\n") << "holds only a header record";
    QTest::newRow("header record and two empty lines said to be no record")
        << header + "\r\n\r\n"
        << "holds only a header record";
    QTest::newRow("header and end record said to be no record")
        << header + endRecord << "holds only a header record and an end record";
    // A byte-order mark before a header makes the file a header record plus stray bytes.
    QTest::newRow("header record and more said to be no record")
        << "\xEF\xBB\xBF" + header << "holds only a header record and " + stray;
    QTest::newRow("end record alone") << endRecord << "holds only an end record";
    QTest::newRow("bare <medit> record said to be no record")
        << QByteArray("<medit>\r\n</medit>\r\n") << "holds only " + stray;
    QTest::newRow("plain text") << QByteArray("Shopping list\r\n- milk\r\n")
                                << "holds only " + stray;
}

// The first note on a file without blocks says what the file holds: a header
// record is a record, though no block.
void tst_Do4Document::fileWithoutBlocksSaysWhatItHolds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, holds);
    Do4Document doc;
    // ShowData takes the bytes passed in; the name need not exist on disk.
    doc.ShowData(QStringLiteral("data.DO4"), bytes);
    QVERIFY(doc.HoldsNoBlock());
    // The whole note is compared, so the wording for each kind of content is fixed.
    QCOMPARE(doc.mLoadNotes.value(0),
        "No DO4 block was found: the file " + holds + ", so it shows as a program without blocks.");
}

void tst_Do4Document::programWithBlocksKeepsWhatItHolds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("a program") << TemplateBytes();
    // A block after stray white space still makes a program, and its bytes are neither left out
    // nor reframed.
    QTest::newRow("one block after white space")
        << QByteArray(" \r\n\r\n<medit>\r\n\t<block name=\"P\" type=\"0\"/>\r\n</medit>\r\n");
}

void tst_Do4Document::programWithBlocksKeepsWhatItHolds()
{
    QFETCH(QByteArray, bytes);
    Do4Document doc;
    // The path is only a name here; nothing is read from or written to it.
    doc.ShowData(QStringLiteral("/card/prog.DO4"), bytes);
    const QByteArray before = doc.mDataNowSJIS;
    const QStringList notes = doc.mLoadNotes;
    QVERIFY(!doc.HoldsNoBlock());
    // On a file with blocks TakeNewProgramFrame returns false and changes neither bytes nor notes,
    // as checked below.
    QVERIFY(!doc.TakeNewProgramFrame());
    QCOMPARE(doc.mDataNowSJIS, before);
    QCOMPARE(doc.mLoadNotes, notes);
    QVERIFY(!doc.SaveLeavesOutFileBytes());
    QVERIFY(!doc.IsDirty());
}

void tst_Do4Document::staleAddressesAreNeverWritten()
{
    // Written by another tool: a type with leading zeros and an extra
    // attribute, so both records come back shorter than they were read.
    QByteArray text = TemplateBytes();
    // "003" for "3" adds 2 bytes and ` note="x"` with the space before "/>" adds 10, so grown is
    // 12.
    text.replace("type=\"3\" xpos=\"50\" ypos=\"10\" bluearrow=\"6\" redarrow=\"0\"/>",
        "type=\"003\" xpos=\"50\" ypos=\"10\" bluearrow=\"6\" redarrow=\"0\" note=\"x\" />");
    const qsizetype grown = text.size() - 1451;
    QVERIFY(grown > 0);
    // Both jump addresses move by the same 12 bytes (0x121 to 0x12d, 0xa8 to 0xb4), so the file as
    // read is consistent.
    text.replace(
        "0x00000121", QByteArray::number(289 + grown, 16).rightJustified(8, '0').prepend("0x"));
    text.replace(
        "0x000000a8", QByteArray::number(168 + grown, 16).rightJustified(8, '0').prepend("0x"));
    Do4Document doc;
    doc.ShowData(QString(), text);
    // The loader wrote the START record in its own, shorter form and noted it.
    QVERIFY(!doc.mLoadNotes.isEmpty());
    QCOMPARE(doc.mBlock[1]->mJumpID, QList<qint32> {3});
    // That rewrite moves the later records 12 bytes earlier; every jump written must point at a
    // record start found anew, not at the address read.
    const QList<qsizetype> starts = RecordStarts(doc.mDataNowSJIS);
    const QList<qsizetype> jumps = JumpAddresses(doc.mDataNowSJIS);
    QCOMPARE(jumps.size(), 2);
    for (const qsizetype j : jumps)
        QVERIFY2(starts.contains(j), qPrintable(QString::number(j)));
    QCOMPARE(jumps[0], starts[2]); // START -> POSE 0
    QCOMPARE(jumps[1], starts[1]); // POSE 0 -> END
}

void tst_Do4Document::unknownBlocksKeepTheirText()
{
    const QByteArray original = ReadFile(Fixture("unknown_type.DO4"));
    Do4Document doc;
    doc.ShowData(QString(), original);
    // Element 2 is the block of unknown type, per the fixture order START, Unknown 42, END.
    const QString kept = doc.mBlock[2]->mBlockUTFx;
    QVERIFY(kept.contains("<mem_w size=\"1\" adr=\"0x0c00\">0x01</mem_w>"));
    // Growing the START block moves the unknown block and its target; its
    // own jump follows, the rest of its text stays.
    doc.mBlock[1]->mNameUTF = "abc";
    // START's name grows from empty by 3 bytes, moving the unknown block and END.
    doc.ApplyBlockPos();
    const QList<qsizetype> starts = RecordStarts(doc.mDataNowSJIS);
    // The two jumps, in file order, point at the new starts of the unknown block and of END;
    // starts has no header entry, so starts[1] is the unknown block.
    QCOMPARE(JumpAddresses(doc.mDataNowSJIS), (QList<qsizetype> {starts[1], starts[2]}));
    QVERIFY(doc.mDataNowSJIS.contains("<mem_w size=\"1\" adr=\"0x0c00\">0x01</mem_w>"));
    // The kept text keeps its length, as the new address has the same eight-digit width as the
    // old.
    QCOMPARE(doc.mBlock[2]->mBlockUTFx.size(), kept.size());

    // Nor is a record that names the end record's type in its block line.
    QByteArray named = TemplateBytes();
    // The START block now names type 999 in the middle of the file.
    named.replace("type=\"3\"", "type=\"999\"");
    Do4Document middle;
    middle.ShowData(QString(), named);
    QCOMPARE(middle.mBlock[1]->mType, 999);
    // The type alone does not make a block the end record.
    QVERIFY(!middle.mBlock[1]->IsEndRecord());
    QCOMPARE(middle.mDataNowSJIS, named);

    // An unknown type as the last record is not taken for the end record.
    QByteArray last = original;
    // The END block, last in the fixture, gets type 77.
    last.replace("type=\"4\"", "type=\"77\"");
    Do4Document tail;
    tail.ShowData(QString(), last);
    QCOMPARE(tail.mBlock.last()->mType, 77);
    QCOMPARE(tail.mDataNowSJIS, last);
}

void tst_Do4Document::layoutFollowsNameLengths()
{
    Do4Document doc;
    doc.ShowData(QString(), TemplateBytes());
    doc.mBlock[1]->mNameUTF = "abc";
    doc.ApplyBlockPos();
    // 168 + 3 = 171 and 289 + 3 = 292; the jumps become 0x124 (292) and 0xab (171).
    QCOMPARE(doc.mBlock[2]->mPos, 171);
    QCOMPARE(doc.mBlock[3]->mPos, 292);
    QVERIFY(doc.mDataNowSJIS.contains("<jump adr=\"0x00000124\"/>"));
    QVERIFY(doc.mDataNowSJIS.contains("<jump adr=\"0x000000ab\"/>"));
    doc.mBlock[1]->mNameUTF
        = QString::fromUtf8("\u8868"); // two bytes on the card, one of them 0x5C
    doc.ApplyBlockPos();
    // The one character counts as two bytes: 289 + 2 = 291.
    QCOMPARE(doc.mBlock[3]->mPos, 291);
    const QByteArray once = doc.mDataNowSJIS;
    // A second layout of the same fields must change no byte.
    doc.ApplyBlockPos();
    QCOMPARE(doc.mDataNowSJIS, once);
    // START stays at 44, END is at 170, POSE at 291.
    QCOMPARE(RecordStarts(once), (QList<qsizetype> {44, 170, 291}));
}

void tst_Do4Document::unresolvedJumpsKeepTheirAddress()
{
    QByteArray text = TemplateBytes();
    text.replace("0x00000121", "0x00000100"); // no record starts there
    Do4Document doc;
    doc.ShowData(QString(), text);
    // -1 marks a jump whose address names no record start.
    QCOMPARE(doc.mBlock[1]->mJumpID, QList<qint32> {-1});
    QVERIFY(!doc.mLoadNotes.isEmpty());
    // Block 1, START, is reported as holding a jump without a target.
    QCOMPARE(doc.DanglingJumpBlocks(), QList<qint32> {1});
    doc.mBlock[3]->mNameUTF = "POSE 12";
    doc.ApplyBlockPos();
    doc.ApplyBlockPos();
    // The unresolved address is written back as read through two layouts, not reset or replaced.
    QCOMPARE(doc.mBlock[1]->mJump, QList<qint32> {0x100});
    // A deleted target is reported too.
    doc.mBlock.removeAt(2);
    doc.ApplyBlockPos();
    QCOMPARE(doc.DanglingJumpBlocks(), (QList<qint32> {1, 3}));
}

void tst_Do4Document::endRecordStaysLast()
{
    QByteArray text = TemplateBytes() + "<wait size=\"1\" adr=\"0x0b43\"/>\r\n\r\n\r\n";
    Do4Document doc;
    doc.ShowData(QString(), text);
    auto added = std::make_shared<MEditClass>("Late", MEditClass::kTypeWait, 5, 2);
    doc.mBlock.append(added);
    // ApplyBlockPos puts the end record (999) back last, with the appended block just before it.
    doc.ApplyBlockPos();
    QCOMPARE(doc.mBlock.last()->mType, 999);
    QCOMPARE(doc.mBlock[doc.mBlock.size() - 2], added);
    // The end record keeps the two empty lines before it, so a reader still finds it as a record
    // of its own.
    QVERIFY(doc.mDataNowSJIS.endsWith("\r\n\r\n<wait size=\"1\" adr=\"0x0b43\"/>\r\n\r\n\r\n"));
    Do4Document reread;
    reread.ShowData(QString(), doc.mDataNowSJIS);
    // Header, START, END, POSE, the added block and the end record.
    QCOMPARE(reread.mBlock.size(), 6);
    QCOMPARE(reread.mBlock.last()->mType, 999);
    QCOMPARE(reread.mBlock[5 - 1]->mType, int(MEditClass::kTypeWait));
}

// A change to the blocks of every_type.DO4 (START 1, POSE 2, Compare 3 and 4,
// Calc 5 to 8, Call 9, Play 10, Read 11, Write 12, REM 13, WAIT 14, END 15,
// end record 16; element i of the block array is block i).
using BlockEdit = std::function<void(QList<Do4Document::Block> &)>;
// Q_DECLARE_METATYPE lets QTest::addColumn and QFETCH carry a std::function column.
Q_DECLARE_METATYPE(BlockEdit)

void tst_Do4Document::editsLaidOutAsAWholeLayoutWould_data()
{
    // Each row's name says what a layout of only the changed records must not do; the test checks
    // the opposite.
    QTest::addColumn<BlockEdit>("edit");
    using Blocks = QList<Do4Document::Block>;
    QTest::newRow("a changed speed not written") << BlockEdit([](Blocks &b) { b[2]->mSpeed = 7; });
    QTest::newRow("a servo angle not written")
        << BlockEdit([](Blocks &b) { b[2]->mServo[9] = -77; });
    QTest::newRow("a longer name not moving the later records")
        << BlockEdit([](Blocks &b) { b[2]->mNameUTF += QStringLiteral("abc"); });
    QTest::newRow("a two-byte character counted as one")
        << BlockEdit([](Blocks &b) { b[9]->mNameUTF = QString::fromUtf8("\u8868\u8868"); });
    QTest::newRow("a shorter comment not moving the later records")
        << BlockEdit([](Blocks &b) { b[13]->mComment = QStringLiteral("x"); });
    // END becomes a wait block jumping to block 2 with the address -1, so the layout must work out
    // the address itself.
    QTest::newRow("a jump added without its address") << BlockEdit([](Blocks &b) {
        b[15]->mType = MEditClass::kTypeWait;
        b[15]->mJumpID = {2};
        b[15]->mJump = {-1};
    });
    QTest::newRow("a False jump removed but still written") << BlockEdit([](Blocks &b) {
        b[4]->mJumpID.removeAt(1);
        b[4]->mJump.removeAt(1);
    });
    // Block 11 now jumps to block 3; its written address must follow the target.
    QTest::newRow("a jump sent elsewhere keeping its old address")
        << BlockEdit([](Blocks &b) { b[11]->mJumpID = {3}; });
    // Moving block 3 to element 12 reorders records, so every address after the old and new places
    // changes.
    QTest::newRow("moved blocks keeping their jumps' old addresses")
        << BlockEdit([](Blocks &b) { b.move(3, 12); });
    QTest::newRow("a removed block leaving the later ones in place")
        << BlockEdit([](Blocks &b) { b.removeAt(6); });
    // The copy gets a new mID and an address of 0; its jump to block 3 must be written with block
    // 3's address.
    QTest::newRow("a copy written with the original's addresses") << BlockEdit([](Blocks &b) {
        auto copy = b[9]->Duplicate();
        copy->mID = 17;
        copy->mJumpID = {3};
        copy->mJump = {0};
        b.insert(15, copy);
    });
    // No block 99 exists; the check below accepts 0 as well as a record start for such a jump.
    QTest::newRow("a copy's jump to no block written with the original's address")
        << BlockEdit([](Blocks &b) {
               auto copy = b[5]->Duplicate();
               copy->mID = 17;
               copy->mJumpID = {99};
               copy->mJump = {0};
               b.insert(15, copy);
           });
    // A block made from its constructor has no texts, so its record must be made from its fields
    // alone.
    QTest::newRow("a new block without texts") << BlockEdit([](Blocks &b) {
        b.insert(15, std::make_shared<MEditClass>("New", MEditClass::kTypeCalc, 17, 15));
    });
    // The end record moved to element 8 must still be laid out as a whole layout would.
    QTest::newRow("the end record left above other blocks")
        << BlockEdit([](Blocks &b) { b.move(16, 8); });
}

// Only the records whose fields changed are made anew; every other record
// and every address must still come out as a layout that made them all would
// write them, which is what a save writes.
void tst_Do4Document::editsLaidOutAsAWholeLayoutWould()
{
    QFETCH(BlockEdit, edit);
    Do4Document doc;
    doc.ShowData(QString(), ReadFile(Fixture("every_type.DO4")));
    // A first layout before the edit, so the edit lands on a laid-out document and only the
    // changed records are made anew.
    doc.ApplyBlockPos();
    edit(doc.mBlock);
    doc.ApplyBlockPos();
    const QByteArray laidOut = doc.mDataNowSJIS;
    const QString laidOutText = doc.mDataNowUTF;
    // The text form must be exactly the decoded byte form.
    QCOMPARE(laidOutText, CardText::Decode(laidOut));
    const QList<qsizetype> starts = RecordStarts(laidOut);
    for (const qsizetype j : JumpAddresses(laidOut))
        QVERIFY2(j == 0 || starts.contains(j), qPrintable(QString::number(j, 16)));
    // Laying out again must change nothing, so the bytes checked are a fixed point.
    doc.ApplyBlockPos();
    QCOMPARE(doc.mDataNowSJIS, laidOut);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("saved.DO4"));
    // The save writes exactly the laid-out bytes.
    QVERIFY(doc.SaveData(file).ok());
    QCOMPARE(ReadFile(file), laidOut);
    QCOMPARE(doc.mDataNowUTF, laidOutText);
    // Every record saved is the one its block makes from its fields now.
    const QByteArray saved = ReadFile(file);
    for (qsizetype i = 1; i < doc.mBlock.size(); ++i) {
        const MEditClass &b = *doc.mBlock[i];
        // Each block's record made from its fields now, with CR LF line ends, encoded and followed
        // by the two empty lines, must sit at mPos in the saved file.
        const QByteArray made
            = CardText::Encode(Do4Text::CrLfLineEnds(b.MakeBlockData())).bytes + "\r\n\r\n";
        QVERIFY2(saved.mid(b.mPos, made.size()) == made, qPrintable(QString::number(b.mID)));
    }
}

void tst_Do4Document::refusesFieldsThatBreakRecords_data()
{
    QTest::addColumn<int>("block");
    QTest::addColumn<QString>("name");
    // CR LF and "<medit>" in a name would start a new record for the reader, a quote would end the
    // name attribute, and the last row holds a character the card encoding cannot hold.
    QTest::newRow("line break in a name") << 3 << "POSE\r\n\r\n<medit>";
    QTest::newRow("quote in a name") << 1 << "a\" type=\"9";
    QTest::newRow("character outside the card encoding") << 2 << QString::fromUtf8("\U0001F916");
}

void tst_Do4Document::refusesFieldsThatBreakRecords()
{
    QFETCH(int, block);
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath("prog.DO4");
    QVERIFY(WriteFile(path, TemplateBytes()));
    Do4Document doc;
    doc.ShowData(path, TemplateBytes());
    doc.mBlock[block]->mNameUTF = name;
    doc.ApplyBlockPos();
    const Do4SaveResult r = doc.SaveData(path);
    // The refusal comes before any write: the message names the file, the file is unchanged and no
    // backup is made.
    QCOMPARE(r.status, Do4SaveResult::Failed);
    QVERIFY(r.message.contains("prog.DO4"));
    QCOMPARE(ReadFile(path), TemplateBytes());
    QVERIFY(!QFile::exists(dir.filePath("progx.DO4")));
    // A refused save leaves the document dirty, so the edit is not lost.
    QVERIFY(doc.IsDirty());
}

void tst_Do4Document::dirtyComparesExactly()
{
    Do4Document doc;
    // Loaded under a file name, the template is not dirty.
    doc.ShowData("prog.DO4", TemplateBytes());
    QVERIFY(!doc.IsDirty());
    // A change of case alone makes the document dirty.
    doc.mBlock[3]->mNameUTF = "pose 0";
    doc.ApplyBlockPos();
    QVERIFY(doc.IsDirty());
    // Restoring the exact name clears dirtiness, so IsDirty follows the content, not whether an
    // edit happened.
    doc.mBlock[3]->mNameUTF = "POSE 0";
    doc.ApplyBlockPos();
    QVERIFY(!doc.IsDirty());
}

void tst_Do4Document::backupKeepsPreviousContent()
{
    QTemporaryDir dir;
    // A lower-case extension, yet the backup below is named progx.DO4.
    const QString path = dir.filePath("prog.do4");
    QVERIFY(WriteFile(path, TemplateBytes()));
    Do4Document doc;
    doc.ShowData(path, ReadFile(path));
    doc.mBlock[3]->mNameUTF = "first";
    doc.ApplyBlockPos();
    QVERIFY(doc.SaveData(path).ok());
    const QByteArray first = ReadFile(path);
    QVERIFY(!doc.IsDirty());
    doc.mBlock[3]->mNameUTF = "second";
    doc.ApplyBlockPos();
    QVERIFY(doc.SaveData(path).ok());
    // The second save's backup holds the first save's result, not the template.
    QCOMPARE(ReadFile(dir.filePath("progx.DO4")), first);
    QVERIFY(ReadFile(path).contains("name=\"second\""));
    // No file with '~' is left in the folder.
    QVERIFY(!QDir(dir.path()).entryList(QDir::Files).join(',').contains('~'));
}

void tst_Do4Document::backupNames_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("backup");
    // The backup name is the stem plus "x" and ".DO4" in upper case; only a final extension of
    // .DO4, in any case, qualifies, otherwise the result is empty.
    QTest::newRow("upper case") << "/c/prog.DO4"
                                << "/c/progx.DO4";
    QTest::newRow("lower case") << "/c/prog.do4"
                                << "/c/progx.DO4";
    QTest::newRow("only the final extension") << "/c/a.DO4.DO4"
                                              << "/c/a.DO4x.DO4";
    QTest::newRow("extension inside the name") << "/c/x.DO4.txt"
                                               << "";
    QTest::newRow("no extension") << "/c/prog"
                                  << "";
}

void tst_Do4Document::backupNames()
{
    QFETCH(QString, file);
    QFETCH(QString, backup);
    QCOMPARE(Do4Document::BackupPath(file), backup);
}

void tst_Do4Document::readOnlyFileIsReported()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("prog.DO4");
    QVERIFY(WriteFile(path, TemplateBytes()));
    Do4Document doc;
    ReadAndChange(doc, path);
    {
        // UnwritableFile makes the program read-only for this scope.
        UnwritableFile guard(path);
        QVERIFY2(guard.holds(), "could not make a read-only file");
        const Do4SaveResult r = doc.SaveData(path);
        QCOMPARE(r.status, Do4SaveResult::NotWritable);
        // The whole message is compared, file name included.
        QCOMPARE(r.message,
            QString("prog.DO4 is not Writeable: its permissions do not let you write it. Save As "
                    "under another name works."));
    }
    QCOMPARE(ReadFile(path), TemplateBytes());
    // No backup is made when the save is refused.
    QVERIFY(!QFileInfo::exists(dir.filePath("progx.DO4")));
    QVERIFY(doc.IsDirty());
}

void tst_Do4Document::refusedSaveChangesNothing_data()
{
    QTest::addColumn<bool>("sticky"); // a shared folder that lets only a file's owner replace it
    // Whether a backup from an earlier save is there before the refused save.
    QTest::addColumn<bool>("olderBackup");
    QTest::newRow("refused save replaced the older backup") << false << true;
    QTest::newRow("refused save made a backup of its own") << false << false;
    QTest::newRow("refused save in a sticky folder locked the author out") << true << false;
    QTest::newRow("refused save in a sticky folder failed on the author's backup") << true << true;
}

// A user who may read the author's program but not write it saves it: the
// save is refused with the same message, and neither the program nor its
// backup changes, so the author's own saves go on as before.
void tst_Do4Document::refusedSaveChangesNothing()
{
    QFETCH(bool, sticky);
    QFETCH(bool, olderBackup);
    if (geteuid() != 0)
        QSKIP("only the super-user may act as another user");
    constexpr uid_t kAuthor = 1000;
    constexpr gid_t kAuthorGroup = 1000;
    QTemporaryDir drop;
    QVERIFY(drop.isValid());
    const QByteArray folder = QFile::encodeName(drop.path());
    // 01777 sets the sticky bit on the shared folder.
    QVERIFY(chmod(folder.constData(), sticky ? 01777 : 0777) == 0);
    const QString path = drop.filePath("d.DO4");
    const QString backup = drop.filePath("dx.DO4");
    QVERIFY(WriteFile(path, TemplateBytes()));
    if (olderBackup)
        QVERIFY(WriteFile(backup, "the version before"));
    // Both files go to the author with mode 0664: the group may write, others may only read.
    for (const QString &file : {path, backup}) {
        const QByteArray native = QFile::encodeName(file);
        if (QFileInfo::exists(file))
            QVERIFY(chown(native.constData(), kAuthor, kAuthorGroup) == 0
                && chmod(native.constData(), 0664) == 0);
    }
    // Records inode, owner, group and permission bits, so a file replaced by a new one, even with
    // the same bytes, compares different.
    const auto status = [](const QString &file) {
        struct stat st = {};
        if (stat(QFile::encodeName(file).constData(), &st) != 0)
            return QString("<none>");
        return QStringLiteral("inode %1 owner %2:%3 mode %4")
            .arg(st.st_ino)
            .arg(st.st_uid)
            .arg(st.st_gid)
            .arg(st.st_mode & 07777, 0, 8);
    };
    const QString programBefore = status(path);
    const QString backupBefore = status(backup);
    const QByteArray backupBytes = ReadFile(backup);
    // Hidden entries are listed too, so a temporary file left behind is caught.
    const QStringList entries = QDir(drop.path()).entryList(QDir::AllEntries | QDir::Hidden);

    Do4Document doc;
    ReadAndChange(doc, path);
    Do4SaveResult refused;
    {
        ActAs other; // not in the author's group
        QVERIFY(other.holds());
        // The other identity holds only inside this scope.
        refused = doc.SaveData(path);
    }
    QCOMPARE(refused.status, Do4SaveResult::NotWritable);
    QCOMPARE(refused.message,
        QString("d.DO4 is not Writeable: its permissions do not let you write it. Save As under "
                "another name works."));
    QVERIFY(doc.IsDirty());
    QCOMPARE(ReadFile(path), TemplateBytes());
    QCOMPARE(status(path), programBefore);
    QCOMPARE(ReadFile(backup), backupBytes);
    QCOMPARE(status(backup), backupBefore);
    // No entry in the folder was added or removed.
    QCOMPARE(QDir(drop.path()).entryList(QDir::AllEntries | QDir::Hidden), entries);

    // The author's save still works, and keeps the program as it was.
    Do4Document own;
    ReadAndChange(own, path);
    Do4SaveResult saved;
    {
        ActAs author(kAuthor, kAuthorGroup);
        QVERIFY(author.holds());
        saved = own.SaveData(path);
    }
    QVERIFY2(saved.ok(), qPrintable(saved.message));
    // The author's save backs up the program as it was, the template.
    QCOMPARE(ReadFile(backup), TemplateBytes());
    QVERIFY(ReadFile(path).contains("name=\"changed\""));
}

void tst_Do4Document::backupNameIsNeverFollowed_data()
{
    // The program is card/prog.DO4; beside it card/other.DO4, and beside the
    // card elsewhere/notes.txt: no save of the program may change either.
    QTest::addColumn<QString>("link"); // what the backup name links to
    // The link's target is resolved relative to card/, the folder holding the link.
    QTest::newRow("backup overwrote another program of the folder") << "other.DO4";
    QTest::newRow("backup overwrote a file of another folder") << "../elsewhere/notes.txt";
    QTest::newRow("backup made a file where a dangling link pointed") << "../elsewhere/gone.txt";
    QTest::newRow("link to a folder refused the save") << "../elsewhere";
    QTest::newRow("backup through a link to the program lost the old text") << "prog.DO4";
}

void tst_Do4Document::backupNameIsNeverFollowed()
{
    QFETCH(QString, link);
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath("card") && QDir(root.path()).mkpath("elsewhere"));
    const QString path = root.filePath("card/prog.DO4");
    const QString backup = root.filePath("card/progx.DO4");
    QVERIFY(WriteFile(path, TemplateBytes()));
    QVERIFY(WriteFile(root.filePath("card/other.DO4"), "other program"));
    QVERIFY(WriteFile(root.filePath("elsewhere/notes.txt"), "notes"));
    // progx.DO4 is a symbolic link before any save.
    QVERIFY(QFile::link(link, backup));
    Do4Document doc;
    ReadAndChange(doc, path);
    const Do4SaveResult r = doc.SaveData(path);
    QVERIFY2(r.ok(), qPrintable(r.message));
    // The link itself is replaced by a regular file holding the program as it was.
    QVERIFY(!QFileInfo(backup).isSymLink());
    QCOMPARE(ReadFile(backup), TemplateBytes());
    QVERIFY(ReadFile(path).contains("<block name=\"changed\""));
    QCOMPARE(ReadFile(root.filePath("card/other.DO4")), QByteArray("other program"));
    QCOMPARE(ReadFile(root.filePath("elsewhere/notes.txt")), QByteArray("notes"));
    // elsewhere still holds only notes.txt: nothing was made at the dangling link's target or
    // through the folder link.
    QCOMPARE(FullCard::Entries(root.filePath("elsewhere")), QStringList {"notes.txt"});
    QCOMPARE(FullCard::Entries(root.filePath("card")),
        (QStringList {"other.DO4", "prog.DO4", "progx.DO4"}));
}

void tst_Do4Document::backupKeepsTheProgramsProtection_data()
{
    QTest::addColumn<uint>("mode"); // the program's
    QTest::addColumn<bool>("older"); // an older backup, readable by all, is there
    QTest::addColumn<bool>("otherOwner"); // the program is another user's
    // Each row's name says an outcome the checks rule out.
    QTest::newRow("backup of a program of its owner alone readable by all")
        << 0600u << false << false;
    QTest::newRow("older backup readable by all kept its mode") << 0600u << true << false;
    QTest::newRow("backup of another user's program became the saver's") << 0640u << false << true;
}

void tst_Do4Document::backupKeepsTheProgramsProtection()
{
    QFETCH(uint, mode);
    QFETCH(bool, older);
    QFETCH(bool, otherOwner);
    if (otherOwner && geteuid() != 0)
        QSKIP("only the super-user may give a file to another user");
    constexpr uid_t kOwner = 1000;
    constexpr gid_t kGroup = 1000;
    QTemporaryDir dir;
    const QString path = dir.filePath("prog.DO4");
    const QString backup = dir.filePath("progx.DO4");
    QVERIFY(WriteFile(path, TemplateBytes()));
    const QByteArray native = QFile::encodeName(path);
    // The program gets the row's mode before it is loaded.
    QCOMPARE(chmod(native.constData(), mode), 0);
    if (otherOwner)
        QCOMPARE(chown(native.constData(), kOwner, kGroup), 0);
    if (older) {
        QVERIFY(WriteFile(backup, "older"));
        QCOMPARE(chmod(QFile::encodeName(backup).constData(), 0644), 0);
    }
    // The program's owner and group are taken before the save, to compare with the backup's.
    struct stat program = {};
    QCOMPARE(stat(native.constData(), &program), 0);
    Do4Document doc;
    ReadAndChange(doc, path);
    const Do4SaveResult r = doc.SaveData(path);
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(ReadFile(backup), TemplateBytes());
    struct stat copy = {};
    QCOMPARE(stat(QFile::encodeName(backup).constData(), &copy), 0);
    // The backup gets the program's mode, even where an older backup was readable by all.
    QCOMPARE(uint(copy.st_mode & 07777), mode);
    // It also gets the program's owner and group, including when another user owns the program.
    QCOMPARE(copy.st_uid, program.st_uid);
    QCOMPARE(copy.st_gid, program.st_gid);
}

void tst_Do4Document::readOnlyOlderBackupIsReplaced()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("prog.DO4");
    const QString backup = dir.filePath("progx.DO4");
    QVERIFY(WriteFile(path, TemplateBytes()));
    // Open to the unprivileged user a super-user acts as below.
    QCOMPARE(chmod(QFile::encodeName(path).constData(), 0666), 0);
    QVERIFY(WriteFile(backup, "older"));
    Do4Document doc;
    doc.ShowData(path, ReadFile(path));
    // Two saves, each with a read-only older backup beside the program.
    for (const char *name : {"first", "second"}) {
        doc.mBlock[3]->mNameUTF = QString::fromLatin1(name);
        doc.ApplyBlockPos();
        Do4SaveResult r;
        {
            // The backup is read-only only during the save.
            UnwritableFile guard(backup);
            QVERIFY2(guard.holds(), "the older backup could not be made read-only");
            r = doc.SaveData(path);
        }
        QVERIFY2(r.ok(), qPrintable(r.message));
        QVERIFY(ReadFile(path).contains(QStringLiteral("<block name=\"%1\"").arg(name).toLatin1()));
    }
    // After the second save the backup holds the first save's result, so the read-only backup was
    // replaced both times.
    QVERIFY(ReadFile(backup).contains("<block name=\"first\""));
}

void tst_Do4Document::saveKeepsAclAndAttributes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("prog.DO4");
    const QString backup = dir.filePath("progx.DO4");
    QVERIFY(WriteFile(path, TemplateBytes()));
    QVERIFY(WriteFile(backup, "older"));
    QCOMPARE(chmod(QFile::encodeName(path).constData(), 0640), 0);
    // Adds an ACL entry giving user 4321 read and write.
    const FileProtection::Run set = FileProtection::SetAcl(path, QStringLiteral("u:4321:rw-"));
    if (set.unsupported)
        QSKIP(qPrintable("the file system keeps no ACLs here: " + set.problem));
    QVERIFY2(set.problem.isEmpty(), qPrintable(set.problem));
    const QString problem = FileProtection::SetAttribute(path, "user.note", "keep me");
    if (!problem.isEmpty())
        QSKIP(qPrintable("the file system keeps no user attributes here: " + problem));
    Do4Document doc;
    ReadAndChange(doc, path);
    const Do4SaveResult r = doc.SaveData(path);
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(ReadFile(backup), TemplateBytes());
    for (const QString &file : {path, backup}) {
        // Both the program and its backup must carry the same ACL, mask included.
        QCOMPARE(FileProtection::Acl(file),
            QStringLiteral("user::rw-\nuser:4321:rw-\ngroup::r--\nmask::rw-\nother::---\n"));
        // The user attribute must be kept on both files as well.
        QCOMPARE(FileProtection::Attribute(file, "user.note"), QByteArray("keep me"));
    }
}

void tst_Do4Document::unreadableProgramSaysTheBackupFailed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // The reason text names the limit in bytes: 16 * 1024 * 1024 = 16777216.
    QTest::newRow("program grown past the largest said it could not be written")
        << "large" << QStringLiteral("it is larger than %1 bytes").arg(16 * 1024 * 1024);
    QTest::newRow("program turned into a FIFO said it could not be written")
        << "fifo"
        << "it is not a regular file";
}

void tst_Do4Document::unreadableProgramSaysTheBackupFailed()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath("prog.DO4");
    const QString backup = dir.filePath("progx.DO4");
    QVERIFY(WriteFile(path, TemplateBytes()));
    Do4Document doc;
    ReadAndChange(doc, path);
    // The program changes on disk after loading: past the size limit, or replaced by a FIFO, so
    // the backup cannot copy it.
    if (kind == "large") {
        QFile big(path); // sparse: no disk space is used
        QVERIFY(big.resize(16 * 1024 * 1024 + 1));
    } else {
        QVERIFY(QFile::remove(path));
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    // Folder entries before the save, to show nothing was created or removed.
    const QStringList before = FullCard::Entries(dir.path());
    const Do4SaveResult r = doc.SaveData(path);
    QCOMPARE(r.status, Do4SaveResult::Failed);
    // The message names the program, its backup and why the program could not be read.
    QCOMPARE(r.message,
        QStringLiteral("%1 was not saved, as its backup %2 could not be made. Cannot read %1: %3")
            .arg(path, backup, reason));
    QCOMPARE(FullCard::Entries(dir.path()), before);
    // The failed save leaves the document dirty.
    QVERIFY(doc.IsDirty());
}

void tst_Do4Document::fullCardKeepsFileAndBackup_data()
{
    QTest::addColumn<QByteArray>("backup"); // "<unreadable>": none yet
    QTest::addColumn<int>("room"); // bytes a file may take on the card
    // Both rooms are below the 1451-byte program, so neither the program nor a full copy of it
    // fits.
    QTest::newRow("save emptied the program and said it worked") << QByteArray("older") << 512;
    QTest::newRow("backup emptied before the save failed") << QByteArray("older") << 3;
    QTest::newRow("first backup left behind empty") << QByteArray("<unreadable>") << 512;
}

void tst_Do4Document::fullCardKeepsFileAndBackup()
{
    QFETCH(QByteArray, backup);
    QFETCH(int, room);
    QTemporaryDir dir;
    const QString path = dir.filePath("prog.DO4");
    const QString backupPath = dir.filePath("progx.DO4");
    QVERIFY(WriteFile(path, TemplateBytes()));
    if (backup != "<unreadable>")
        QVERIFY(WriteFile(backupPath, backup));
    const QStringList before = FullCard::Entries(dir.path());
    Do4Document doc;
    ReadAndChange(doc, path);
    Do4SaveResult r;
    {
        // FullCard lowers the file-size limit to `room` bytes for its scope.
        FullCard full {rlim_t(room)};
        QVERIFY2(full.holds(), "the file-size limit could not be lowered");
        r = doc.SaveData(path);
    }
    QCOMPARE(r.status, Do4SaveResult::Failed);
    // The message names the program and FullCard::Reason().
    QVERIFY2(
        r.message.contains(path) && r.message.contains(FullCard::Reason()), qPrintable(r.message));
    QCOMPARE(ReadFile(path), TemplateBytes());
    // For the last row "<unreadable>" means there is still no backup.
    QCOMPARE(ReadFile(backupPath), backup);
    QCOMPARE(FullCard::Entries(dir.path()), before);
    QVERIFY(doc.IsDirty());
}

void tst_Do4Document::missingFolderIsReported()
{
    QTemporaryDir dir;
    // The folder "gone" does not exist.
    const QString path = dir.filePath("gone/prog.DO4");
    Do4Document doc;
    doc.ShowData(QString(), TemplateBytes());
    const Do4SaveResult r = doc.SaveData(path);
    QCOMPARE(r.status, Do4SaveResult::Failed);
    QVERIFY2(r.message.contains("gone"), qPrintable(r.message));
    QVERIFY(doc.IsDirty());
    // A failed save does not take the new name.
    QVERIFY(doc.mFile.isEmpty());
    // The missing folder is not created.
    QVERIFY(!QFileInfo::exists(dir.filePath("gone")));
}

void tst_Do4Document::saveAsAsksForAFile()
{
    Do4Document doc;
    doc.ShowData(QString(), TemplateBytes());
    // With no file name the save asks for one and writes nothing.
    QCOMPARE(doc.SaveData(QString()).status, Do4SaveResult::NeedsFileChoice);
    QTemporaryDir dir;
    const QString path = dir.filePath("new.DO4");
    QVERIFY(doc.SaveData(path).ok());
    QCOMPARE(doc.mFile, path);
    QCOMPARE(ReadFile(path), TemplateBytes());
    // A save to a new file makes no backup.
    QVERIFY(!QFile::exists(dir.filePath("newx.DO4")));
    QVERIFY(!doc.IsDirty());
}

void tst_Do4Document::readsOnlyRegularFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error"); // a piece of the message; "" when read
    QTest::newRow("program") << "program"
                             << "";
    QTest::newRow("link to a program") << "link"
                                       << "";
    // The system's own error text is part of the message.
    QTest::newRow("missing") << "missing"
                             << "could not be opened: No such file or directory";
    QTest::newRow("folder") << "folder"
                            << "is not a regular file";
    QTest::newRow("FIFO, which would block") << "fifo"
                                             << "is not a regular file";
    // /dev/zero never ends, so it is refused by its kind before any read.
    QTest::newRow("link to a device") << "device"
                                      << "is not a regular file";
    QTest::newRow("larger than any program, naming the limit")
        << "large"
        << "is too large for a DO4 program: the limit is 16 MiB.";
}

void tst_Do4Document::readsOnlyRegularFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString program = dir.filePath("prog.DO4");
    QVERIFY(WriteFile(program, TemplateBytes()));
    const QString path = dir.filePath("target.DO4");
    // Each row puts a different kind of entry at target.DO4; the missing row makes nothing.
    if (kind == "program")
        QVERIFY(QFile::rename(program, path));
    else if (kind == "link")
        QVERIFY(QFile::link(program, path));
    else if (kind == "folder")
        QVERIFY(QDir().mkdir(path));
    else if (kind == "fifo")
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == "device")
        QVERIFY(QFile::link("/dev/zero", path));
    else if (kind == "large") {
        QFile big(path); // sparse: no disk space is used
        // The file is one byte past the limit the reader takes.
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(Do4Document::kMaxFileBytes + 1));
    }
    const Do4ReadResult read = Do4Document::ReadFile(path);
    if (error.isEmpty()) {
        QVERIFY2(read.ok(), qPrintable(read.error));
        QCOMPARE(read.bytes, TemplateBytes());
    } else {
        QVERIFY(read.bytes.isEmpty());
        // Only the missing row is expected to report `opened` as false.
        QCOMPARE(read.opened, kind != "missing");
        // Every error names the file asked for.
        QVERIFY2(read.error.contains(error) && read.error.contains("target.DO4"),
            qPrintable(read.error));
    }
}

// A save that would write more than the reader takes is refused before
// anything is written: the file it wrote could not be opened to mend it.
void tst_Do4Document::saveNeverWritesAFileTooLargeToOpen_data()
{
    QTest::addColumn<int>("letters"); // added to a name of a program 3 bytes below the limit
    QTest::addColumn<bool>("saved");
    // Three letters reach the limit exactly; four pass it by one.
    QTest::newRow("grown to the limit") << 3 << true;
    QTest::newRow("grown one byte past the limit wrote a file that cannot be opened") << 4 << false;
}

void tst_Do4Document::saveNeverWritesAFileTooLargeToOpen()
{
    QFETCH(int, letters);
    QFETCH(bool, saved);
    // The header is written back as read, so a long one makes a large
    // program of a few blocks.
    const QByteArray head("<medit>\r\n\t<format data=\"1\"/>\r\n\t<note text=\"");
    const QByteArray tail("\"/>\r\n</medit>\r\n");
    // The frame is measured with an empty note, then filled with 'n' up to 3 bytes below the
    // limit; the addresses keep their eight-digit width, so the fill changes no other length.
    const qsizetype fill = Do4Document::kMaxFileBytes - 3 - ProgramWithHeader(head + tail).size();
    const QByteArray original = ProgramWithHeader(head + QByteArray(fill, 'n') + tail);
    QCOMPARE(original.size(), Do4Document::kMaxFileBytes - 3);
    QTemporaryDir dir;
    const QString path = dir.filePath("big.DO4");
    const QString backup = dir.filePath("bigx.DO4");
    QVERIFY(WriteFile(path, original));
    QVERIFY(WriteFile(backup, "older"));
    const Do4ReadResult read = Do4Document::ReadFile(path);
    QVERIFY2(read.ok(), qPrintable(read.error));
    Do4Document doc;
    doc.ShowData(path, read.bytes);
    // No notes, so the loader took the large program as written.
    QVERIFY2(doc.mLoadNotes.isEmpty(), qPrintable(doc.mLoadNotes.join(' ')));
    // Block 3 is POSE; each 'a' is one byte, so the file grows by `letters`.
    doc.mBlock[3]->mNameUTF += QString(letters, u'a');
    doc.ApplyBlockPos();
    const Do4SaveResult result = doc.SaveData(path);
    QCOMPARE(result.ok(), saved);
    if (saved) {
        const Do4ReadResult again = Do4Document::ReadFile(path);
        QVERIFY2(again.ok(), qPrintable(again.error));
        // A file of exactly kMaxFileBytes reads back.
        QCOMPARE(again.bytes.size(), Do4Document::kMaxFileBytes);
        QCOMPARE(ReadFile(backup), original);
        return;
    }
    // The message names the file, the size it would have had (limit + 4 - 3, one past the limit)
    // and the limit.
    QVERIFY2(result.message.contains("big.DO4")
            && result.message.contains(QString::number(Do4Document::kMaxFileBytes + letters - 3))
            && result.message.contains(QString::number(Do4Document::kMaxFileBytes))
            && result.message.contains("could not be opened again"),
        qPrintable(result.message));
    QCOMPARE(ReadFile(path), original);
    QCOMPARE(ReadFile(backup), QByteArray("older"));
    // Only the program and its backup are in the folder: no temporary file remains.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
        QStringList({"big.DO4", "bigx.DO4"}));
    QVERIFY(doc.IsDirty());
}

// QTEST_GUILESS_MAIN builds main around a QCoreApplication, so no display is needed; the moc
// include below is required for a Q_OBJECT class declared in a .cpp file.
QTEST_GUILESS_MAIN(tst_Do4Document)
#include "tst_Do4Document.moc"
