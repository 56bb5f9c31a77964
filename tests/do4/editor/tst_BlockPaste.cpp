/*
 * Qt Test suite for BlockPaste and for BlockList::PasteBlock. It checks which blocks may be copied
 * and when a paste is offered for a given clipboard state. It also covers parsing and applying
 * pose lines and resolving sound-line paths against a card folder. Document tests copy a fixture
 * into a temporary folder, load it into a Do4Document and drive it through a BlockList. Copy fills
 * the global block clipboard and BlockPaste::CopiedTargets(); the Paste helper hands both to
 * PasteBlock. init resets the globals before each test, so a block copied in one test never
 * reaches the next.
 */
#include "do4/editor/BlockPaste.h"

#include "do4/editor/BlockList.h"

#include "common/Common.h"
#include "do4/model/MEditClass.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_BlockPaste : public QObject
{
    Q_OBJECT

private:
    // One temporary folder for the whole test object; fixtures, sound files and STARTUP.XML files
    // are all placed below it, so tests that reuse a name share the folder.
    QTemporaryDir mDir;

    // A copy of the fixture at `name` below the temporary folder.
    std::unique_ptr<Do4Document> Load(const QString &name, const char *fixture = "every_type")
    {
        // The fixture is copied into a subfolder such as "card", so sound paths can be checked
        // against the folder the program lives in.
        const QString path = mDir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        // QFile::copy does not overwrite an existing file, so without this remove a second Load of
        // the same name would keep the earlier, possibly edited copy.
        QFile::remove(path);
        QFile::copy(QStringLiteral(RORU_DO4_FIXTURES "/%1.DO4").arg(QLatin1String(fixture)), path);
        QFile file(path);
        // A missing fixture aborts the whole run rather than failing one test.
        if (!file.open(QIODevice::ReadOnly))
            qFatal("fixture missing");
        auto doc = std::make_unique<Do4Document>();
        doc->ShowData(path, file.readAll());
        return doc;
    }
    // Index into mBlock of the first block of that type, or -1 if none. The search starts at 1,
    // and callers subtract 1 to get the list row, because list row r shows mBlock[r + 1].
    static int IndexOfType(const Do4Document &doc, int type)
    {
        for (qsizetype i = 1; i < doc.mBlock.size(); ++i)
            if (doc.mBlock[i]->mType == type)
                return int(i);
        return -1;
    }
    // ID of the last END block in document order, or -1 when there is none; a block pasted from
    // another document is expected to jump there.
    static qint32 LastEndID(const Do4Document &doc)
    {
        qint32 id = -1;
        for (const auto &b : doc.mBlock)
            if (b->mType == MEditClass::kTypeEnd)
                id = b->mID;
        return id;
    }
    // Writes the bytes (one "x" by default), creating parent folders first; a short write aborts
    // the run.
    static void Touch(const QString &path, const QByteArray &bytes = "x")
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
    }

