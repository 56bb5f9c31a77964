#include "pose/LeaderLines.h"

#include "common/Common.h"

namespace LeaderLines {

namespace {
struct Row
{
    int label; // angle label index = servo ID - 1
    bool right;
    int endX;
    int endY;
    bool endFromStart; // endY is added to the line's start height
};

// Joint points of the picture drawn at half size in a 300 x 400 canvas.
constexpr Row kRows[] = {
    {1, false, 120, 225, false},
    {2, false, 120, 240, false},
    {3, false, 90, 295, false},
    {4, false, 75, 330, false},
    {5, false, 73, 348, false},
    {15, false, 137, 131, false},
    {16, false, 110, 140, false},
    {17, false, 73, 165, false},
    {13, false, 135, 102, true},
    {14, false, 135, 67, true},
    {12, true, 175, 102, true},
    {11, true, 163, -10, true},
    {6, true, 190, 225, false},
    {7, true, 190, 240, false},
    {8, true, 200, 295, false},
    {9, true, 205, 325, false},
    {10, true, 205, 348, false},
    {18, true, 190, 130, false},
    {19, true, 220, 140, false},
    {20, true, 252, 170, false},
};
} // namespace

QList<QLine> For(
    int canvasTop, int canvasWidth, const std::array<int, Common::kServoCount> &labelTops)
{
    QList<QLine> lines;
    for (const Row &row : kRows) {
        const int y1 = labelTops[row.label] - canvasTop + 8;
        const int x1 = row.right ? canvasWidth : 0;
        const int y2 = row.endFromStart ? y1 + row.endY : row.endY;
        lines.append(QLine(x1, y1, row.endX, y2));
    }
    return lines;
}

} // namespace LeaderLines
