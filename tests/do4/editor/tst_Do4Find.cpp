/*
 * Checks a search over a program's text that matches the needle literally and ignores letter case.
 * For each hit it reports the start, line, column, line text, length and the block the hit falls
 * in. Blocks are given as start offsets counted in the file's bytes, so a match that follows
 * two-byte characters must still land in the right block. The fixture tests load every_type.DO4
 * into a Do4Document and take the offsets from its blocks in mBlock order, so a hit's block is an
 * index into mBlock.
 */
#include "do4/editor/Do4Find.h"

#include "common/Common.h"
#include "do4/model/Do4Document.h"

#include <QFile>
#include <QTest>

class tst_Do4Find : public QObject
{
    Q_OBJECT

private:
    // Block start offsets in mBlock order, the form Do4Find takes them in.
    static QList<qint32> Positions(const Do4Document &doc)
    {
        QList<qint32> pos;
        for (const auto &b : doc.mBlock)
            pos.append(b->mPos);
        return pos;
    }
    // Index of the first block whose name matches exactly, or -1 when no block has that name.
    static int IndexNamed(const Do4Document &doc, const QString &name)
    {
        for (qsizetype i = 0; i < doc.mBlock.size(); ++i)
            if (doc.mBlock[i]->mNameUTF == name)
                return int(i);
        return -1;
    }
    // A missing fixture ends the whole run through qFatal rather than failing one test.
    static Do4Document Load()
    {
        QFile file(QStringLiteral(RORU_DO4_FIXTURES "/every_type.DO4"));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("fixture missing");
        Do4Document doc;
        doc.ShowData(file.fileName(), file.readAll());
        return doc;
    }

private slots:
    void initTestCase() { Common::InitGlobals(); }

    void literalSearch_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QList<qsizetype>>("starts");
        // Offsets count QString characters, with CR and LF counting one each: "(" is at 3, "." at
        // 10 and the backslash at 12.
        QTest::newRow("paren") << "(" << QList<qsizetype> {3};
        QTest::newRow("dot") << "." << QList<qsizetype> {10};
        QTest::newRow("backslash") << "\\" << QList<qsizetype> {12};
        QTest::newRow("star") << "*" << QList<qsizetype> {};
        QTest::newRow("pattern text is not a pattern") << "a.c" << QList<qsizetype> {};
        QTest::newRow("letter case ignored") << "ABC" << QList<qsizetype> {0, 15};
        QTest::newRow("empty finds nothing") << "" << QList<qsizetype> {};
        // The run "aaa" starts at 18; after that hit the search goes on at 20, where only one "a"
        // is left, so 19 is never reported.
        QTest::newRow("matches do not overlap") << "aa" << QList<qsizetype> {18};
    }
    void literalSearch()
    {
        QFETCH(QString, needle);
        QFETCH(QList<qsizetype>, starts);
        // A single block at 0 puts every hit in block 0.
        Do4Find find(QStringLiteral("abc(x)y\r\nz.q\\\r\nABCaaa"), {0}, needle);
        QList<qsizetype> got;
        for (const auto &hit : find.All())
            got.append(hit.start);
        QCOMPARE(got, starts);
    }

    void linesAndColumns()
    {
        // CR LF, a bare LF and a bare CR each end one line.
        const QString text = QStringLiteral("key one\r\n日本語key\nx\rkey key");
        Do4Find find(text, {0}, QStringLiteral("KEY"));
        const QList<Do4Find::Hit> hits = find.All();
        QCOMPARE(hits.size(), 4);
        // Lines count from 0, columns from 1.
        QCOMPARE(hits[0].line, 0);
        QCOMPARE(hits[0].column, 1);
        QCOMPARE(hits[0].lineText, QStringLiteral("key one"));
        QCOMPARE(hits[1].line, 1);
        QCOMPARE(hits[1].column, 4); // each Japanese character counts once
        QCOMPARE(hits[1].lineText, QStringLiteral("日本語key"));
        // The length is the needle's, three characters.
        QCOMPARE(hits[1].length, 3);
        QCOMPARE(hits[2].line, 3);
        QCOMPARE(hits[2].column, 1);
        QCOMPARE(hits[3].line, 3);
        QCOMPARE(hits[3].column, 5);
        QCOMPARE(hits[3].lineText, QStringLiteral("key key"));
    }

    void blockByCardBytes()
    {
        // Two-byte names before a match must not pull it into an earlier block.
        const QString text = QStringLiteral("hdr\r\n\r\n名前名前\r\n\r\nfind");
        // header 3 bytes + gap 4: block 1 at 7; 8 bytes + gap: block 2 at 19.
        Do4Find find(text, {0, 7, 19}, QStringLiteral("find"));
        // "find" begins at byte 19 but at character 15; counted in characters it would fall before
        // 19 and land in block 1.
        QCOMPARE(find.Next().block, 2);
        Do4Find inName(text, {0, 7, 19}, QStringLiteral("前名"));
        // "前名" begins at byte 9, which lies between 7 and 19.
        QCOMPARE(inName.Next().block, 1);
        Do4Find header(text, {0, 7, 19}, QStringLiteral("hdr"));
        QCOMPARE(header.Next().block, 0);
    }

    void blockOfEachNameInFixture_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"立つ", "比べる", "Bits", "Set", "呼ぶ", "Voice", "Write", "メモ",
                 "Wait", "   END   "})
            QTest::newRow(name) << QString::fromUtf8(name);
    }
    void blockOfEachNameInFixture()
    {
        QFETCH(QString, name);
        Do4Document doc = Load();
        Do4Find find(doc.mDataNowUTF, Positions(doc), QStringLiteral("name=\"%1\"").arg(name));
        QVERIFY(find.HasNext());
        const Do4Find::Hit hit = find.Next();
        QCOMPARE(hit.block, IndexNamed(doc, name));
        QCOMPARE(hit.column, 9); // after a tab and "<block "
        QVERIFY(hit.lineText.startsWith(QStringLiteral("\t<block name=\"")));
        // A second hit would mean the name attribute occurs twice in the fixture.
        QVERIFY(!find.HasNext());
    }

    void findAfterEditFollowsTheCurrentProgram()
    {
        Do4Document doc = Load();
        const int stand = IndexNamed(doc, QStringLiteral("立つ"));
        // Longer two-byte names move every later block.
        doc.mBlock[stand]->mNameUTF = QStringLiteral("立つ立つ立つ立つ立つ立つ");
        // The later search for the lengthened name succeeds only if ApplyBlockPos has brought the
        // new name into mDataNowUTF and moved the later blocks' positions.
        doc.ApplyBlockPos();
        for (const QString &name : {QStringLiteral("Bits"), QStringLiteral("   END   ")}) {
            Do4Find find(doc.mDataNowUTF, Positions(doc), QStringLiteral("name=\"%1\"").arg(name));
            QCOMPARE(find.Next().block, IndexNamed(doc, name));
        }
        Do4Find edited(doc.mDataNowUTF, Positions(doc), QStringLiteral("立つ立つ立つ"));
        // The needle is part of the twelve-character name, so its first hit lies in the edited
        // block.
        QCOMPARE(edited.Next().block, stand);
    }
};

QTEST_GUILESS_MAIN(tst_Do4Find)
#include "tst_Do4Find.moc"
