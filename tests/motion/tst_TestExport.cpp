/*
 * Checks the motion test exporter against a temporary folder that stands in for the card. Each
 * test parses a motion script with MotionScript::Parse and builds a program with TestExport::Build
 * against the home pose kHome, or calls the block builders directly. Some tests compare the bytes
 * with stored fixtures, read them back through Do4Document, or write them with TestExport::Write.
 * Write is checked for which files it replaces, which names it refuses, how it reports progress,
 * and how an abandon, a full card or an unreadable sound leaves the card untouched. initTestCase
 * must run first: it resets the shared tables and makes the tone file mWave that most tests play.
 */
#include "FullCard.h"
#include "UnwritableFile.h"
#include "common/CardText.h"
#include "common/Common.h"
#include "do4/model/Do4Document.h"
#include "motion/MotionScript.h"
#include "motion/TestExport.h"
#include "voice/VoiceTestKit.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// The home pose handed to every Build and PoseBlock call: 24 entries. A pose word is written
// relative to these, so entry 1 (20) is what the position tests subtract from the field they vary.
constexpr std::array<int, 24> kHome = {0, 20, 100, -250, 150, -20, -20, -100, 250, -150, 20, 0, 40,
    0, 0, -30, 600, 400, 30, -600, -400, 0, 0, 0};
// A Move line with 24 servo fields and a time of 400 ms. Its "x" fields keep their home value; the
// round-trip test expects its second field (-80) to come back as -100 once home 20 is taken off.
const QString kPoseA = QStringLiteral("Move(x,-80,100,-250,150,-20,-20,-100,250,-150,20,0,40,0,0,-"
                                      "30,600,400,30,-600,-400,x,x,x,400)");
// A lower-case move line whose last servo field is 220 and whose time is 1000 ms (50 units of 20
// ms). Both values are checked after the round trip.
const QString kPoseB = QStringLiteral("move(10,20,30,40,50,60,70,80,90,100,110,120,130,0,0,140,150,"
                                      "160,170,180,-190,200,210,220,1000)");

