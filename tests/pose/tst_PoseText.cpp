/*
 * Checks the text form of a pose in both directions: a Move( line with one field per servo and the
 * move time last. Writing takes up to 24 optional angles and puts x for each servo not in use.
 * Reading returns the servo fields and tolerates case, text around the brackets, and too few or
 * too many fields. Each angle is taken from the number at the start of its field.
 */
#include "pose/PoseText.h"

#include <QtTest>

class tst_PoseText : public QObject
{
    Q_OBJECT

private:
    // Indexes 1 to 20, IDs 2 to 21, hold angle 0 and the rest stay empty, the same servos the
    // window checks when it opens.
    static PoseText::PoseAngles DefaultInUse()
    {
        PoseText::PoseAngles angles;
        for (int i = 1; i <= 20; ++i)
            angles[i] = 0;
        return angles;
    }

private slots:
    void writesTheLine_data()
    {
        QTest::addColumn<PoseText::PoseAngles>("angles");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("text");
        QTest::newRow("check boxes as created")
            << DefaultInUse() << "400"
            << "Move(x,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,x,x,x,400)";
        PoseText::PoseAngles two;
        two[1] = -250;
        two[2] = 35;
        QTest::newRow("two servos")
            << two << "400"
            << "Move(x,-250,35,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,400)";
        // An empty time leaves nothing between the last comma and the bracket.
        QTest::newRow("none in use, empty time")
            << PoseText::PoseAngles {} << ""
            << "Move(x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,)";
    }
    void writesTheLine()
    {
        QFETCH(PoseText::PoseAngles, angles);
        QFETCH(QString, time);
        QFETCH(QString, text);
        QCOMPARE(PoseText::Make(angles, time), text);
    }

    void readsTheFieldsBack()
    {
        PoseText::PoseAngles angles = DefaultInUse();
        // Index 7 is cleared to show that a servo inside the default set can still come out as x;
        // 1500 and -1500 exercise the widest angles.
        angles[0] = 1500;
        angles[3] = -250;
        angles[23] = -1500;
        angles[7] = std::nullopt;
        const QList<PoseText::Field> fields = PoseText::ServoFields(PoseText::Make(angles, "400"));
        // One field comes back for each of the 24 servos; the time after them is not a servo
        // field.
        QCOMPARE(fields.size(), 24);
        for (int i = 0; i < 24; ++i) {
            QCOMPARE(fields[i].index, i);
            QCOMPARE(fields[i].inUse, angles[i].has_value());
            // Angles are compared as reals because a field holds the parsed number.
            if (angles[i])
                QCOMPARE(fields[i].angle, double(*angles[i]));
        }
    }

    void fieldCounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("inUse"); // one character per field returned
        // Three values before the time give three fields, and the x in the middle is the only one
        // not in use.
        QTest::newRow("fewer fields: the last is the time") << "Move(1,x,3,400)" << 3
                                                            << "10"
                                                               "1";
        // Fields past the 24th are dropped even though the last would otherwise be the time.
        QTest::newRow("more fields: only 24 servos")
            << "Move(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27)" << 24
            << QString(24, '1');
        // Text before move( is skipped, X counts as unused like x, 6 is the time, and nothing
        // after the bracket is read.
        QTest::newRow("lower case, capital X, text after the bracket")
            << "xx move(X,5,6)tail,1,2" << 2 << "01";
        QTest::newRow("no fields") << "Move(400)" << 0 << "";
        QTest::newRow("no Move at all") << "Mode(1,2,3)" << 0 << "";
    }
    void fieldCounts()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QString, inUse);
        const QList<PoseText::Field> fields = PoseText::ServoFields(text);
        QCOMPARE(fields.size(), count);
        QString pattern;
        for (const PoseText::Field &f : fields)
            pattern += f.inUse ? '1' : '0';
        QCOMPARE(pattern, inUse);
    }

    void numbersAtTheStartOfAField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::newRow("plain") << "-250" << -250.0;
        QTest::newRow("fraction") << "12.5" << 12.5;
        // Parsing skips leading blanks and stops at the first character that cannot continue the
        // number; text with no number at all reads as 0.
        QTest::newRow("leading blank and trailing junk") << " 35abc" << 35.0;
        QTest::newRow("not a number") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("sign alone") << "-" << 0.0;
        QTest::newRow("fraction without whole part") << ".5" << 0.5;
        // &h starts a hexadecimal number, so &h10 is 16.
        QTest::newRow("hexadecimal") << "&h10" << 16.0;
        QTest::newRow("exponent") << "1e2" << 100.0;
        // An e with no digits after it ends the number at 3.
        QTest::newRow("e not followed by digits") << "3e" << 3.0;
        // A value beyond a double's range reads as 0, not as infinity.
        QTest::newRow("overflowing exponent") << "1e999" << 0.0;
        QTest::newRow("hexadecimal beyond a double") << "&h" + QString(300, 'f') << 0.0;
    }
    void numbersAtTheStartOfAField()
    {
        QFETCH(QString, text);
        QFETCH(double, number);
        const QList<PoseText::Field> fields
            = PoseText::ServoFields(QStringLiteral("Move(") + text + QStringLiteral(",400)"));
        QCOMPARE(fields.size(), 1);
        QCOMPARE(fields[0].angle, number);
    }
};

QTEST_GUILESS_MAIN(tst_PoseText)
#include "tst_PoseText.moc"