private slots:
    // Runs before every test function, so the block clipboard and other global state start empty
    // each time.
    void init()
    {
        Common::ResetGlobals();
        Common::InitGlobals();
    }

    // Only ordinary program blocks can be copied: the rows cover pose and wait as allowed, and
    // START, END and EOF as refused.
    void copyOnlyProgramBlocks_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("POSE") << int(MEditClass::kTypePose) << true;
        QTest::newRow("WAIT") << int(MEditClass::kTypeWait) << true;
        QTest::newRow("START") << int(MEditClass::kTypeStart) << false;
        QTest::newRow("END") << int(MEditClass::kTypeEnd) << false;
        QTest::newRow("EOF") << int(MEditClass::kTypeEOF) << false;
    }
    void copyOnlyProgramBlocks()
    {
        QFETCH(int, type);
        QFETCH(bool, allowed);
        const MEditClass block(QStringLiteral("b"), type, 4, 5);
        QCOMPARE(BlockPaste::CanCopy(&block), allowed);
        // A null block is refused as well.
        QVERIFY(!BlockPaste::CanCopy(nullptr));
    }

    void pasteOffered_data()
    {
        // Builds a valid pose line: 24 servo fields of 0 followed by a time of 500.
        const QString move
            = QStringLiteral("Move(") + QStringLiteral("0,").repeated(24) + QStringLiteral("500)");
        QTest::addColumn<bool>("copied");
        QTest::addColumn<bool>("hasText");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("marker");
        QTest::addColumn<bool>("offered");
        // Text that is one pose or sound line is offered. A trailing CRLF makes the same text
        // fail, as does other text even when a copied block and its marker exist. Without text, a
        // paste is offered only when a block was copied in this run and the marker is present.
        QTest::newRow("pose line") << false << true << move << false << true;
        QTest::newRow("pose lines ending in a line end") << false << true << move + "\r\n"
                                                         << false << false;
        QTest::newRow("sound line") << false << true << "PLAY(/c/a.wav,1000)" << false << true;
        QTest::newRow("other text hides a copied block")
            << true << true << "hello" << true << false;
        QTest::newRow("copied block") << true << false << QString() << true << true;
        QTest::newRow("marker left by an earlier run")
            << false << false << QString() << true << false;
        QTest::newRow("block copied, clipboard replaced")
            << true << false << QString() << false << false;
    }
    void pasteOffered()
    {
        QFETCH(bool, copied);
        QFETCH(bool, hasText);
        QFETCH(QString, text);
        QFETCH(bool, marker);
        QFETCH(bool, offered);
        // Only the rows with copied set put a block on the clipboard; init has emptied it for the
        // others.
        if (copied)
            BlockPaste::Copy(MEditClass(QStringLiteral("p"), 0, 3, 4), {});
        QCOMPARE(BlockPaste::CanPaste(hasText, text, marker), offered);
    }

    // Copy must store its own duplicate of the block: renaming the caller's block afterwards
    // leaves the clipboard's name unchanged.
    void copyKeepsADuplicate()
    {
        MEditClass block(QStringLiteral("walk"), MEditClass::kTypeWait, 3, 4);
        QCOMPARE(BlockPaste::Copy(block, {}), QByteArray("10"));
        block.mNameUTF = QStringLiteral("changed later");
        QCOMPARE(Common::G().BlockClipboard->mNameUTF, QStringLiteral("walk"));
    }

    // Copy and Paste as the window does them: the block and its targets
    // from one list, pasted into another (or the same) list.
    static void CopyRow(const BlockList &list, int row)
    {
        // The row's block and its targets are taken from the same list, as the window does it.
        BlockPaste::Copy(*list.BlockAt(row), list.TargetsOf(row));
    }
    static QString Paste(BlockList &list)
    {
        // Returns PasteBlock's error text; an empty string means the paste succeeded.
        return list.PasteBlock(*Common::G().BlockClipboard, BlockPaste::CopiedTargets());
    }

    void pasteIntoTheSameDocumentKeepsJumps()
    {
        auto doc = Load(QStringLiteral("card/a.DO4"));
        BlockList list(*doc);
        const int comp = IndexOfType(*doc, MEditClass::kTypeComp);
        const QList<qint32> jumps = doc->mBlock[comp]->mJumpID;
        const qint32 top = doc->mBlock.size() - 1; // IDs 1..n as read
        const int rows = list.RowCount();
        // comp is a document index, so comp - 1 is its list row.
        CopyRow(list, comp - 1);
        // Each paste gets the next free ID and lands directly above the end record. For example,
        // with 10 rows the first paste takes row 9 and the second row 10.
        for (int n = 0; n < 3; ++n) {
            QCOMPARE(Paste(list), QString());
            // Directly above the end record, which stays last, with the next free ID.
            QCOMPARE(list.SelectedRow(), rows - 1 + n);
            QCOMPARE(list.mTarget()->mID, top + 1 + n);
            // Within the same document the copy keeps the jump IDs of the original compare block.
            QCOMPARE(list.mTarget()->mJumpID, jumps);
            QCOMPARE(list.mTarget()->mNameUTF, doc->mBlock[comp]->mNameUTF);
        }
        QVERIFY(doc->mBlock.last()->IsEndRecord());
        QVERIFY(doc->DanglingJumpBlocks().isEmpty());
        // The saved text now holds more medit elements than the text as read, so each paste
        // reached the document text and not only the list.
        QVERIFY(doc->mDataNowUTF.count(QStringLiteral("<medit>"))
            > doc->mDataUTF.count(QStringLiteral("<medit>")));
    }

    void pasteIntoAnotherDocumentLeadsJumpsToItsEnd()
    {
        auto from = Load(QStringLiteral("card/a.DO4"));
        auto into = Load(QStringLiteral("card/b.DO4"));
        BlockList fromList(*from);
        BlockList intoList(*into);
        const int comp = IndexOfType(*from, MEditClass::kTypeComp);
        CopyRow(fromList, comp - 1);
        QCOMPARE(Paste(intoList), QString());
        const MEditClass &pasted = *intoList.mTarget();
        // Every jump of the copy, however many the original had, now points at the last END of the
        // destination.
        QCOMPARE(
            pasted.mJumpID, QList<qint32>(from->mBlock[comp]->mJumpID.size(), LastEndID(*into)));
        // mJump must keep the same length as mJumpID after the targets are replaced.
        QCOMPARE(pasted.mJump.size(), pasted.mJumpID.size());
        QVERIFY(into->DanglingJumpBlocks().isEmpty());
        // The same block pasted back where it came from keeps its own targets.
        QCOMPARE(Paste(fromList), QString());
        QCOMPARE(fromList.mTarget()->mJumpID, from->mBlock[comp]->mJumpID);
    }

    // The copy's targets are blocks, not IDs: a target renumbered keeps being
    // the target; a target gone, or read anew, is not, even where its ID now
    // names a block.
    void pasteFollowsTheBlocksTheCopyWentTo_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("next");
        QTest::newRow("target moved and renumbered") << "renumber"
                                                     << "Next";
        QTest::newRow("target deleted, ID then reused") << "delete"
                                                        << "END";
        QTest::newRow("program read again") << "reread"
                                            << "END";
    }
    void pasteFollowsTheBlocksTheCopyWentTo()
    {
        QFETCH(QString, change);
        QFETCH(QString, next);
        // P -> Next; nothing else reaches Next.
        const QByteArray text = "<medit>\r\n\t<format data=\"1\"/>\r\n</medit>";
        auto doc = std::make_unique<Do4Document>();
        doc->ShowData(QString(), text);
        BlockList list(*doc);
        // With an END in place, deselecting first makes P end at that END; adding Next while P is
        // selected splices it between them.
        QCOMPARE(list.AddNewBlock(MEditClass::kTypeEnd, QStringLiteral("END")), QString());
        list.lb_Change(-1);
        QCOMPARE(list.AddNewBlock(0, QStringLiteral("P")), QString());
        const int p = list.SelectedRow();
        QCOMPARE(list.AddNewBlock(0, QStringLiteral("Next")), QString()); // P -> Next -> END
        list.lb_Change(p);
        CopyRow(list, p);
        // The copy's single target is found by the ID P now jumps to.
        const int nextRow = list.RowOfID(list.BlockAt(p)->mJumpID[0]);
        QCOMPARE(list.BlockAt(nextRow)->mNameUTF, QStringLiteral("Next"));
        if (change == u"renumber") {
            list.lb_Change(nextRow);
            // Moving Next up and renumbering changes its ID; the paste must still follow the same
            // block.
            QVERIFY(list.UpBB_Action());
            list.ReNumberBB1_Action();
        } else if (change == u"delete") {
            list.lb_Change(nextRow);
            const qint32 freed = list.mTarget()->mID;
            QCOMPARE(list.DeleteBlock(), QString());
            // Next is deleted and Stranger is added with nothing selected. Stranger must receive
            // Next's freed ID, so a paste that matched by ID would wrongly reach it.
            list.lb_Change(-1);
            QCOMPARE(list.AddNewBlock(0, QStringLiteral("Stranger")), QString());
            QCOMPARE(list.mTarget()->mID, freed);
        } else {
            // Reading the saved text again makes new block objects; list.Reset then rebuilds the
            // rows from them.
            const QByteArray saved = doc->mDataNowSJIS;
            doc->ShowData(QString(), saved);
            list.Reset();
        }
        QCOMPARE(Paste(list), QString());
        const MEditClass &pasted = *list.mTarget();
        // Whatever happened to the target, the pasted block still has exactly one jump.
        QCOMPARE(pasted.mJumpID.size(), 1);
        QCOMPARE(list.BlockAt(list.RowOfID(pasted.mJumpID[0]))->mNameUTF, next);
    }

    void pasteWithoutEndFallsThrough()
    {
        auto from = Load(QStringLiteral("card/a.DO4"));
        BlockList fromList(*from);
        Do4Document into;
        // The destination has no blocks at all, so there is no END for jumps to go to.
        into.ShowData(QString(), QByteArray("<medit>\r\n\t<format data=\"1\"/>\r\n</medit>"));
        BlockList intoList(into);
        CopyRow(fromList, IndexOfType(*from, MEditClass::kTypePose) - 1);
        QCOMPARE(Paste(intoList), QString());
        // The pasted pose becomes the only row and keeps no jumps: it falls through.
        QCOMPARE(intoList.SelectedRow(), 0);
        QVERIFY(intoList.mTarget()->mJumpID.isEmpty());
        QVERIFY(into.DanglingJumpBlocks().isEmpty());
    }

    void lines()
    {
        // CRLF, lone CR and lone LF each end a line; an empty line between two LFs is kept, and
        // trailing spaces stay.
        QCOMPARE(BlockPaste::Lines(QStringLiteral("a\r\nb\rc\n\nd ")),
            QStringList({"a", "b", "c", "", "d "}));
    }

    void poseLine()
    {
        // The home offsets are indexed from 0, so home[1] is servo 2.
        std::array<int, 24> home {};
        home[1] = 100; // servo 2
        QStringList fields;
        for (int id = 1; id <= 24; ++id)
            fields.append(QString::number(id * 10));
        fields[4] = QStringLiteral("x"); // servo 5 not in use
        fields.append(QStringLiteral("500"));
        // A lowercase "move(" is accepted as well.
        const auto pose = BlockPaste::ParsePoseLine("move(" + fields.join(u',') + ")");
        QVERIFY(pose);
        MEditClass block(QStringLiteral("p"), MEditClass::kTypePose, 1, 2);
        // These values show which servos ApplyPoseLine leaves alone.
        block.mServo[5] = 77;
        block.mServo[1] = 11;
        block.mServo[22] = 22;
        QCOMPARE(BlockPaste::ApplyPoseLine(block, *pose, home), QString());
        // Servo 2 gets its field minus its home offset: 20 - 100 = -80. mServo is indexed by servo
        // number.
        QCOMPARE(block.mServo[2], qint16(20 - 100));
        QCOMPARE(block.mServo[3], qint16(30));
        QCOMPARE(block.mServo[21], qint16(210));
        QCOMPARE(block.mServo[5], qint16(77));
        QCOMPARE(block.mServo[1], qint16(11)); // servos 1 and 22 to 24 are not pasted
        QCOMPARE(block.mServo[22], qint16(22));
        // The time of 500 becomes a speed of 25, that is 500 / 20.
        QCOMPARE(block.mSpeed, quint16(25));
        // Two fields are too few to form a pose line, so parsing fails.
        QVERIFY(!BlockPaste::ParsePoseLine(QStringLiteral("Move(1,2)")));
    }

    void poseLineOutOfRangeChangesNothing_data()
    {
        QTest::addColumn<QString>("angle3");
        QTest::addColumn<QString>("time");
        // 40000 does not fit a signed 16-bit angle; 1310720 / 20 = 65536 is one past the 16-bit
        // speed maximum.
        QTest::newRow("angle beyond 16 bits") << "40000"
                                              << "500";
        QTest::newRow("negative time") << "0"
                                       << "-20";
        QTest::newRow("time beyond 16 bits of 20 ms") << "0"
                                                      << "1310720";
    }
    void poseLineOutOfRangeChangesNothing()
    {
        QFETCH(QString, angle3);
        QFETCH(QString, time);
        QStringList fields(24, QStringLiteral("0"));
        fields[2] = angle3;
        fields.append(time);
        const auto pose = BlockPaste::ParsePoseLine("Move(" + fields.join(u',') + ")");
        QVERIFY(pose);
        MEditClass block(QStringLiteral("p"), MEditClass::kTypePose, 1, 2);
        block.mServo[2] = 5;
        // ApplyPoseLine returns an error and writes nothing: the servo and the speed keep their
        // earlier values.
        QVERIFY(!BlockPaste::ApplyPoseLine(block, *pose, {}).isEmpty());
        QCOMPARE(block.mServo[2], qint16(5));
        QCOMPARE(block.mSpeed, quint16(20));
    }

    void soundLinePath_data()
    {
        QTest::addColumn<QString>("path"); // "@" stands for the temporary folder
        QTest::addColumn<QString>("cardPath"); // empty: refused
        // The expected result is the path relative to the card folder, written with the separator
        // shown.
        QTest::newRow("on the card")
            << "@/card/voice/001a.wav" << QString::fromUtf8("voice¥001a.wav");
        QTest::newRow("dot-dot that stays on the card")
            << "@/card/voice/../voice/001a.wav" << QString::fromUtf8("voice¥001a.wav");
        QTest::newRow("relative path") << "card/voice/001a.wav" << QString();
        QTest::newRow("relative dot-dot") << "relative/../x.wav" << QString();
        QTest::newRow("missing file") << "@/card/voice/none.wav" << QString();
        QTest::newRow("a folder") << "@/card/voice" << QString();
        QTest::newRow("another card") << "@/other/voice/001a.wav" << QString();
        QTest::newRow("dot-dot off the card") << "@/card/../other/voice/001a.wav" << QString();
    }
    void soundLinePath()
    {
        QFETCH(QString, path);
        QFETCH(QString, cardPath);
        // Both card and other get a STARTUP.XML and the same sound file. A file under other is
        // still refused because the program lies under card.
        Touch(mDir.filePath(QStringLiteral("card/STARTUP.XML")));
        Touch(mDir.filePath(QStringLiteral("card/voice/001a.wav")));
        Touch(mDir.filePath(QStringLiteral("other/STARTUP.XML")));
        Touch(mDir.filePath(QStringLiteral("other/voice/001a.wav")));
        path.replace(u'@', mDir.path());
        const CardPath::Result result = BlockPaste::SoundLinePath(
            "PLAY(" + path + ",1000)", mDir.filePath(QStringLiteral("card/prog.DO4")));
        // On success the result path must match; on failure no path is compared and an error text
        // must be set.
        QCOMPARE(result.ok() ? result.path : QString(), cardPath);
        QCOMPARE(result.ok(), !cardPath.isEmpty());
        if (!result.ok())
            QVERIFY(!result.error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_BlockPaste)
#include "tst_BlockPaste.moc"