// Reads a stored fixture from the folder named by RORU_MOTION_FIXTURES. A missing fixture yields a
// marker text rather than empty bytes, so the comparison fails visibly instead of matching an
// empty program.
QByteArray Fixture(const QString &name)
{
    QFile file(QStringLiteral(RORU_MOTION_FIXTURES "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing fixture>");
}

// Returns a file's bytes, or a marker when it cannot be opened. The marker keeps a missing file
// from comparing equal to an empty expected value.
QByteArray Contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Replaces a file's contents with the given bytes. Many tests use it to lay out the card folder
// before an export.
void Put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// The test program for the card: its bytes, its sounds, and how it is written.
class tst_TestExport : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    // Absolute path of the tone written into mDir/sounds by initTestCase; scripts play it by this
    // path.
    QString mWave;
    // A sound the player decodes: a PLAY line names only such a file.
    const QByteArray mWaveBytes = VoiceTestKit::ToneWav(10);

    // Parses the script and builds the program against kHome. A parse failure is returned as a
    // Program that carries only the parser's error, so callers check ok() and error the same way
    // for both stages.
    TestExport::Program Export(const QString &script)
    {
        const MotionScript::ParseResult parsed = MotionScript::Parse(script);
        if (!parsed.ok())
            return {{}, {}, parsed.error};
        return TestExport::Build(parsed.steps, kHome);
    }

private slots:
    // Runs once before the tests: the global reset and limit tables must be in place before any
    // block is built, and the sounds folder holds mWave and later sound files.
    void initTestCase()
    {
        Common::ResetGlobals();
        Common::InitLimitTables();
        QVERIFY(mDir.isValid());
        QDir().mkpath(mDir.filePath("sounds"));
        mWave = mDir.filePath("sounds/001a.wav");
        Put(mWave, mWaveBytes);
    }

    // The fixed head is checked for its total length and for the offsets of a few lines, since
    // later blocks and the home pose's jump point into it by byte offset.
    void head()
    {
        const QByteArray head = TestExport::Head().toLatin1();
        QCOMPARE(head.size(), TestExport::kHeadBytes);
        // Offsets of some head lines, as the program layout lists them.
        QCOMPARE(head.indexOf("<block name=\"POSE 0\""), 152);
        QCOMPARE(head.indexOf("<mem_w size=\"2\" adr=\"0x0b00\">0x0032"), 1196);
        QCOMPARE(head.indexOf("<jump adr=\"0x0000058f\"/>"), 1272);
        QCOMPARE(head.indexOf("<return/>"), 1408);
    }

    // Each row pairs a script with the exact bytes of a stored program; the third row's torque
    // lines must produce the same bytes as a script that plays only the sound.
    void bytes_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("fixture");
        QTest::newRow("one pose, 2584 bytes") << kPoseA << "one_pose.DO4";
        QTest::newRow("pose, sound, pose")
            << QStringLiteral("%1\nTorqueON(x,1)\nPLAY(%2,1000)\n\n%3").arg(kPoseA, mWave, kPoseB)
            << "pose_sound_pose.DO4";
        QTest::newRow("torque lines add nothing")
            << QStringLiteral("TorqueOFF()\nPLAY(%1,500)\nTorqueON()").arg(mWave)
            << "torque_only_sound.DO4";
    }

    // The whole program must equal the fixture byte for byte, so any change to spacing, line ends
    // or numbering in a block shows up here.
    void bytes()
    {
        QFETCH(QString, script);
        QFETCH(QString, fixture);
        const TestExport::Program program = Export(script);
        QVERIFY2(program.ok(), qPrintable(program.error));
        QCOMPARE(program.bytes, Fixture(fixture));
    }

    // The block number is written into the block's text. Going from 9 to 10 adds one digit, so the
    // block grows from 1135 to 1136 bytes.
    void oneDigitPoseBlockLength()
    {
        QCOMPARE(TestExport::PoseBlock(kPoseA, 9, kHome).size(), 1135);
        QCOMPARE(TestExport::PoseBlock(kPoseA, 10, kHome).size(), 1136);
        // 144 plus the 8 characters of "001a.wav": the sound block's length follows the name's
        // length.
        QCOMPARE(TestExport::SoundBlock("001a.wav").size(), 144 + 8);
    }

    // The servo in question has home 20, so each field becomes field minus 20 as a 16-bit word.
    void positionWords_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("word");
        // -80 - 20 = -100, which as an unsigned 16-bit word is 65536 - 100 = 65436, that is
        // 0xff9c.
        QTest::newRow("home 20, field -80") << "-80"
                                            << "0xff9c";
        QTest::newRow("home 20, field 20") << "20"
                                           << "0x0000";
        // "x" and an empty field both leave the servo at home, so the word is 0.
        QTest::newRow("x stays at home") << "x"
                                         << "0x0000";
        QTest::newRow("empty stays at home") << ""
                                             << "0x0000";
        // The fraction is dropped before the home is taken off: 25 - 20 = 5, so the word is
        // 0x0005.
        QTest::newRow("fraction dropped") << "25.9"
                                          << "0x0005";
    }

    // Builds a one-servo Move line with the field in the second position and looks for the run of
    // words around that servo.
    void positionWords()
    {
        QFETCH(QString, field);
        QFETCH(QString, word);
        const QString block
            = TestExport::PoseBlock(QStringLiteral("Move(0,%1,0,400)").arg(field), 1, kHome);
        // Servo 2's position word, then its power word, which is 100 whatever the field.
        QVERIFY2(
            block.contains("\t0x0000,0x0000," + word + ",0x0064,"), qPrintable(block.left(400)));
    }

    // The controller counts 20 ms units; a unit cut off would run the move faster than written.
    void timeWords_data()
    {
        // Times are in milliseconds and are divided by 20 rounding up. Thus 400 gives 20 (0x14),
        // while 401, 410 and 419 all give 21 (0x15).
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("word");
        QTest::newRow("400 ms is 20 units") << "400"
                                            << "0x0014";
        QTest::newRow("410 ms is not cut to 400") << "410"
                                                  << "0x0015";
        QTest::newRow("419 ms is not cut to 400") << "419"
                                                  << "0x0015";
        QTest::newRow("401 ms is not cut to 400") << "401"
                                                  << "0x0015";
        // 1000 / 20 = 50, that is 0x32, the same word the head writes at 0x0b00.
        QTest::newRow("1000 ms is 50 units") << "1000"
                                             << "0x0032";
        QTest::newRow("0 ms stays 0") << "0"
                                      << "0x0000";
    }

    // A pose with every servo at 0 and only the time varied; the time word is expected as a
    // two-byte write at address 0x0b00 near the end of the block.
    void timeWords()
    {
        QFETCH(QString, time);
        QFETCH(QString, word);
        const QString block
            = TestExport::PoseBlock(QStringLiteral("Move(0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"
                                                   "0,0,0,0,%1)")
                                        .arg(time),
                1, kHome);
        const QString line
            = QStringLiteral("<mem_w size=\"2\" adr=\"0x0b00\">%1</mem_w>\r\n").arg(word);
        QVERIFY2(block.contains(line), qPrintable(block.right(120)));
    }

    // A script of torque lines and a blank line builds nothing. The program must carry the error
    // and no bytes, so nothing can be written.
    void nothingToExport()
    {
        const TestExport::Program program = Export("TorqueON()\n\nTorqueOFF()");
        QVERIFY(!program.ok());
        QVERIFY(program.error.contains("no pose and no sound"));
        QVERIFY(program.bytes.isEmpty());
    }

    // Characters that cannot be named in the program text or held in the card encoding, and names
    // that a FAT card would not keep, are all refused by CheckSoundName.
    void refusedSoundNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("double quote") << "a\"b.wav";
        QTest::newRow("angle bracket") << "a<b>.wav";
        QTest::newRow("backslash") << "a\\b.wav";
        QTest::newRow("yen sign") << QString::fromUtf8("a\u00a5b.wav");
        QTest::newRow("line feed") << "a\nb.wav";
        QTest::newRow("not in the card encoding") << QString::fromUtf8("\U0001F600.wav");
        // The literal is split so that "b" is not read as part of the \x1f hex escape.
        QTest::newRow("control character") << "a\x1f"
                                              "b.wav";
        // A FAT card keeps none of these in a name: the copy would fail there.
        QTest::newRow("question mark failed at the copy") << "a?b.wav";
        QTest::newRow("asterisk failed at the copy") << "a*b.wav";
        QTest::newRow("colon failed at the copy") << "a:b.wav";
        QTest::newRow("vertical bar failed at the copy") << "a|b.wav";
        // Names made only of dots, or of dots and blanks, are refused too.
        QTest::newRow("dots only failed at the copy") << "...";
        QTest::newRow("dots and blanks only failed at the copy") << ". .";
    }

    // Refused before anything is written, with the line that plays it.
    void refusedSoundNames()
    {
        // Steps are built by hand rather than parsed, so the refusal seen comes from Build and not
        // from the script parser.
        QFETCH(QString, name);
        const QString problem = TestExport::CheckSoundName(name);
        QVERIFY(!problem.isEmpty());
        MotionScript::Step pose;
        pose.command = MotionScript::Command::Move;
        pose.data = kPoseA;
        pose.line = 1;
        MotionScript::Step step;
        step.command = MotionScript::Command::Play;
        step.soundFile = "/card/voice/" + name;
        step.line = 3;
        const TestExport::Program program = TestExport::Build({pose, step}, kHome);
        QVERIFY(!program.ok());
        QVERIFY(program.bytes.isEmpty());
        QVERIFY2(program.error.startsWith("Line 3: ") && program.error.contains(problem)
                && program.error.endsWith("nothing was exported."),
            qPrintable(program.error));
    }

    // Two PLAY lines, the first playing sounds/pc1/001a.wav: one copy may
    // stand for both only when both reach the same file.
    void soundsOfOneNameOnTheCard_data()
    {
        QTest::addColumn<QString>("second"); // the second line's path below mDir
        QTest::addColumn<QString>("made"); // "" the first file, "link", "same bytes", "other"
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("twoCopies");
        QTest::newRow("the same file twice is copied once") << "sounds/pc1/001a.wav"
                                                            << "" << false << false;
        QTest::newRow("the same file by another spelling is copied once")
            << "sounds/pc2/../pc1/./001a.wav"
            << "" << false << false;
        QTest::newRow("the same file through a link is copied once") << "sounds/ln/001a.wav"
                                                                     << "link" << false << false;
        // Different contents under one name would make one copy on the card replace the other, so
        // Build refuses.
        QTest::newRow("two different files took one name") << "sounds/pc2/001a.wav"
                                                           << "other" << true << false;
        // A name differing only in capitals counts as the same card name and is refused the same
        // way.
        QTest::newRow("names the card takes for one took one copy") << "sounds/pc2/001A.wav"
                                                                    << "other" << true << false;
        // Equal bytes do not make two files one: only the same file, by path or through a link, is
        // copied once.
        QTest::newRow("two files of the same bytes are still two files")
            << "sounds/pc3/001a.wav"
            << "same bytes" << true << false;
        QTest::newRow("different names are two copies") << "sounds/pc2/001b.wav"
                                                        << "other" << false << true;
        // The card drops dots and blanks at the end of a name.
        QTest::newRow("a name with a trailing dot took another copy") << "sounds/pc2/001a.wav."
                                                                      << "other" << true << false;
        QTest::newRow("a name with a trailing blank took another copy") << "sounds/pc2/001a.wav "
                                                                        << "other" << true << false;
        QTest::newRow("capitals, dots and blanks at the end took another copy")
            << "sounds/pc2/001A.WAV. ."
            << "other" << true << false;
        // The link reaches the first file, so the row expects acceptance with the first file as
        // the only copy, even though its spelling ends in a dot.
        QTest::newRow("the same file through a link with a trailing dot was copied twice")
            << "sounds/ln/001a.wav."
            << "link" << false << false;
    }

    void soundsOfOneNameOnTheCard()
    {
        QFETCH(QString, second);
        QFETCH(QString, made);
        QFETCH(bool, refused);
        QFETCH(bool, twoCopies);
        // A fresh root per row keeps the pc1, pc2, pc3 and ln folders from earlier rows out of the
        // way.
        QTemporaryDir root;
        for (const char *folder : {"sounds/pc1", "sounds/pc2", "sounds/pc3", "sounds/ln"})
            QVERIFY(QDir(root.path()).mkpath(folder));
        const QString first = root.filePath("sounds/pc1/001a.wav");
        Put(first, mWaveBytes);
        const QString path = root.filePath(second);
        // "link" points the second path at the first file; "same bytes" writes a second file with
        // equal contents; "other" writes a different tone; "" leaves the second path to reach the
        // first file as spelled.
        if (made == "link")
            QVERIFY(QFile::link(first, path));
        else if (made == "same bytes")
            Put(path, mWaveBytes);
        else if (made == "other")
            Put(path, VoiceTestKit::ToneWav(20));
        const TestExport::Program program
            = Export(QStringLiteral("PLAY(%1,1000)\nPLAY(%2,1000)").arg(first, path));
        // A refusal must leave no bytes and name both lines and both paths.
        if (refused) {
            QVERIFY(!program.ok());
            QVERIFY(program.bytes.isEmpty());
            QVERIFY2(program.error.startsWith("Lines 1 and 2 play different sound files")
                    && program.error.contains(first) && program.error.contains(path),
                qPrintable(program.error));
            return;
        }
        QVERIFY2(program.ok(), qPrintable(program.error));
        // program.sounds lists the source files to be copied, in play order; one entry means both
        // lines share one copy.
        const QStringList copied = twoCopies ? QStringList {first, path} : QStringList {first};
        QCOMPARE(program.sounds, copied);
        // Every line that plays the one copy names it as the first line does.
        QCOMPARE(program.bytes.count("<play filename=\"voice\\001a.wav\"/>"), twoCopies ? 1 : 2);
        QCOMPARE(program.bytes.count("<play filename=\"voice\\001b.wav\"/>"), twoCopies ? 1 : 0);
    }

    void japaneseNameInCardEncoding()
    {
        // A name outside ASCII that the card encoding can hold: the play line must carry the bytes
        // CardText::Encode gives for it, after the voice folder and a backslash.
        const QString name = QString::fromUtf8("\u58f0.wav");
        const QString path = mDir.filePath("sounds/" + name);
        Put(path, mWaveBytes);
        const TestExport::Program program = Export(QStringLiteral("PLAY(%1,1000)").arg(path));
        QVERIFY2(program.ok(), qPrintable(program.error));
        QVERIFY(program.bytes.contains("voice\\" + CardText::Encode(name).bytes + "\"/>"));
    }

    void roundTripThroughReader()
    {
        const QString script = QStringLiteral("%1\nPLAY(%2,1000)\n%3").arg(kPoseA, mWave, kPoseB);
        const TestExport::Program program = Export(script);
        QVERIFY(program.ok());
        // The program is read back through the document model. Block 0 is skipped by the loop
        // below, so the lists start at block 1.
        Do4Document doc;
        doc.ShowData(QString(), program.bytes);
        QStringList names;
        QList<int> types;
        for (qsizetype i = 1; i < doc.mBlock.size(); ++i) {
            names << doc.mBlock[i]->mNameUTF;
            types << doc.mBlock[i]->mType;
        }
        // The first three blocks come from the head: an unnamed block, the home pose "POSE 0" and
        // "   END   ". Then follow the two poses and the sound in script order, with the numbers 0
        // and 6 as the reader gives them for the poses and the sound block.
        QCOMPARE(types, (QList<int> {3, 0, 4, 0, 6, 0}));
        QCOMPARE(names,
            (QStringList {"", "POSE 0", "   END   ", "POSE 1", "<<     SOUND    >>", "POSE 2"}));
        // Index 2 is the home pose, 4 and 6 the script's two poses, and 5 the sound between them.
        const MEditClass &home = *doc.mBlock[2];
        const MEditClass &pose1 = *doc.mBlock[4];
        const MEditClass &pose2 = *doc.mBlock[6];
        // The home pose jumps to the first step block, and nothing dangles.
        QCOMPARE(home.mJumpID.value(0), pose1.mID);
        QVERIFY(doc.DanglingJumpBlocks().isEmpty());
        // The home pose's 50 matches the head's time word 0x0032.
        QCOMPARE(home.mSpeed, quint16(50));
        // kPoseA's -80 less home 20 gives -100. The power word for a set servo is 100, while entry
        // 22 reads back 0.
        QCOMPARE(pose1.mServo[2], qint16(-100));
        QCOMPARE(pose1.mPower[2], qint16(100));
        QCOMPARE(pose1.mPower[22], qint16(0));
        // kPoseA's 400 ms is 20 units, kPoseB's 1000 ms is 50.
        QCOMPARE(pose1.mSpeed, quint16(20));
        // 220 is kPoseB's last servo field; its home entry is 0, so it passes unchanged.
        QCOMPARE(pose2.mServo[24], qint16(220));
        QCOMPARE(pose2.mSpeed, quint16(50));
        // The byte written as a backslash reads back as a yen sign in the card encoding.
        QCOMPARE(doc.mBlock[5]->mExecFile, QString::fromUtf8("voice\u00a5001a.wav"));
    }

    // The export writes each record as the DO4 editor does: the program it
    // wrote opens there with nothing a save would rewrite, and a save keeps
    // every byte. The last step carries the jump back to the first.
    void opensAsTheEditorWritesIt_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QList<int>>("types"); // of the step blocks
        QTest::newRow("poses with letters in their words, a sound and torque lines")
            << QStringLiteral("TorqueOFF()\n%1\nTorqueON(x,1)\nPLAY(%2,1000)\n\n%3\nTorqueON()")
                   .arg(kPoseA, mWave, kPoseB)
            << QList<int> {0, 6, 0};
        QTest::newRow("a sound last jumps after its play line")
            << QStringLiteral("%1\nPLAY(%2,1000)").arg(kPoseB, mWave) << QList<int> {0, 6};
        QTest::newRow("one pose jumps to itself") << kPoseA << QList<int> {0};
        QTest::newRow("one sound jumps to itself")
            << QStringLiteral("TorqueOFF()\nPLAY(%1,500)").arg(mWave) << QList<int> {6};
    }

    // Writes the program to a fresh card folder, reads tempsdmotion.DO4 back and loads it as the
    // editor would. It must load with no notes, no rewritten records, the same bytes, and not
    // dirty.
    void opensAsTheEditorWritesIt()
    {
        QFETCH(QString, script);
        QFETCH(QList<int>, types);
        QTemporaryDir card;
        const TestExport::Program program = Export(script);
        QVERIFY2(program.ok(), qPrintable(program.error));
        QCOMPARE(TestExport::Write(card.path(), program).ended, TestExport::Ended::Written);
        const QString path = card.filePath("tempsdmotion.DO4");
        const Do4ReadResult read = Do4Document::ReadFile(path);
        QVERIFY2(read.ok(), qPrintable(read.error));
        Do4Document doc;
        doc.ShowData(path, read.bytes);
        QCOMPARE(doc.mLoadNotes, QStringList());
        QCOMPARE(doc.mRewrittenOnLoad, QList<qint32>());
        QCOMPARE(doc.mDataNowSJIS, read.bytes);
        QVERIFY(!doc.IsDirty());
        // Blocks 0 to 3 come from the head, so the script's steps start at block 4.
        const qsizetype firstStep = 4;
        QCOMPARE(doc.mBlock.size(), firstStep + types.size());
        QList<int> stepTypes;
        for (qsizetype i = firstStep; i < doc.mBlock.size(); ++i)
            stepTypes << doc.mBlock[i]->mType;
        QCOMPARE(stepTypes, types);
        // The first step block begins right where the head ends, so kHeadBytes is also the offset
        // the loop jumps back to.
        QCOMPARE(doc.mBlock[firstStep]->mPos, TestExport::kHeadBytes);
        // The robot's loop: home, the steps in order, and from the last back to the first.
        QCOMPARE(doc.mBlock[2]->mJumpID, QList<qint32> {doc.mBlock[firstStep]->mID});
        // Only the last step carries a jump. Those before it fall through to the next block in
        // file order.
        for (qsizetype i = firstStep; i + 1 < doc.mBlock.size(); ++i)
            QVERIFY2(doc.mBlock[i]->mJump.isEmpty(), qPrintable(doc.mBlock[i]->mNameUTF));
        QCOMPARE(doc.mBlock.last()->mJump, QList<qint32> {TestExport::kHeadBytes});
        QCOMPARE(doc.mBlock.last()->mJumpID, QList<qint32> {doc.mBlock[firstStep]->mID});
    }

    // Program and sound land at fixed places: tempsdmotion.DO4 at the card's top and the copy
    // under voice with the source's file name.
    void writesProgramAndSounds()
    {
        QTemporaryDir card;
        const TestExport::Program program = Export(QStringLiteral("PLAY(%1,1000)").arg(mWave));
        const TestExport::Result written = TestExport::Write(card.path(), program);
        QCOMPARE(written.problem, QString());
        QCOMPARE(written.ended, TestExport::Ended::Written);
        QVERIFY(written.cardChanged);
        QCOMPARE(written.sounds, 1);
        QCOMPARE(Contents(card.filePath("tempsdmotion.DO4")), program.bytes);
        QCOMPARE(Contents(card.filePath("voice/001a.wav")), mWaveBytes);
        // A second export replaces both.
        const TestExport::Program again = Export(kPoseA);
        QCOMPARE(TestExport::Write(card.path(), again).problem, QString());
        QCOMPARE(Contents(card.filePath("tempsdmotion.DO4")), Fixture("one_pose.DO4"));
    }

    // The sound played already is the card's copy. Write must leave it whole rather than truncate
    // it while copying it onto itself.
    void soundAlreadyOnTheCard()
    {
        QTemporaryDir card;
        QDir(card.path()).mkpath("voice");
        const QString onCard = card.filePath("voice/001a.wav");
        Put(onCard, mWaveBytes);
        const TestExport::Program program = Export(QStringLiteral("PLAY(%1,1000)").arg(onCard));
        QCOMPARE(TestExport::Write(card.path(), program).problem, QString());
        QCOMPARE(Contents(onCard), mWaveBytes);
    }

    // With the old program made unwritable, Write must fail before copying any sound. The voice
    // folder is not even created, and the old program keeps its bytes.
    void unwritableProgramLeavesEverything()
    {
        QTemporaryDir card;
        const QString target = card.filePath("tempsdmotion.DO4");
        Put(target, "old program");
        const TestExport::Program program = Export(QStringLiteral("PLAY(%1,1000)").arg(mWave));
        UnwritableFile guard(target);
        QVERIFY2(guard.holds(), "the file could not be made unwritable");
        const QString error = TestExport::Write(card.path(), program).problem;
        QVERIFY2(error.startsWith("tempsdmotion.DO4 file is not writable..."), qPrintable(error));
        QCOMPARE(Contents(target), QByteArray("old program"));
        QVERIFY(!QFileInfo::exists(card.filePath("voice")));
    }

    // Both rows make the card too small for some file. In the first row the second sound fails to
    // fit; in the second only the program does, after the first sound has been copied.
    void fullCardChangesNoFile_data()
    {
        QTest::addColumn<bool>("secondSound");
        QTest::newRow("sound copy emptied the sound already on the card") << true;
        QTest::newRow("program past the room after its sounds were copied") << false;
    }

    void fullCardChangesNoFile()
    {
        QFETCH(bool, secondSound);
        QTemporaryDir card;
        QDir(card.path()).mkpath("voice");
        Put(card.filePath("tempsdmotion.DO4"), "old program");
        Put(card.filePath("voice/001a.wav"), "old a");
        Put(card.filePath("voice/big.wav"), "old big");
        const QString big = mDir.filePath("sounds/big.wav");
        // Over 5000 bytes, well past the 1024-byte limit set below, so copying this sound fails.
        Put(big, mWaveBytes + QByteArray(5000, '\0'));
        QString script = QStringLiteral("PLAY(%1,1000)").arg(mWave);
        if (secondSound)
            script += QStringLiteral("\nPLAY(%1,1000)").arg(big);
        const TestExport::Program program = Export(script);
        // The program itself must exceed the 1024-byte limit, so even the sound-only row fails
        // when the program is written.
        QVERIFY2(program.bytes.size() > 1024, qPrintable(program.error));
        const QStringList before = FullCard::Entries(card.path());
        const QStringList voiceBefore = FullCard::Entries(card.filePath("voice"));
        QString error;
        {
            FullCard full(1024);
            QVERIFY2(full.holds(), "the file-size limit could not be lowered");
            error = TestExport::Write(card.path(), program).problem;
        }
        // The error must say no file changed and include FullCard's reason. The three old files
        // keep their bytes, and both folders list the same entries, so no temporary file is left
        // behind.
        QVERIFY2(
            error.contains("no file on the card was changed") && error.contains(FullCard::Reason()),
            qPrintable(error));
        QCOMPARE(Contents(card.filePath("tempsdmotion.DO4")), QByteArray("old program"));
        QCOMPARE(Contents(card.filePath("voice/001a.wav")), QByteArray("old a"));
        QCOMPARE(Contents(card.filePath("voice/big.wav")), QByteArray("old big"));
        QCOMPARE(FullCard::Entries(card.path()), before);
        QCOMPARE(FullCard::Entries(card.filePath("voice")), voiceBefore);
    }

    void fixedNamesAreNeverFollowed_data()
    {
        // The card folder is root/card; beside it root/elsewhere/notes.txt,
        // which no export may change.
        QTest::addColumn<QString>("name"); // in the card folder
        QTest::addColumn<QString>("link"); // what it links to; "<sound>": the sound played
        QTest::addColumn<QString>("error"); // "" when written; %1 stands for the name
        // A link in place of the program: Write must replace the link with a regular file and
        // leave notes.txt untouched.
        QTest::newRow("program through a link overwrote a file of another folder")
            << "tempsdmotion.DO4"
            << "../elsewhere/notes.txt"
            << "";
        QTest::newRow("sound copy through a link overwrote a file of another folder")
            << "voice/001a.wav"
            << "../../elsewhere/notes.txt"
            << "";
        // A link to the very sound played: writing through it would copy the source onto itself.
        // The link must give way to a real copy.
        QTest::newRow("link to the sound played stayed in place of the copy") << "voice/001a.wav"
                                                                              << "<sound>"
                                                                              << "";
        // A voice link to another folder is refused outright, with the link's path in the message.
        QTest::newRow("sounds copied into the folder a voice link named")
            << "voice"
            << "../elsewhere"
            << "The sounds were not copied and the test program was not written: \"%1\" is a "
               "link, not a folder of its own.";
    }

    void fixedNamesAreNeverFollowed()
    {
        QFETCH(QString, name);
        QFETCH(QString, link);
        QFETCH(QString, error);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath("card/voice") && QDir(root.path()).mkpath("elsewhere"));
        // For the voice row the folder is removed so the link can take its name.
        if (name == "voice")
            QVERIFY(QDir(root.filePath("card/voice")).removeRecursively());
        const QString notes = root.filePath("elsewhere/notes.txt");
        Put(notes, "notes");
        const QString linked = root.filePath("card/" + name);
        // Relative targets resolve from the link's own folder, which is why the sound copy row
        // climbs two levels to reach elsewhere.
        QVERIFY(QFile::link(link == "<sound>" ? mWave : link, linked));
        const QString card = root.filePath("card");
        const TestExport::Program program = Export(QStringLiteral("PLAY(%1,1000)").arg(mWave));
        // The expected error has %1 filled with the link's path only when the row expects a
        // refusal.
        QCOMPARE(
            TestExport::Write(card, program).problem, error.isEmpty() ? error : error.arg(linked));
        if (error.isEmpty()) {
            // After a successful write the fixed name is a regular file holding the new bytes, not
            // a link.
            QVERIFY(!QFileInfo(linked).isSymLink());
            QCOMPARE(Contents(root.filePath("card/tempsdmotion.DO4")), program.bytes);
            QCOMPARE(Contents(root.filePath("card/voice/001a.wav")), mWaveBytes);
        } else {
            // On refusal the link stays, and the card folder holds nothing but it.
            QVERIFY(QFileInfo(linked).isSymLink());
            QCOMPARE(FullCard::Entries(card), QStringList {"voice"});
        }
        // No row may change the file outside the card, add entries beside it, or change the source
        // sound.
        QCOMPARE(Contents(notes), QByteArray("notes"));
        QCOMPARE(FullCard::Entries(root.filePath("elsewhere")), QStringList {"notes.txt"});
        QCOMPARE(Contents(mWave), mWaveBytes);
    }

    // A folder that holds a file of the same name on the card as one the
    // export writes (a copy of the card on a disk that tells capitals from
    // small letters, or keeps dots at the end of a name): both would be left
    // side by side, and on the card one would replace the other.
    void otherFileOfOneCardName_data()
    {
        QTest::addColumn<QString>("there"); // below the card folder; a "/" at the end: a folder
        QTest::addColumn<QString>("sound"); // the name of the sound exported
        QTest::addColumn<QString>("written"); // below the card folder, what the export writes
        QTest::newRow("a sound in capitals was left beside the copy") << "voice/A.WAV"
                                                                      << "a.wav"
                                                                      << "voice/a.wav";
        QTest::newRow("a sound was left beside a copy with a trailing dot") << "voice/a.wav"
                                                                            << "a.wav."
                                                                            << "voice/a.wav.";
        QTest::newRow("a sound with a trailing blank was left beside the copy") << "voice/a.wav "
                                                                                << "a.wav"
                                                                                << "voice/a.wav";
        QTest::newRow("a folder of the sound's name was left beside the copy") << "voice/A.wav/"
                                                                               << "a.wav"
                                                                               << "voice/a.wav";
        QTest::newRow("a program in capitals was left beside the program") << "TEMPSDMOTION.DO4"
                                                                           << "a.wav"
                                                                           << "tempsdmotion.DO4";
        QTest::newRow("a voice folder in capitals was left beside the sounds' folder") << "VOICE/"
                                                                                       << "a.wav"
                                                                                       << "voice";
    }

    // Lays out one clashing file or folder on the card, then exports a pose and a sound. The
    // export must refuse with a message naming the folder, both names and "nothing was exported",
    // and leave the card as it was.
    void otherFileOfOneCardName()
    {
        QFETCH(QString, there);
        QFETCH(QString, sound);
        QFETCH(QString, written);
        QTemporaryDir sounds;
        const QString source = sounds.filePath(sound);
        Put(source, mWaveBytes);
        QTemporaryDir card;
        // A trailing slash in the row asks for a folder of that name rather than a file.
        const bool folder = there.endsWith('/');
        const QFileInfo made(card.filePath(folder ? there.chopped(1) : there));
        QVERIFY(QDir().mkpath(folder ? made.filePath() : made.path()));
        if (!folder)
            Put(made.filePath(), "kept");
        const QString thereName = made.fileName();
        const QString thereFolder = made.absolutePath();
        const QStringList before = FullCard::Entries(card.path());
        const QStringList voiceBefore = FullCard::Entries(card.filePath("voice"));
        const TestExport::Program program
            = Export(QStringLiteral("%1\nPLAY(%2,1000)").arg(kPoseA, source));
        QVERIFY2(program.ok(), qPrintable(program.error));
        const QString error = TestExport::Write(card.path(), program).problem;
        // The folder is quoted in native separators, while the clashing and written names are
        // quoted bare.
        QVERIFY2(error.contains(QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(thereFolder)))
                && error.contains(QStringLiteral("\"%1\"").arg(thereName))
                && error.contains(QStringLiteral("\"%1\"").arg(QFileInfo(written).fileName()))
                && error.contains("nothing was exported"),
            qPrintable(error));
        // Clashes in the voice folder also name the source sound that would have been copied.
        if (written.startsWith("voice/"))
            QVERIFY2(error.contains(source), qPrintable(error));
        QCOMPARE(FullCard::Entries(card.path()), before);
        QCOMPARE(FullCard::Entries(card.filePath("voice")), voiceBefore);
        if (!folder)
            QCOMPARE(Contents(made.filePath()), QByteArray("kept"));
    }

    // Only a name the card takes for one the export writes stops it; the
    // file of the very name the export writes is replaced.
    void otherNamesOnTheCardAreLeftAlone()
    {
        // Near names that differ by more than capitals or trailing dots and blanks (no extension,
        // a leading dot or blank, an extra suffix, "voices" as a file) must not stop the export.
        QTemporaryDir card;
        QVERIFY(QDir(card.path()).mkpath("voice"));
        Put(card.filePath("voice/001a.wav"), "old a");
        Put(card.filePath("tempsdmotion.DO4"), "old program");
        for (const char *name : {"voice/001a", "voice/.001a.wav", "voice/001a.wav.bak",
                 "voice/ 001a.wav", "tempsdmotion.DO4x", "voices"})
            Put(card.filePath(name), "other");
        const TestExport::Program program = Export(QStringLiteral("PLAY(%1,1000)").arg(mWave));
        QCOMPARE(TestExport::Write(card.path(), program).problem, QString());
        QCOMPARE(Contents(card.filePath("voice/001a.wav")), mWaveBytes);
        QCOMPARE(Contents(card.filePath("tempsdmotion.DO4")), program.bytes);
        // The near name is untouched, while the exact names are replaced with the new contents.
        QCOMPARE(Contents(card.filePath("voice/001a.wav.bak")), QByteArray("other"));
    }

    // An export told to stop before a file, or before the files replace the
    // card's, leaves the card as it was: no temporary file, no voice folder
    // it made, no old file changed.
    void abandonedWriteChangesNoFile_data()
    {
        QTest::addColumn<int>("step"); // the step at which the export is told to stop
        QTest::addColumn<bool>("hadVoice");
        QTest::newRow("before the first sound") << 1 << false;
        QTest::newRow("between the sounds") << 2 << false;
        QTest::newRow("before the program") << 3 << true;
        QTest::newRow("before the renaming") << 4 << false;
        QTest::newRow("before the renaming, voice folder there") << 4 << true;
    }

    // Two sounds are copied and the program written. The callback gives the number of the distinct
    // report at which it answers false.
    void abandonedWriteChangesNoFile()
    {
        QFETCH(int, step);
        QFETCH(bool, hadVoice);
        QTemporaryDir card;
        Put(card.filePath("tempsdmotion.DO4"), "old program");
        if (hadVoice) {
            QVERIFY(QDir(card.path()).mkpath("voice"));
            Put(card.filePath("voice/001a.wav"), "old a");
        }
        const QString big = mDir.filePath("sounds/abandoned.wav");
        Put(big, mWaveBytes + QByteArray(3000, '\0'));
        const TestExport::Program program
            = Export(QStringLiteral("PLAY(%1,1000)\nPLAY(%2,1000)").arg(mWave, big));
        QVERIFY2(program.ok(), qPrintable(program.error));
        const QStringList before = FullCard::Entries(card.path());
        const QStringList voiceBefore = FullCard::Entries(card.filePath("voice"));
        // Counts the reports that begin a file, or the finishing.
        int steps = 0;
        // A new (sound, file) pair marks a new file begun. Per the progress test the pairs come in
        // this order: first sound, second sound, program (sound 0), then finishing (sound 0, no
        // file).
        std::pair<int, QString> last {-1, QString()};
        const TestExport::Result result
            = TestExport::Write(card.path(), program, [&](const TestExport::Progress &told) {
                  const std::pair<int, QString> now {told.sound, told.file};
                  if (now != last)
                      ++steps;
                  last = now;
                  // Answering false at report number step abandons there. Step 4 stops after all
                  // files are written but before they replace the card's.
                  return steps < step;
              });
        // Write makes no further reports after being told to stop, so the count ends exactly at
        // step.
        QCOMPARE(steps, step);
        QCOMPARE(result.ended, TestExport::Ended::Abandoned);
        // Abandoning at any of the four points must report no change, give this exact message, and
        // leave both folder listings and the old files as they were.
        QVERIFY(!result.cardChanged);
        QCOMPARE(
            result.problem, QString("The export was abandoned; no file on the card was changed."));
        QCOMPARE(FullCard::Entries(card.path()), before);
        QCOMPARE(FullCard::Entries(card.filePath("voice")), voiceBefore);
        QCOMPARE(Contents(card.filePath("tempsdmotion.DO4")), QByteArray("old program"));
        if (hadVoice)
            QCOMPARE(Contents(card.filePath("voice/001a.wav")), QByteArray("old a"));
    }

    // The export counts its work in bytes: each sound it copies once read and
    // once written, the program once written, so that reading a sound moves
    // the count as much as writing it. It tells which file it is at; a sound
    // already in place is no part of it.
    void progressCountsTheBytes()
    {
        using Step = TestExport::Progress::Step;
        // Three PLAY lines: mWave, a sound already in the card's voice folder, and a larger one.
        // Only two are copied, so the reports say "/2".
        QTemporaryDir card;
        QVERIFY(QDir(card.path()).mkpath("voice"));
        const QString inPlace = card.filePath("voice/inplace.wav");
        Put(inPlace, mWaveBytes);
        const QString big = mDir.filePath("sounds/progress.wav");
        const QByteArray bigBytes = mWaveBytes + QByteArray(3000, '\0');
        Put(big, bigBytes);
        const TestExport::Program program = Export(
            QStringLiteral("PLAY(%1,1000)\nPLAY(%2,1000)\nPLAY(%3,1000)").arg(mWave, inPlace, big));
        QVERIFY2(program.ok(), qPrintable(program.error));
        QStringList told;
        const auto text
            = [](Step step, int sound, int sounds, const QString &file, qint64 done, qint64 total) {
                  const char *what = step == Step::Reading ? "reading"
                      : step == Step::Writing              ? "writing"
                                                           : "finishing";
                  return QStringLiteral("%1 %2/%3 %4 %5/%6")
                      .arg(QLatin1String(what))
                      .arg(sound)
                      .arg(sounds)
                      .arg(file)
                      .arg(done)
                      .arg(total);
              };
        const TestExport::Result result
            = TestExport::Write(card.path(), program, [&](const TestExport::Progress &p) {
                  told.append(text(p.step, p.sound, p.sounds, p.file, p.done, p.total));
                  return true;
              });
        QCOMPARE(result.problem, QString());
        QCOMPARE(result.sounds, 2);
        const qint64 a = mWaveBytes.size();
        const qint64 b = bigBytes.size();
        // Each copied sound counts twice (read, then written), and the program counts once. With b
        // = a + 3000 the total is 4a + 6000 + program size.
        const qint64 all = 2 * a + 2 * b + program.bytes.size();
        const QString programName = QStringLiteral("tempsdmotion.DO4");
        // Each sound is reported at the start of reading (done unchanged), after reading (done +
        // size) and after writing (done + 2 × size). The program is reported with sound 0, and
        // finishing reports done equal to total.
        QCOMPARE(told,
            (QStringList {text(Step::Reading, 1, 2, "001a.wav", 0, all),
                text(Step::Writing, 1, 2, "001a.wav", a, all),
                text(Step::Writing, 1, 2, "001a.wav", 2 * a, all),
                text(Step::Reading, 2, 2, "progress.wav", 2 * a, all),
                text(Step::Writing, 2, 2, "progress.wav", 2 * a + b, all),
                text(Step::Writing, 2, 2, "progress.wav", 2 * a + 2 * b, all),
                text(Step::Writing, 0, 2, programName, 2 * a + 2 * b, all),
                text(Step::Finishing, 0, 2, QString(), all, all)}));
        QCOMPARE(Contents(card.filePath("voice/progress.wav")), bigBytes);
    }

    // A long sound is told of a mebibyte at a time as it is read and as it is
    // written, and an abandon inside either leaves the card as it was.
    void longSoundIsToldOfPartByPart_data()
    {
        QTest::addColumn<int>("stop"); // the report that answers false; 0: none
        QTest::newRow("a 2.5 MiB sound told of at each MiB") << 0;
        QTest::newRow("abandoned inside the reading") << 2;
        QTest::newRow("abandoned inside the writing") << 5;
    }

    // A 2.5 MiB sound is read and written in parts of 1 MiB, each part reported.
    void longSoundIsToldOfPartByPart()
    {
        QFETCH(int, stop);
        constexpr qint64 kMiB = 1 << 20;
        QTemporaryDir card;
        Put(card.filePath("tempsdmotion.DO4"), "old program");
        const QString big = mDir.filePath("sounds/long.wav");
        // b = a + 2.5 MiB, so reading reports 0, 1 MiB and 2 MiB before b, and writing reports b +
        // 1 MiB and b + 2 MiB before 2b.
        const QByteArray bigBytes = mWaveBytes + QByteArray(5 * kMiB / 2, '\0');
        Put(big, bigBytes);
        const TestExport::Program program = Export(QStringLiteral("PLAY(%1,1000)").arg(big));
        QVERIFY2(program.ok(), qPrintable(program.error));
        const QStringList before = FullCard::Entries(card.path());
        QList<qint64> told;
        const TestExport::Result result
            = TestExport::Write(card.path(), program, [&](const TestExport::Progress &p) {
                  told.append(p.done);
                  return told.size() != stop;
              });
        const qint64 b = bigBytes.size();
        // Nine reports: six inside the copy, then the copy's end at 2b, the program's start at 2b,
        // and finishing at 2b plus the program's size.
        const QList<qint64> all {0, kMiB, 2 * kMiB, b, b + kMiB, b + 2 * kMiB, 2 * b, 2 * b,
            2 * b + program.bytes.size()};
        if (stop != 0) {
            // Answering false at report 2 (1 MiB read) or 5 (b + 1 MiB written) must end the
            // reports there, return Abandoned, and leave the card's listing and old program
            // unchanged.
            QCOMPARE(told, all.first(stop));
            QCOMPARE(result.ended, TestExport::Ended::Abandoned);
            QCOMPARE(FullCard::Entries(card.path()), before);
            QCOMPARE(Contents(card.filePath("tempsdmotion.DO4")), QByteArray("old program"));
            return;
        }
        QCOMPARE(result.problem, QString());
        QCOMPARE(told, all);
        QCOMPARE(Contents(card.filePath("voice/long.wav")), bigBytes);
    }

    // A sound that can no longer be read when the export gets to it stops
    // the export before any file on the card is replaced; one that is no
    // regular file is not waited for.
    void unreadableSoundChangesNoFile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("removed since the check") << "removed";
        QTest::newRow("a folder now") << "folder";
        QTest::newRow("a FIFO now") << "fifo";
    }

    // The sound passes Build while it exists; it is then removed, or replaced by a folder or a
    // FIFO, before Write reaches it.
    void unreadableSoundChangesNoFile()
    {
        QFETCH(QString, how);
        QTemporaryDir card;
        Put(card.filePath("tempsdmotion.DO4"), "old program");
        const QString gone = mDir.filePath("sounds/gone.wav");
        Put(gone, mWaveBytes);
        const TestExport::Program program
            = Export(QStringLiteral("PLAY(%1,1000)\nPLAY(%2,1000)").arg(mWave, gone));
        QVERIFY2(program.ok(), qPrintable(program.error));
        QVERIFY(QFile::remove(gone));
        if (how == "folder")
            QVERIFY(QDir().mkpath(gone));
        // Opening a FIFO for reading would block until a writer comes. Write must fail without
        // waiting for one, or this test hangs.
        if (how == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(gone).constData(), 0600), 0);
        const QStringList before = FullCard::Entries(card.path());
        const TestExport::Result result = TestExport::Write(card.path(), program);
        // Both cleanups are tried, since only one kind of entry is there; mDir is shared with
        // later tests that reuse the sounds folder.
        QFile::remove(gone);
        QDir().rmdir(gone);
        // The failure must come before anything on the card is replaced: Failed, no change, and a
        // message naming the unreadable path.
        QCOMPARE(result.ended, TestExport::Ended::Failed);
        QVERIFY(!result.cardChanged);
        QVERIFY2(result.problem.startsWith("The test program was not written; no file on the card "
                                           "was changed.\n\nCannot read "
                     + gone + ": "),
            qPrintable(result.problem));
        QCOMPARE(FullCard::Entries(card.path()), before);
        QCOMPARE(Contents(card.filePath("tempsdmotion.DO4")), QByteArray("old program"));
    }

    // A folder sits where the sound's copy must go. The copy fails, the error names the sound, and
    // the program is not written at all.
    void failedCopyWritesNoProgram()
    {
        QTemporaryDir card;
        QDir(card.path()).mkpath("voice/001a.wav"); // a folder where the copy must go
        const TestExport::Program program = Export(QStringLiteral("PLAY(%1,1000)").arg(mWave));
        const QString error = TestExport::Write(card.path(), program).problem;
        QVERIFY2(error.contains("001a.wav"), qPrintable(error));
        QVERIFY(!QFileInfo::exists(card.filePath("tempsdmotion.DO4")));
    }
};

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_TestExport)
#include "tst_TestExport.moc"
