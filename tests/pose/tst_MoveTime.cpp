/*
 * Checks which typed move times MoveTime::ParseMs accepts: plain digits, with blanks allowed
 * around them, from 0 up to 327670. Signs, fractions, commas, brackets, letters, empty text and
 * ten-digit text are refused.
 */
#include "pose/MoveTime.h"

#include <QtTest>

class tst_MoveTime : public QObject
{
    Q_OBJECT

private slots:
    void typedTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("ms"); // -1: refused
        QTest::newRow("from the list") << "400" << 400;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("blanks around") << " 405 " << 405;
        QTest::newRow("longest the wire carries") << "327670" << 327670;
        QTest::newRow("one past it") << "327671" << -1;
        QTest::newRow("would wrap") << "400000" << -1;
        QTest::newRow("negative") << "-100" << -1;
        QTest::newRow("letters") << "abc" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("fraction") << "400.5" << -1;
        QTest::newRow("comma breaks pose text") << "4,00" << -1;
        QTest::newRow("bracket breaks pose text") << "400)" << -1;
        QTest::newRow("plus sign") << "+400" << -1;
        // Refused although its value is 400, so the text's length is checked and not only its
        // number.
        QTest::newRow("many digits") << "0000000400" << -1;
    }
    void typedTimes()
    {
        QFETCH(QString, text);
        QFETCH(int, ms);
        // value_or(-1) turns a refused text into the table's -1.
        QCOMPARE(MoveTime::ParseMs(text).value_or(-1), ms);
    }
};

QTEST_GUILESS_MAIN(tst_MoveTime)
#include "tst_MoveTime.moc"
