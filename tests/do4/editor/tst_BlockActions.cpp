/*
 * Tests how BlockActions turns a double click on a block into an action, and the questions it asks
 * before a save. A jump cell selects the block it names. Play, Call, Read and Write blocks resolve
 * their file below the card folder. A POSE block sends its servo angles, and other types do
 * nothing. initTestCase builds one temporary card tree that every row shares, including a symlink
 * that leads out of the card. The question helpers are checked for dangling jumps and for
 * documents that hold no program blocks, both before and after SaveData.
 */
#include "do4/editor/BlockActions.h"

#include "common/Common.h"
#include "do4/model/MEditClass.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using BlockActions::Action;

class tst_BlockActions : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so every test function sees the files initTestCase made;
    // the directory is removed when the object is destroyed.
    QTemporaryDir mDir;

    // Creates the parent folders, then writes one byte. A failure aborts the whole run, because
    // the later file lookups would otherwise fail for the wrong reason.
    static void Touch(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("x") != 1)
            qFatal("cannot write %s", qPrintable(path));
    }
    // A document whose file is card/motion/prog.DO4 inside mDir; files() checks that an action
    // made from it sets HartFolder to mDir's card folder.
    Do4Document OnCard() const
    {
        Do4Document doc;
        doc.mFile = mDir.filePath(QStringLiteral("card/motion/prog.DO4"));
        return doc;
    }
    // Only the type, exec file, column and cell vary. The pose home list is always empty here, so
    // this helper fits every case except the POSE one, which calls ForDoubleClick itself.
    static Action Click(const Do4Document &doc, int type, const QString &file, int column = 5,
        const QString &cell = QString())
    {
        MEditClass block(QStringLiteral("b"), type, 4, 5);
        block.mExecFile = file;
        return BlockActions::ForDoubleClick(doc, block, column, cell, {});
    }

