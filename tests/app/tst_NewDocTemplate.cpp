/*
 * Checks the built-in new-document template two ways: DO4Template's stored text, which has bare
 * carriage returns, and NewDocumentText, which the tests expect to have CR LF line ends. One test
 * pins the byte offsets where records begin, so the jump addresses in the text land on them. The
 * other splits the text into lines and compares chosen lines byte for byte.
 */
#include "do4/model/NewDocTemplate.h"

#include <QtTest>

class tst_NewDocTemplate : public QObject
{
    Q_OBJECT
private slots:
    void storedWithCarriageReturnsOnly();
    void recordsStartWhereTheJumpsPoint_data();
    void recordsStartWhereTheJumpsPoint();
    void linesAsWritten_data();
    void linesAsWritten();
};

void tst_NewDocTemplate::storedWithCarriageReturnsOnly()
{
    const QByteArray stored = DO4Template().toLatin1();
    QCOMPARE(stored.size(), 1418);
    QCOMPARE(stored.count('\r'), 33);
    QCOMPARE(stored.count('\n'), 0);
    QVERIFY(stored.endsWith("\r\r\r"));
}

void tst_NewDocTemplate::recordsStartWhereTheJumpsPoint_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("header") << 0 << QByteArray("<medit>\r\n\t<format data=\"1\"/>\r\n");
    QTest::newRow("START") << 44 << QByteArray("<medit>\r\n\t<block name=\"\" type=\"3\"");
    // 0x121 is 289 and 0xa8 is 168, the offsets of the POSE and END rows, so each jump points at
    // the start of a record.
    QTest::newRow("START jumps to 0x121") << 138 << QByteArray("<jump adr=\"0x00000121\"/>\r\n");
    QTest::newRow("END at 0xa8") << 168 << QByteArray("<medit>\r\n\t<block name=\"   END   \"");
    QTest::newRow("POSE at 0x121") << 289 << QByteArray("<medit>\r\n\t<block name=\"POSE 0\"");
    QTest::newRow("POSE jumps to 0xa8") << 1421 << QByteArray("<jump adr=\"0x000000a8\"/>\r\n");
}

void tst_NewDocTemplate::recordsStartWhereTheJumpsPoint()
{
    QFETCH(int, offset);
    QFETCH(QByteArray, line);
    const QByteArray text = NewDocumentText();
    // 1418 stored bytes plus one line feed for each of the 33 carriage returns gives 1451.
    QCOMPARE(text.size(), 1451);
    QCOMPARE(text.mid(offset, line.size()), line);
}

void tst_NewDocTemplate::linesAsWritten_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("line");
    const QByteArray pair = QByteArray("0x0000,0x0064,").repeated(12);
    // Row names count lines from 1, while the index counts from 0.
    QTest::newRow("22: servo pairs") << 21 << "\t" + pair;
    QTest::newRow("23: servo pairs") << 22 << "\t" + pair;
    QTest::newRow("24: eye lights") << 23
                                    << "\t" + QByteArray("0x0000,").repeated(16)
            + "0x00aa,0x004b,0x0000,0x00aa,0x004b,0x0000,0x0000,0x0000,";
    QTest::newRow("25: zeros") << 24 << "\t" + QByteArray("0x0000,").repeated(24);
    QTest::newRow("27: no comma at the end")
        << 26 << QByteArray("\t0x0000,0x0000,0x0000,0x0000,0x0000,0x0000,0x0000,0x0000");
    QTest::newRow("29: time") << 28
                              << QByteArray("<mem_w size=\"2\" adr=\"0x0b00\">0x000a</mem_w>");
    QTest::newRow("30: wait") << 29 << QByteArray("<wait size=\"1\" adr=\"0x0b43\"/>");
    QTest::newRow("32: empty") << 31 << QByteArray();
    QTest::newRow("33: empty") << 32 << QByteArray();
}

void tst_NewDocTemplate::linesAsWritten()
{
    QFETCH(int, index);
    QFETCH(QByteArray, line);
    QByteArray text = NewDocumentText();
    QVERIFY(text.endsWith("\r\n"));
    // Dropping the final CR LF before splitting on LF leaves 33 pieces, each still ending in CR
    // except the last. The stored ending of three CRs therefore gives indexes 31 and 32 as empty
    // lines.
    text.chop(2);
    const QList<QByteArray> lines = text.split('\n');
    QCOMPARE(lines.size(), 33);
    for (const QByteArray &l : lines)
        QVERIFY(l.endsWith('\r') || &l == &lines.last());
    QByteArray got = lines[index];
    if (got.endsWith('\r'))
        got.chop(1);
    QCOMPARE(got, line);
}

QTEST_GUILESS_MAIN(tst_NewDocTemplate)
#include "tst_NewDocTemplate.moc"
