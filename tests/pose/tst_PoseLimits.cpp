/*
 * Checks the joint limit tables, their conversion to slider ranges, the neck pair's coupling rule
 * and the arithmetic that mirrors ID 14 and ID 15, all on plain values with no window. A slider
 * runs from 0 to 3000 and sits at 1500 for angle 0. A servo's direction decides whether a rising
 * angle raises or lowers its slider.
 */
#include "pose/PoseLimits.h"

#include <QtTest>

namespace {
// Directions of the robot's servos, index = ID - 1.
constexpr int kDirections[24]
    = {1, -1, -1, -1, 1, -1, -1, 1, 1, -1, -1, -1, -1, -1, 1, 1, -1, 1, -1, 1, 1, 1, 1, 1};
} // namespace

class tst_PoseLimits : public QObject
{
    Q_OBJECT

private slots:
    void jointRangesBecomeSliderRanges_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        // Each expected range is 1500 plus direction times each limit angle, ordered low to high;
        // ID 4 has direction -1, so 350..1820 stands for angles 1150 down to -320.
        QTest::newRow("ID 2 full travel") << 2 << 0 << 3000;
        QTest::newRow("ID 4 reverse, lopsided") << 4 << 350 << 1820;
        QTest::newRow("ID 5 forward, lopsided") << 5 << 1080 << 2350;
        QTest::newRow("ID 6 reverse") << 6 << 1350 << 2350;
        QTest::newRow("ID 9 mirror of 4") << 9 << 350 << 1820;
        QTest::newRow("ID 11") << 11 << 650 << 1650;
        QTest::newRow("ID 15 neck") << 15 << 1280 << 1580;
        QTest::newRow("ID 18") << 18 << 1450 << 2400;
        QTest::newRow("ID 21") << 21 << 600 << 1550;
    }
    void jointRangesBecomeSliderRanges()
    {
        QFETCH(int, id);
        QFETCH(int, min);
        QFETCH(int, max);
        const auto limits = PoseLimits::JointLimits(id);
        QVERIFY(limits);
        const PoseLimits::SliderRange range
            = PoseLimits::SliderRangeFor(*limits, kDirections[id - 1]);
        QCOMPARE(range.min, min);
        QCOMPARE(range.max, max);
    }

    void servosWithoutFixedLimits_data()
    {
        QTest::addColumn<int>("id");
        // IDs 0 and 25 lie outside 1..24, IDs 1 and 22 to 24 get no fixed range, and ID 14 gets
        // none because its range comes from the neck table at ID 15's angle instead.
        for (int id : {0, 1, 14, 22, 23, 24, 25})
            QTest::newRow(qPrintable(QString("ID %1").arg(id))) << id;
    }
    void servosWithoutFixedLimits()
    {
        QFETCH(int, id);
        QVERIFY(!PoseLimits::JointLimits(id));
    }

    void neckRangeOfId14FromTheLimitTables_data()
    {
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        // Rows 0, 21, 22 and 30 of the neck table, in tenths of a degree.
        QTest::newRow("ID 15 at its lowest") << -80 << 580 << 920 << 1580;
        // With direction -1 the bounds swap: min is 1500 - high and max is 1500 - low, so
        // -260..420 gives 1500 - 420 = 1080 and 1500 + 260 = 1760.
        QTest::newRow("ID 15 just below zero") << -260 << 420 << 1080 << 1760;
        QTest::newRow("ID 15 at zero") << -270 << 410 << 1090 << 1770;
        QTest::newRow("ID 15 at its highest") << -350 << 280 << 1220 << 1850;
    }
    void neckRangeOfId14FromTheLimitTables()
    {
        QFETCH(int, low);
        QFETCH(int, high);
        QFETCH(int, min);
        QFETCH(int, max);
        const PoseLimits::SliderRange range = PoseLimits::SliderRangeFor({low, high}, -1);
        QCOMPARE(range, (PoseLimits::SliderRange {min, max}));
    }

    void neckTargetsMirrorTheTwoServos()
    {
        // Neck angle 220 puts ID 14 (direction -1) at 1500 - 220 = 1280 and ID 15 (direction 1) at
        // angle -220, also slider 1280, so the mirrored sliders coincide.
        const PoseLimits::NeckTargets t = PoseLimits::NeckTargetsFor(220, -1, 1);
        QCOMPARE(t.slider14, 1280);
        QCOMPARE(t.slider15, 1280);
        QVERIFY(PoseLimits::NeckCoupled(t.slider14, t.slider15, -1, 1));
    }

    void coupling_data()
    {
        QTest::addColumn<int>("slider14");
        QTest::addColumn<int>("slider15");
        QTest::addColumn<bool>("coupled");
        // Coupled means ID 14's angle is the negative of ID 15's: 1550 on both gives -50 and +50,
        // while 1450 gives +50 on both, and 1551 is off by one tenth.
        QTest::newRow("both centred") << 1500 << 1500 << true;
        QTest::newRow("14 at -50, 15 at 50") << 1550 << 1550 << true;
        QTest::newRow("14 at 50, 15 at 50") << 1450 << 1550 << false;
        QTest::newRow("one tenth apart") << 1551 << 1550 << false;
    }
    void coupling()
    {
        QFETCH(int, slider14);
        QFETCH(int, slider15);
        QFETCH(bool, coupled);
        QCOMPARE(PoseLimits::NeckCoupled(slider14, slider15, -1, 1), coupled);
    }

    void coupleFromId15()
    {
        // ID 15 at angle 50: the pair is coupled by giving ID 14 the angle -50.
        QCOMPARE(PoseLimits::NeckAngleFrom15(1550, 1), -50);
        // From neck angle -50, ID 14 goes to 1500 + 50 = 1550 and ID 15 to angle 50, also 1550,
        // which is the coupled pair.
        const PoseLimits::NeckTargets t = PoseLimits::NeckTargetsFor(-50, -1, 1);
        QCOMPARE(t.slider14, 1550);
        QCOMPARE(t.slider15, 1550);
    }
};

// QTEST_GUILESS_MAIN runs the slots under a core application, which is enough because nothing here
// creates widgets.
QTEST_GUILESS_MAIN(tst_PoseLimits)
#include "tst_PoseLimits.moc"
