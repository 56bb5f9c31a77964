/*
 * Pins LeaderLines::For to a fixed table of label tops. It checks the exact lines drawn for a
 * 300-wide canvas, and that a wider canvas moves only the start of lines that are not anchored at
 * x = 0.
 */
#include "pose/LeaderLines.h"

#include <QtTest>

namespace {
// Label tops of the laid-out window, index = ID - 1.
constexpr std::array<int, 24> kLabelTops = {554, 307, 342, 377, 412, 447, 307, 342, 377, 412, 447,
    267, 72, 70, 108, 157, 192, 227, 157, 192, 227, 524, 559, 556};
} // namespace

class tst_LeaderLines : public QObject
{
    Q_OBJECT

private slots:
    void linesOfTheLaidOutWindow()
    {
        // Twenty lines come from twenty-four label tops: the first ten start at the left edge, x =
        // 0, and the last ten start at the canvas width, 300.
        const QList<QLine> expected = {
            {0, 243, 120, 225},
            {0, 278, 120, 240},
            {0, 313, 90, 295},
            {0, 348, 75, 330},
            {0, 383, 73, 348},
            {0, 93, 137, 131},
            {0, 128, 110, 140},
            {0, 163, 73, 165},
            {0, 6, 135, 108},
            {0, 44, 135, 111},
            {300, 8, 175, 110},
            {300, 203, 163, 193},
            {300, 243, 190, 225},
            {300, 278, 190, 240},
            {300, 313, 200, 295},
            {300, 348, 205, 325},
            {300, 383, 205, 348},
            {300, 93, 190, 130},
            {300, 128, 220, 140},
            {300, 163, 252, 170},
        };
        QCOMPARE(LeaderLines::For(72, 300, kLabelTops), expected);
    }

    void onlyRightStartsFollowTheCanvasWidth()
    {
        const QList<QLine> narrow = LeaderLines::For(72, 300, kLabelTops);
        const QList<QLine> wide = LeaderLines::For(72, 400, kLabelTops);
        for (qsizetype i = 0; i < narrow.size(); ++i) {
            QCOMPARE(wide[i].p2(), narrow[i].p2());
            // End points stay put as the width grows from 300 to 400; a start at 0 stays at 0, and
            // any other start moves to 400.
            QCOMPARE(wide[i].x1(), narrow[i].x1() == 0 ? 0 : 400);
        }
    }
};

QTEST_GUILESS_MAIN(tst_LeaderLines)
#include "tst_LeaderLines.moc"
