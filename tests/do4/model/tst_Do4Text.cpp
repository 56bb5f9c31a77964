/*
 * Unit tests for Do4Text covering a case-ignoring search for the text between two markers, two
 * number parsers and a line-end converter. Qt pairs each _data method with the test of the same
 * name and runs that test once per row. Between is checked against fixed rows and against
 * Common::Between on a generated set of texts. QTEST_GUILESS_MAIN runs the tests without a GUI.
 */
#include "do4/model/Do4Text.h"

#include "common/Common.h"

#include <QtTest>

class tst_Do4Text : public QObject
{
    Q_OBJECT

private slots:
    void between_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("close");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "a<x>b</x>"
                               << "<x>"
                               << "</x>"
                               << "b";
        QTest::newRow("letter case ignored") << "<X>b</x>"
                                             << "<x>"
                                             << "</X>"
                                             << "b";
        // The result stops at a later open marker even when a close marker follows it.
        QTest::newRow("second open cuts first") << "<x>ab<x>c</x>"
                                                << "<x>"
                                                << "</x>"
                                                << "ab";
        // The expected value is "ab", not "a", so the cut at the second open happens before the
        // close is searched for. A close that crosses that cut is then not found, and the rest up
        // to the cut is returned, as in the "no close" row.
        QTest::newRow("close straddling the second open") << "<x>ab<x>c"
                                                          << "<x>"
                                                          << "b<x"
                                                          << "ab";
        QTest::newRow("no open") << "abc"
                                 << "<x>"
                                 << "</x>"
                                 << "";
        QTest::newRow("no close") << "<x>abc"
                                  << "<x>"
                                  << "</x>"
                                  << "abc";
        // Letter case is ignored in the marker, and the non-ASCII character comes back unchanged.
        QTest::newRow("japanese kept") << QString::fromUtf8("n=\"\u6b69\"") << "N=\""
                                       << "\"" << QString::fromUtf8("\u6b69");
    }
    void between()
    {
        QFETCH(QString, text);
        QFETCH(QString, open);
        QFETCH(QString, close);
        QFETCH(QString, expected);
        QCOMPARE(Do4Text::Folded(text).Between(open, close), expected);
    }

    // The reader's search must agree with the shared helper on every text
    // built from pieces that overlap the markers in every way.
    void betweenAgreesWithTheSharedHelper()
    {
        const QStringList tokens = {"<x>", "</X>", "a", "b<x", "x>", "<"};
        const QList<std::pair<QString, QString>> markers
            = {{"<x>", "</x>"}, {"<x>", "b<x"}, {"x", "x"}, {"<X", ">"}};
        QList<QString> texts = {QString()};
        // Each pass appends every token to every text kept so far, so five passes give all joins
        // of up to five tokens. Joins can repeat, for example "<" + "x>" equals the token "<x>",
        // which is why removeDuplicates runs after each pass.
        for (int length = 0; length < 5; ++length) {
            QList<QString> longer;
            for (const QString &t : std::as_const(texts))
                for (const QString &token : tokens)
                    longer.append(t + token);
            texts += longer;
            texts.removeDuplicates();
        }
        for (const QString &text : std::as_const(texts))
            for (const auto &[open, close] : markers)
                QCOMPARE(
                    Do4Text::Folded(text).Between(open, close), Common::Between(text, open, close));
    }

    void numbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("hex");
        QTest::addColumn<qint64>("plain");
        QTest::newRow("word") << "0x00ff" << qint64(255) << qint64(0);
        QTest::newRow("capital X and digits") << "0XFF" << qint64(255) << qint64(0);
        QTest::newRow("address") << "0x00000121" << qint64(289) << qint64(0);
        QTest::newRow("decimal") << " 10" << qint64(10) << qint64(10);
        QTest::newRow("fraction dropped") << "1.9" << qint64(1) << qint64(1);
        QTest::newRow("negative") << "-5x" << qint64(-5) << qint64(-5);
        // The 'x' ends the decimal read, so Number gives 10 while HexNumber gives 1.
        QTest::newRow("marker ends a decimal") << "10x5" << qint64(1) << qint64(10);
        // Both parsers read the "&h" prefix as hexadecimal.
        QTest::newRow("ampersand h") << "&h1F" << qint64(31) << qint64(31);
        QTest::newRow("nothing") << "x" << qint64(0) << qint64(0);
        // Twenty nines overflow qint64, and both parsers clamp to INT64_MAX instead of wrapping.
        QTest::newRow("saturates")
            << "99999999999999999999" << qint64(INT64_MAX) << qint64(INT64_MAX);
    }
    void numbers()
    {
        QFETCH(QString, text);
        QFETCH(qint64, hex);
        QFETCH(qint64, plain);
        QCOMPARE(Do4Text::HexNumber(text), hex);
        QCOMPARE(Do4Text::Number(text), plain);
    }

    void lineEnds()
    {
        // A lone \r, a lone \n and \r\n each become \r\n. The trailing "\n\r" therefore counts as
        // two line ends.
        QCOMPARE(Do4Text::CrLfLineEnds("a\rb\nc\r\nd\n\r"), QString("a\r\nb\r\nc\r\nd\r\n\r\n"));
        // An existing \r\n is kept as one line end and is not doubled.
        QCOMPARE(Do4Text::CrLfLineEnds("a\r\n"), QString("a\r\n"));
    }
};

QTEST_GUILESS_MAIN(tst_Do4Text)
#include "tst_Do4Text.moc"
