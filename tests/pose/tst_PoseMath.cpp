/*
 * Checks the pure conversions between servo angles and slider positions, the step size chosen from
 * modifier keys, and arrow stepping clamped to a range. Angles are in tenths of a degree. A slider
 * sits at 1500 plus direction times angle, so the two directions mirror each other around 1500.
 */
#include "pose/PoseMath.h"

#include <QtTest>

class tst_PoseMath : public QObject
{
    Q_OBJECT

private slots:
    void slidersAndAnglesAreInverse_data()
    {
        QTest::addColumn<int>("angle");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("slider");
        // 1500 - (-250) = 1750 on a reverse servo and 1500 + (-250) = 1250 on a forward one; the
        // second check below turns each slider back into the same angle.
        QTest::newRow("reverse servo at -250") << -250 << -1 << 1750;
        QTest::newRow("forward servo at -250") << -250 << 1 << 1250;
        QTest::newRow("sit-down ID 4") << 115 << -1 << 1385;
        QTest::newRow("centre") << 0 << -1 << 1500;
        QTest::newRow("travel end") << 1500 << 1 << 3000;
    }
    void slidersAndAnglesAreInverse()
    {
        QFETCH(int, angle);
        QFETCH(int, direction);
        QFETCH(int, slider);
        QCOMPARE(PoseMath::SliderFromAngle(angle, direction), slider);
        QCOMPARE(PoseMath::AngleFromSlider(slider, direction), angle);
    }

    void realAnglesDropTheFractionTowardZero_data()
    {
        QTest::addColumn<double>("angle");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("slider");
        // 1500 - 12.5 is 1487.5, expected as 1487; the forward servo gives 1512.5, expected as
        // 1512.
        QTest::newRow("12.5 on a reverse servo") << 12.5 << -1 << 1487;
        QTest::newRow("12.5 on a forward servo") << 12.5 << 1 << 1512;
        // Out-of-range reals end on the 0..3000 travel: direction -1 turns 1e300 into a slider far
        // below 0, which stops at 0, and NaN lands on the centre, 1500.
        QTest::newRow("huge number stays on the travel") << 1e300 << 1 << 3000;
        QTest::newRow("huge negative number") << 1e300 << -1 << 0;
        QTest::newRow("not a number") << std::nan("") << 1 << 1500;
    }
    void realAnglesDropTheFractionTowardZero()
    {
        QFETCH(double, angle);
        QFETCH(int, direction);
        QFETCH(int, slider);
        QCOMPARE(PoseMath::SliderFromRealAngle(angle, direction), slider);
    }

    void arrowStepShiftWins_data()
    {
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("alt");
        QTest::addColumn<int>("step");
        // No modifier gives 10, Alt gives 1, Shift gives 100, and Shift with Alt still gives 100.
        QTest::newRow("plain") << false << false << 10;
        QTest::newRow("alt") << false << true << 1;
        QTest::newRow("shift") << true << false << 100;
        QTest::newRow("shift and alt") << true << true << 100;
    }
    void arrowStepShiftWins()
    {
        QFETCH(bool, shift);
        QFETCH(bool, alt);
        QFETCH(int, step);
        QCOMPARE(PoseMath::ArrowStep(shift, alt), step);
    }

    void servoArrowsMoveTheAngleAndStayInRange_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("expected"); // -1: nothing changes
        // Up raises the angle, so the slider moves by direction times step: 1500 - 100 = 1400 on a
        // reverse servo, 1500 + 1 on a forward one.
        QTest::newRow("up on a reverse servo lowers the slider")
            << 1500 << -1 << 100 << true << 1400;
        QTest::newRow("down on a reverse servo raises it") << 1500 << -1 << 10 << false << 1510;
        QTest::newRow("up on a forward servo") << 1500 << 1 << 1 << true << 1501;
        // 2395 + 10 overshoots the 1000..2400 range and stops at 2400; 1005 - 10 on the reverse
        // servo stops at 1000.
        QTest::newRow("clamped at the maximum") << 2395 << 1 << 10 << true << 2400;
        QTest::newRow("clamped at the minimum") << 1005 << -1 << 10 << true << 1000;
        // Already at 2400, another step up yields no value at all, which value_or below turns into
        // -1.
        QTest::newRow("at the end nothing changes") << 2400 << 1 << 10 << true << -1;
    }
    void servoArrowsMoveTheAngleAndStayInRange()
    {
        QFETCH(int, value);
        QFETCH(int, direction);
        QFETCH(int, step);
        QFETCH(bool, up);
        QFETCH(int, expected);
        const std::optional<int> v
            = PoseMath::SteppedServoValue(value, 1000, 2400, direction, step, up);
        QCOMPARE(v.value_or(-1), expected);
    }

    void neckArrowsClampAtTheEnds()
    {
        // -30 - 100 = -130 stops at the lower bound -80, 215 + 10 stops at 220, and a step up from
        // 220 returns an empty optional.
        QCOMPARE(PoseMath::SteppedValue(-30, -80, 220, 100, false).value_or(-999), -80);
        QCOMPARE(PoseMath::SteppedValue(215, -80, 220, 10, true).value_or(-999), 220);
        QVERIFY(!PoseMath::SteppedValue(220, -80, 220, 1, true));
    }
};

QTEST_GUILESS_MAIN(tst_PoseMath)
#include "tst_PoseMath.moc"