private slots:
    void initTestCase()
    {
        // Must run before anything reads Common::G(), which files() compares against.
        Common::InitGlobals();
        Touch(mDir.filePath(QStringLiteral("card/STARTUP.XML")));
        Touch(mDir.filePath(QStringLiteral("card/motion/prog.DO4")));
        Touch(mDir.filePath(QStringLiteral("card/voice/001a.wav")));
        Touch(mDir.filePath(QStringLiteral("card/sub/called.DO4")));
        Touch(mDir.filePath(QStringLiteral("card/data/table.dat")));
        // Sits outside the card folder, so rows that climb out of the card have a real file to
        // reach and must still give None.
        Touch(mDir.filePath(QStringLiteral("secret.txt")));
        // card/out is a symlink to the temporary root, so out¥secret.txt resolves to a file
        // outside the card.
        QFile::link(mDir.path(), mDir.filePath(QStringLiteral("card/out")));
    }

    void jumpCell_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<int>("id"); // -1: none
        // Matching is case-insensitive ("id7" gives 7), and digits must follow "ID"; "ID" alone or
        // "IDx" gives nothing.
        QTest::newRow("ID12") << "ID12" << 12;
        QTest::newRow("lower case") << "id7" << 7;
        QTest::newRow("Return") << "Return" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("ID alone") << "ID" << -1;
        QTest::newRow("no number") << "IDx" << -1;
    }
    void jumpCell()
    {
        QFETCH(QString, cell);
        QFETCH(int, id);
        const auto got = BlockActions::JumpCellID(cell);
        QCOMPARE(got.value_or(-1), id);
        // Any block, its jump columns follow the cell.
        for (int column : {BlockActions::kNextColumn, BlockActions::kFalseColumn}) {
            // Whatever the block type, both the Next and False columns give SelectBlock with the
            // parsed ID, or None with blockID 0 when the cell names no block.
            const Action action = Click(OnCard(), MEditClass::kTypePose, QString(), column, cell);
            QCOMPARE(action.kind, id < 0 ? Action::None : Action::SelectBlock);
            QCOMPARE(action.blockID, id < 0 ? 0 : id);
        }
    }

    void files_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("found"); // below the card
        // The rows spell the card's path separator as ¥, which the UTF-8 source needs decoded with
        // fromUtf8.
        const auto yen = [](const char *p) { return QString::fromUtf8(p); };
        QTest::newRow("Play") << 6 << yen("voice¥001a.wav") << int(Action::PlaySound)
                              << "voice/001a.wav";
        QTest::newRow("Call") << 5 << yen("sub¥called.DO4") << int(Action::OpenProgram)
                              << "sub/called.DO4";
        QTest::newRow("Read") << 7 << yen("data¥table.dat") << int(Action::OpenProgram)
                              << "data/table.dat";
        QTest::newRow("Write") << 8 << yen("data¥table.dat") << int(Action::OpenProgram)
                               << "data/table.dat";
        // A plain backslash is not taken as the separator, so the file is not found.
        QTest::newRow("backslash where the separator belongs")
            << 6 << "voice\\001a.wav" << int(Action::None) << "";
        QTest::newRow("missing") << 6 << yen("voice¥002.wav") << int(Action::None) << "";
        QTest::newRow("empty path") << 5 << "" << int(Action::None) << "";
        QTest::newRow("a folder") << 5 << "sub" << int(Action::None) << "";
        // Each row from here on either leaves the card or has a malformed part, and each must give
        // None even where the target exists.
        QTest::newRow("dot-dot") << 5 << yen("..¥secret.txt") << int(Action::None) << "";
        QTest::newRow("dot-dot inside")
            << 5 << yen("sub¥..¥sub¥called.DO4") << int(Action::None) << "";
        QTest::newRow("absolute") << 5 << mDir.filePath("secret.txt") << int(Action::None) << "";
        QTest::newRow("slash in a part") << 5 << "sub/called.DO4" << int(Action::None) << "";
        QTest::newRow("empty part") << 5 << yen("sub¥¥called.DO4") << int(Action::None) << "";
        // Resolves through the symlink to a real file outside the card; the expected None shows
        // the link is not followed out of the card.
        QTest::newRow("link out of the card")
            << 5 << yen("out¥secret.txt") << int(Action::None) << "";
    }
    void files()
    {
        QFETCH(int, type);
        QFETCH(QString, path);
        QFETCH(int, kind);
        QFETCH(QString, found);
        const Action action = Click(OnCard(), type, path);
        QCOMPARE(int(action.kind), kind);
        // A None action carries no file.
        if (kind == Action::None) {
            QVERIFY(action.file.isEmpty());
            return;
        }
        // The file is reported as its canonical path, the title as the bare file name, and
        // HartFolder becomes the card folder.
        QCOMPARE(action.file, QFileInfo(mDir.filePath("card/" + found)).canonicalFilePath());
        QCOMPARE(action.title, QFileInfo(found).fileName());
        QCOMPARE(Common::G().HartFolder, mDir.filePath(QStringLiteral("card")));
    }

    void filesNeedASavedProgramOnACard()
    {
        const QString play = QString::fromUtf8("voice¥001a.wav");
        // A document with no file gives None.
        QCOMPARE(Click(Do4Document(), MEditClass::kTypePlay, play).kind, Action::None);
        Do4Document offCard;
        // This file sits in the temporary root, which holds no STARTUP.XML, and Play gives None
        // for it too.
        offCard.mFile = mDir.filePath(QStringLiteral("prog.DO4"));
        QCOMPARE(Click(offCard, MEditClass::kTypePlay, play).kind, Action::None);
    }

    void poseSendsEveryServoOfTheBlock()
    {
        // With home[i] = 100 * i and servo id set to -id, each angle is home plus servo offset.
        // For example, index 0 gives 0 - 1 = -1 and index 23 gives 2300 - 24 = 2276.
        std::array<int, 24> home {};
        for (int i = 0; i < 24; ++i)
            home[i] = 100 * i;
        MEditClass block(QStringLiteral("p"), MEditClass::kTypePose, 4, 5);
        for (int id = 1; id <= 24; ++id)
            block.mServo[id] = qint16(-id);
        // A speed of 20 becomes the move time "400", that is 20 units of 20 ms.
        block.mSpeed = 20;
        // The cell text plays no part for a POSE block.
        const Action action
            = BlockActions::ForDoubleClick(OnCard(), block, 5, QStringLiteral("ignored"), home);
        QCOMPARE(action.kind, Action::SendPose);
        for (int i = 0; i < 24; ++i)
            QCOMPARE(action.angle[i], 100 * i - (i + 1)); // 23 and 24 too
        QCOMPARE(action.moveTime, QStringLiteral("400"));
    }

    void otherTypesDoNothing_data()
    {
        QTest::addColumn<int>("type");
        // These types have no file action; each is given the existing folder "sub" as its file and
        // must still do nothing.
        for (int type : {1, 2, 3, 4, 9, 10, 999})
            QTest::newRow(qPrintable(Common::BlockTypeName(type))) << type;
    }
    void otherTypesDoNothing()
    {
        QFETCH(int, type);
        QCOMPARE(Click(OnCard(), type, QStringLiteral("sub")).kind, Action::None);
    }

    void danglingJumpQuestion()
    {
        // An empty list gives no question; two IDs are listed with a comma; ten IDs are cut after
        // the eighth with "and 2 more".
        QCOMPARE(BlockActions::DanglingJumpQuestion({}), QString());
        const QString two = BlockActions::DanglingJumpQuestion({4, 9});
        QVERIFY(two.startsWith(QStringLiteral("Block(s) 4, 9 jump")));
        QList<qint32> many;
        for (int id = 1; id <= 10; ++id)
            many.append(id);
        QVERIFY(BlockActions::DanglingJumpQuestion(many).contains(QStringLiteral("8 and 2 more")));
    }

    void dataFileIsNotSavedAsAProgramUnasked()
    {
        Do4Document data;
        // A data file with text but no program blocks gets a question naming the file.
        data.ShowData(mDir.filePath(QStringLiteral("card/data/table.dat")), "0x0F00,12\r\n");
        QVERIFY(BlockActions::NotAProgramQuestion(data).contains(QStringLiteral("table.dat")));
        Do4Document program;
        // A header record followed by one block gives more than one entry in mBlock, so nothing is
        // asked; a default document asks nothing either.
        program.ShowData(mDir.filePath(QStringLiteral("card/motion/prog.DO4")),
            "<medit>\r\n\t<format data=\"1\"/>\r\n</medit>\r\n\r\n<medit>\r\n\t<block "
            "name=\"\" type=\"3\"/>\r\n</medit>");
        QVERIFY(program.mBlock.size() > 1);
        QCOMPARE(BlockActions::NotAProgramQuestion(program), QString());
        QCOMPARE(BlockActions::NotAProgramQuestion(Do4Document()), QString());
    }

    // An end record alone runs nothing: the file still holds no program.
    void endRecordWithoutBlocksIsAskedAbout()
    {
        Do4Document doc;
        // The header plus the end record's wait line yields exactly two entries, the last being
        // the end record, and the question is still asked.
        doc.ShowData(mDir.filePath(QStringLiteral("card/motion/end.DO4")),
            "<medit>\r\n\t<format data=\"1\"/>\r\n</medit>\r\n\r\n\r\n<wait size=\"1\" "
            "adr=\"0x0b43\"/>\r\n\r\n\r\n");
        QCOMPARE(doc.mBlock.size(), 2);
        QVERIFY(doc.mBlock.last()->IsEndRecord());
        const QString question = BlockActions::NotAProgramQuestion(doc);
        QVERIFY2(question.contains(QStringLiteral("\"end.DO4\" holds no program blocks")),
            qPrintable(question));
    }

    // Once the frame of a first block took the place of what the file held,
    // the question says the save leaves it out and what keeps it; a frame
    // that left nothing out asks nothing, nor does a second save.
    void framedFileIsAskedAboutWhatTheSaveLeavesOut_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("asked"); // "" for no question
        QTest::newRow("white space saved unasked")
            << "card/motion/blank.DO4" << QByteArray(" \r\n")
            << "\"blank.DO4\" held no program blocks; saving writes the program the list shows "
               "and leaves out what else the file held (saved over it, the backup blankx.DO4 "
               "keeps it). Save anyway?";
        QTest::newRow("data file saved unasked, with no backup")
            << "card/data/list.dat" << QByteArray("0x0F00,12\r\n")
            << "\"list.dat\" held no program blocks; saving writes the program the list shows "
               "and leaves out what else the file held (no backup keeps it: only a \".DO4\" file "
               "has one). Save anyway?";
        // An empty file asks nothing once framed, whereas emptyFileIsAskedAboutLikeOtherData shows
        // it is asked about without a frame.
        QTest::newRow("empty file") << "card/motion/framed.DO4" << QByteArray() << "";
    }
    void framedFileIsAskedAboutWhatTheSaveLeavesOut()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, asked);
        const QString path = mDir.filePath(file);
        QFile out(path);
        // The bytes go to disk first, so SaveData has an existing file to save over.
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
        out.close();
        Do4Document doc;
        doc.ShowData(path, bytes);
        QVERIFY(doc.TakeNewProgramFrame());
        QCOMPARE(BlockActions::NotAProgramQuestion(doc), asked);
        // After a successful save, the same document asks nothing any more.
        const Do4SaveResult saved = doc.SaveData(path);
        QVERIFY2(saved.ok(), qPrintable(saved.message));
        QCOMPARE(BlockActions::NotAProgramQuestion(doc), QString());
    }

    void emptyFileIsAskedAboutLikeOtherData()
    {
        Do4Document empty;
        // Loaded unframed, an empty .DO4 leaves a load note and is asked about like a data file.
        empty.ShowData(mDir.filePath(QStringLiteral("card/motion/empty.DO4")), QByteArray());
        QVERIFY(empty.mLoadNotes.join(u' ').contains(QStringLiteral("No DO4 block was found")));
        const QString question = BlockActions::NotAProgramQuestion(empty);
        QVERIFY2(question.contains(QStringLiteral("\"empty.DO4\" holds no program blocks")),
            qPrintable(question));
    }
};

// Runs without a GUI application object, since only the logic is tested.
QTEST_GUILESS_MAIN(tst_BlockActions)
#include "tst_BlockActions.moc"
