// Draws the program's window pictures into the resources folders named on the
// command line. Every picture is drawn here from scratch, so the set can be
// remade (and changed) from the sources alone.

#include "common/Limbs.h"

#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRadialGradient>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// One picture to write: its file name, whose suffix picks the saved format, its pixel size, the
// function that paints it, and whether its canvas has alpha.
struct Picture
{
    const char *name;
    int width;
    int height;
    std::function<void(QPainter &)> draw;
    // False by default; only the two full-frame backgrounds set it.
    bool opaque = false;
};

QImage Canvas(int width, int height, bool opaque)
{
    // Opaque pictures get RGB32 filled white, the rest premultiplied ARGB filled transparent, so
    // pixels left unpainted stay see-through in the PNG; the fill is needed because a new QImage's
    // pixels are not initialised.
    QImage image(
        width, height, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    image.fill(opaque ? Qt::white : Qt::transparent);
    return image;
}

// ---------------------------------------------------------------- servo tester

void ServoTesterBackground(QPainter &p)
{
    // Runs top to bottom across the full 500-pixel height of the picture.
    QLinearGradient sky(0, 0, 0, 500);
    sky.setColorAt(0, QColor(0x1c, 0x2b, 0x3f));
    sky.setColorAt(1, QColor(0x0b, 0x12, 0x1c));
    p.fillRect(0, 0, 500, 500, sky);

    // The tester's face plate.
    p.setPen(QPen(QColor(0x5a, 0x78, 0x96), 2));
    p.setBrush(QColor(0x22, 0x33, 0x48));
    p.drawRoundedRect(QRectF(14, 34, 472, 452), 18, 18);
    p.setPen(QPen(QColor(0x3c, 0x52, 0x6a), 1));
    p.drawLine(30, 258, 470, 258);

    // The LED display window: tens row and units row.
    p.setPen(QPen(QColor(0x0e, 0x14, 0x1c), 2));
    p.setBrush(QColor(0x06, 0x09, 0x0d));
    p.drawRoundedRect(QRectF(36, 270, 160, 44), 6, 6);
    p.drawRoundedRect(QRectF(36, 350, 366, 44), 6, 6);
    // Left edge of each of the nine unit slots. Each slot is drawn one pixel left of it, 11x16,
    // one pixel wider and taller than the 10x15 LED picture; its 30-wide label starts 10 left, so
    // for 51 the slot spans 50 to 61 and the label is centred at 56.
    const int unitsLeft[] = {51, 92, 133, 173, 213, 253, 294, 334, 375};
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 7));
    // This pen both outlines the slots and draws their labels.
    p.setPen(QColor(0x8a, 0xa0, 0xb8));
    for (int i = 0; i < 9; ++i) {
        p.setBrush(QColor(0x20, 0x08, 0x08));
        p.drawRect(unitsLeft[i] - 1, 363, 11, 16);
        // Labels read 1 to 9.
        p.drawText(QRectF(unitsLeft[i] - 10, 380, 30, 12), Qt::AlignCenter, QString::number(i + 1));
    }
    const int tensLeft[] = {51, 132};
    for (int i = 0; i < 2; ++i) {
        p.setBrush(QColor(0x20, 0x08, 0x08));
        p.drawRect(tensLeft[i] - 1, 283, 11, 16);
        p.drawText(
            QRectF(tensLeft[i] - 10, 300, 30, 12), Qt::AlignCenter, QString::number((i + 1) * 10));
    }

    // Sockets of the Up, Down and TEST/SET buttons.
    p.setPen(QPen(QColor(0x0e, 0x14, 0x1c), 2));
    p.setBrush(QColor(0x12, 0x1b, 0x26));
    // Each socket is 41x53, four pixels wider than a 33x45 key on every side.
    p.drawRoundedRect(QRectF(433, 261, 41, 53), 6, 6);
    p.drawRoundedRect(QRectF(433, 344, 41, 53), 6, 6);
    p.drawRoundedRect(QRectF(227, 424, 41, 53), 6, 6);

    // Screws in the top corners of the plate; the bottom corners carry texts.
    p.setPen(QPen(QColor(0x0e, 0x14, 0x1c), 1));
    p.setBrush(QColor(0x7a, 0x88, 0x96));
    // Only two screws; the bottom corners are left free.
    for (const QPointF &c : {QPointF(30, 50), QPointF(470, 50)})
        p.drawEllipse(c, 5, 5);
}

void Led(QPainter &p)
{
    // Centred at (5, 7.5), the middle of the 10x15 picture, with a radius that reaches just past
    // its corners of the shorter side.
    QRadialGradient glow(5, 7.5, 8);
    glow.setColorAt(0, QColor(0xff, 0xe0, 0xd0));
    glow.setColorAt(0.35, QColor(0xff, 0x30, 0x20));
    glow.setColorAt(1, QColor(0xa0, 0x00, 0x00));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    // Half-pixel offsets keep the 9x14 body inside the 10x15 picture with its edges on pixel
    // centres.
    p.drawRoundedRect(QRectF(0.5, 0.5, 9, 14), 2, 2);
}

void KeyFace(QPainter &p)
{
    // The gradient's 45-pixel run matches the key picture's height.
    QLinearGradient metal(0, 0, 0, 45);
    metal.setColorAt(0, QColor(0xe8, 0xec, 0xf0));
    metal.setColorAt(0.5, QColor(0xb0, 0xb8, 0xc2));
    metal.setColorAt(1, QColor(0x78, 0x82, 0x8e));
    p.setPen(QPen(QColor(0x30, 0x36, 0x3e), 1.5));
    p.setBrush(metal);
    // Leaves a one-pixel margin inside the 33x45 key picture.
    p.drawRoundedRect(QRectF(1, 1, 31, 43), 5, 5);
}

void Arrow(QPainter &p, bool up)
{
    KeyFace(p);
    QPolygonF tri;
    if (up)
        tri << QPointF(16.5, 12) << QPointF(26, 30) << QPointF(7, 30);
    else
        tri << QPointF(16.5, 33) << QPointF(26, 15) << QPointF(7, 15);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x22, 0x2a, 0x36));
    p.drawPolygon(tri);
}

void TestSetKey(QPainter &p)
{
    KeyFace(p);
    p.setBrush(QColor(0xc8, 0x20, 0x20));
    p.setPen(QPen(QColor(0x60, 0x08, 0x08), 1));
    // The disc sits above the 30 to 42 band that holds the label.
    p.drawEllipse(QPointF(16.5, 18), 9, 9);
    p.setPen(QColor(0x22, 0x2a, 0x36));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(7);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(0, 30, 33, 12), Qt::AlignCenter, QStringLiteral("T/S"));
}

// ---------------------------------------------------------------- the robot

// Joint centres in picture pixels. The pose window draws the picture at half
// size and ends its leader lines on these points (halved).
struct Joint
{
    // A servo id, as used by Common::ServosOf.
    int id;
    QPointF at;
};
const std::vector<Joint> &Joints()
{
    // Built once on the first call; the reference returned stays valid for the whole run.
    static const std::vector<Joint> joints = {
        {2, {240, 450}},
        {3, {240, 480}},
        {4, {180, 590}},
        {5, {150, 660}},
        {6, {146, 696}},
        {16, {274, 262}},
        {17, {220, 280}},
        {18, {146, 330}},
        {14, {270, 216}},
        {15, {270, 222}},
        {13, {350, 220}},
        {12, {326, 386}},
        {7, {380, 450}},
        {8, {380, 480}},
        {9, {400, 590}},
        {10, {410, 650}},
        {11, {410, 696}},
        {19, {380, 260}},
        {20, {440, 280}},
        {21, {504, 340}},
    };
    return joints;
}

QPointF J(int id)
{
    // Linear search over the table; an id not in it gives the point (0, 0).
    for (const Joint &j : Joints()) {
        if (j.id == id)
            return j.at;
    }
    return {};
}

// The joint points of a limb's servos, from its first to its last.
QList<QPointF> Joints(Common::Limb limb)
{
    QList<QPointF> points;
    const Common::LimbServos servos = Common::ServosOf(limb);
    // The id range is inclusive; each id is looked up through J, so an id missing from the table
    // adds (0, 0).
    for (int id = servos.firstId; id <= servos.lastId; ++id)
        points.append(J(id));
    return points;
}

void Limb(QPainter &p, const QList<QPointF> &points, qreal width)
{
    const QColor outline(0x3a, 0x40, 0x48);
    const QColor shell(0xb4, 0xbf, 0xcc);
    // The first pass draws a stroke four pixels wider in the outline colour, the second the shell
    // colour on top, leaving a two-pixel outline on each side; round caps and joins close the gaps
    // between segments. Fewer than two points draw nothing.
    for (int pass = 0; pass < 2; ++pass) {
        p.setPen(QPen(pass == 0 ? outline : shell, pass == 0 ? width + 4 : width, Qt::SolidLine,
            Qt::RoundCap, Qt::RoundJoin));
        for (qsizetype i = 1; i < points.size(); ++i)
            p.drawLine(points[i - 1], points[i]);
    }
}

void Robot(QPainter &p)
{
    QLinearGradient back(0, 0, 0, 800);
    back.setColorAt(0, QColor(0xfb, 0xfb, 0xf6));
    back.setColorAt(1, QColor(0xec, 0xec, 0xe2));
    p.fillRect(0, 0, 600, 800, back);
    // Turned on after the background fill, which needs no smoothing.
    p.setRenderHint(QPainter::Antialiasing);

    // Floor shadow.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(QRectF(90, 715, 420, 40));

    // Legs and feet.
    Limb(p, Joints(Common::Limb::RightLeg), 34);
    Limb(p, Joints(Common::Limb::LeftLeg), 34);
    p.setPen(QPen(QColor(0x3a, 0x40, 0x48), 2));
    p.setBrush(QColor(0x9a, 0xa4, 0xb0));
    p.drawRoundedRect(QRectF(96, 700, 100, 28), 8, 8);
    p.drawRoundedRect(QRectF(362, 700, 100, 28), 8, 8);

    // Arms and hands.
    Limb(p, Joints(Common::Limb::RightArm) << QPointF(118, 384), 26);
    Limb(p, Joints(Common::Limb::LeftArm) << QPointF(528, 392), 26);
    p.setPen(QPen(QColor(0x3a, 0x40, 0x48), 2));
    p.setBrush(QColor(0x9a, 0xa4, 0xb0));
    p.drawEllipse(QPointF(114, 396), 18, 18);
    p.drawEllipse(QPointF(532, 404), 18, 18);

    // Torso with the waist joint and the chest plate.
    p.setPen(QPen(QColor(0x3a, 0x40, 0x48), 3));
    p.setBrush(QColor(0xd4, 0xdb, 0xe3));
    p.drawRoundedRect(QRectF(244, 236, 150, 150), 22, 22);
    // The waist block starts at y 380, inside the torso above it, so the two overlap.
    p.drawRoundedRect(QRectF(226, 380, 192, 84), 18, 18);
    p.setBrush(QColor(0x4a, 0x7d, 0xb6));
    p.drawRoundedRect(QRectF(276, 262, 86, 60), 10, 10);

    // Head: face plate and eyes.
    p.setBrush(QColor(0xd4, 0xdb, 0xe3));
    p.drawRoundedRect(QRectF(236, 70, 168, 140), 40, 40);
    p.setBrush(QColor(0x22, 0x2a, 0x36));
    p.drawRoundedRect(QRectF(256, 110, 128, 60), 24, 24);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x40, 0xd0, 0xff));
    p.drawEllipse(QPointF(290, 140), 12, 12);
    p.drawEllipse(QPointF(350, 140), 12, 12);

    // Servo horns on every joint, where the pose window's leader lines end.
    for (const Joint &j : Joints()) {
        p.setPen(QPen(QColor(0x1a, 0x1e, 0x24), 2));
        p.setBrush(QColor(0x3c, 0x44, 0x50));
        p.drawEllipse(j.at, 11, 11);
        p.setBrush(QColor(0xc8, 0xcc, 0xd2));
        p.drawEllipse(j.at, 4, 4);
    }
}

// ---------------------------------------------------------------- DO4 editor

void Face(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x3a, 0x40, 0x48), 2));
    p.setBrush(QColor(0xe6, 0xe9, 0xed));
    p.drawRoundedRect(QRectF(2, 2, 86, 96), 24, 24);
    p.setBrush(QColor(0x22, 0x2a, 0x36));
    p.drawRoundedRect(QRectF(6, 34, 78, 62), 14, 14);
    // The eye and mouth lights show through these holes.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(12, 42, 31, 31));
    p.drawEllipse(QRectF(47, 42, 31, 31));
    p.drawRoundedRect(QRectF(35, 77, 20, 10), 4, 4);
    // Restores normal blending for any further drawing with this painter.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void CloseBox(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x50, 0x50, 0x56));
    // The disc fills the 17x17 picture; the cross runs from 5.5 to 11.5, centred on 8.5.
    p.drawEllipse(QRectF(0.5, 0.5, 16, 16));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5.5, 5.5), QPointF(11.5, 11.5));
    p.drawLine(QPointF(11.5, 5.5), QPointF(5.5, 11.5));
}

QColor Ink(bool enabled)
{
    // The first colour for pictures listed as enabled, the second for those listed with false.
    return enabled ? QColor(0x26, 0x4f, 0x86) : QColor(0xa8, 0xae, 0xb6);
}

// Draws `glyph` in a box of `width` x `height` around its centre.
void Icon(QPainter &p, int width, int height, bool enabled,
    const std::function<void(QPainter &, QPointF, QColor)> &glyph)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The centre is computed in floating point, so a 30x22 icon gets (15, 11) and an odd size
    // keeps its half pixel.
    glyph(p, QPointF(width / 2.0, height / 2.0), Ink(enabled));
}

void Plus(QPainter &p, QPointF c, QColor ink)
{
    p.setPen(QPen(ink, 4, Qt::SolidLine, Qt::RoundCap));
    // Each arm reaches nine pixels from the centre, 18 across in the 30x30 picture.
    p.drawLine(c + QPointF(-9, 0), c + QPointF(9, 0));
    p.drawLine(c + QPointF(0, -9), c + QPointF(0, 9));
}

void HorizontalArrow(QPainter &p, QPointF c, QColor ink, int dir)
{
    p.setPen(QPen(ink, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // dir flips the arrow: with centre (20, 15) and dir -1 the tip is at (10, 15) and the barbs
    // reach (17, 8) and (17, 22).
    p.drawLine(c + QPointF(-10 * dir, 0), c + QPointF(10 * dir, 0));
    p.drawLine(c + QPointF(10 * dir, 0), c + QPointF(3 * dir, -7));
    p.drawLine(c + QPointF(10 * dir, 0), c + QPointF(3 * dir, 7));
}

void VerticalArrow(QPainter &p, QPointF c, QColor ink, int dir)
{
    p.setPen(QPen(ink, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The tip is at -9 * dir on y, so dir 1 points up because y grows downward: centre (20, 15)
    // gives tip (20, 6) and barbs (13, 13) and (27, 13).
    p.drawLine(c + QPointF(0, -9 * dir), c + QPointF(0, 9 * dir));
    p.drawLine(c + QPointF(0, -9 * dir), c + QPointF(-7, -2 * dir));
    p.drawLine(c + QPointF(0, -9 * dir), c + QPointF(7, -2 * dir));
}

void Trash(QPainter &p, QPointF c, QColor ink)
{
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The lid line lies at -7 with the handle box above it from -10 to -7; the can narrows from 14
    // wide at the top to 11 at the bottom.
    p.drawLine(c + QPointF(-9, -7), c + QPointF(9, -7));
    p.drawRect(QRectF(c + QPointF(-3, -10), QSizeF(6, 3)));
    QPolygonF can;
    can << c + QPointF(-7, -6) << c + QPointF(7, -6) << c + QPointF(5.5, 10)
        << c + QPointF(-5.5, 10);
    p.drawPolygon(can);
    for (int x : {-3, 0, 3})
        p.drawLine(c + QPointF(x, -3), c + QPointF(x, 7));
}

void Floppy(QPainter &p, QPointF c, QColor ink)
{
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    QPolygonF body;
    // One corner is cut from (7, -10) to (10, -7).
    body << c + QPointF(-10, -10) << c + QPointF(7, -10) << c + QPointF(10, -7)
         << c + QPointF(10, 10) << c + QPointF(-10, 10);
    p.drawPolygon(body);
    p.drawRect(QRectF(c + QPointF(-6, -10), QSizeF(11, 7)));
    // Only the lower label rectangle is filled; the shutter above it is an outline.
    p.setBrush(ink);
    p.drawRect(QRectF(c + QPointF(-6, 2), QSizeF(12, 8)));
}

void Folder(QPainter &p, QPointF c, QColor ink)
{
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Alpha 60 of 255 gives a light tint of the ink inside the outline.
    p.setBrush(QColor(ink.red(), ink.green(), ink.blue(), 60));
    QPolygonF shape;
    shape << c + QPointF(-11, -8) << c + QPointF(-4, -8) << c + QPointF(-2, -5)
          << c + QPointF(11, -5) << c + QPointF(11, 9) << c + QPointF(-11, 9);
    p.drawPolygon(shape);
}

void AutoOrder(QPainter &p, QPointF c, QColor ink)
{
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    for (int i = 0; i < 4; ++i)
        p.drawRect(QRectF(c + QPointF(-11, -10 + i * 5.5), QSizeF(8 + i * 4, 3.5)));
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(10, -9), c + QPointF(10, 8));
    // The arrow's head at y 9 has barbs rising to y 5 on both sides.
    p.drawLine(c + QPointF(10, 9), c + QPointF(7, 5));
    p.drawLine(c + QPointF(10, 9), c + QPointF(13, 5));
}

void Renumber(QPainter &p, QPointF c, QColor ink)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    p.setPen(ink);
    for (int i = 0; i < 3; ++i) {
        // Row i's 9x9 digit box starts at c.y - 13 + 8.5 * i, so its centre at c.y - 8.5 + 8.5 * i
        // lines up with the rule drawn beside it.
        p.drawText(QRectF(c.x() - 13, c.y() - 13 + i * 8.5, 9, 9), Qt::AlignCenter,
            QString::number(i + 1));
        p.drawLine(c + QPointF(-2, -8.5 + i * 8.5), c + QPointF(12, -8.5 + i * 8.5));
    }
}

void Debug(QPainter &p, QPointF c, QColor ink)
{
    // A console window with a prompt.
    p.setPen(QPen(ink, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(c + QPointF(-10, -8), QSizeF(20, 16)), 2, 2);
    // A chevron prompt followed by an underscore cursor inside the window outline.
    p.drawLine(c + QPointF(-7, -3), c + QPointF(-3, 0));
    p.drawLine(c + QPointF(-3, 0), c + QPointF(-7, 3));
    p.drawLine(c + QPointF(-1, 4), c + QPointF(5, 4));
}

void TextPane(QPainter &p, QPointF c, QColor ink)
{
    p.setPen(QPen(ink, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(c + QPointF(-10, -8), QSizeF(20, 16)), 2, 2);
    for (int i = 0; i < 3; ++i)
        p.drawLine(c + QPointF(-6, -4 + i * 4), c + QPointF(i == 2 ? 2 : 6, -4 + i * 4));
}

void Magnifier(QPainter &p, QPointF c, QColor ink)
{
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c + QPointF(-2, -2), 5.5, 5.5);
    // The handle starts at (2, 2), about 5.7 from the lens centre, just on the lens rim.
    p.drawLine(c + QPointF(2, 2), c + QPointF(8, 8));
}

std::vector<Picture> AllPictures()
{
    // Captures by value, so each returned painter owns its glyph; the width and height given here
    // must repeat the entry's size or the glyph is off centre.
    auto icon = [](int w, int h, bool enabled, auto glyph) {
        return [=](QPainter &p) { Icon(p, w, h, enabled, glyph); };
    };
    // Binds the direction so one HorizontalArrow serves both pictures of each pair.
    auto arrowH = [](int dir) {
        return [dir](QPainter &p, QPointF c, QColor ink) { HorizontalArrow(p, c, ink, dir); };
    };
    auto arrowV = [](int dir) {
        return [dir](QPainter &p, QPointF c, QColor ink) { VerticalArrow(p, c, ink, dir); };
    };
    // 27 entries, one per accessor of Pictures and under the same names; the two marked true have
    // no alpha, and the JPEG cannot hold any.
    return {
        {"IMG_3109.png", 500, 500, ServoTesterBackground, true},
        {"LED.png", 10, 15, Led},
        {"tsb.png", 33, 45, TestSetKey},
        {"upb.png", 33, 45, [](QPainter &p) { Arrow(p, true); }},
        {"dwb.png", 33, 45, [](QPainter &p) { Arrow(p, false); }},
        {"roru.jpg", 600, 800, Robot, true},
        {"ziverararezozo.png", 90, 100, Face},
        {"hud_close_pressed.png", 17, 17, CloseBox},
        {"tbsPlus.png", 30, 30, icon(30, 30, true, Plus)},
        {"tbsBack.png", 40, 30, icon(40, 30, true, arrowH(-1))},
        {"tbsBackD.png", 40, 30, icon(40, 30, false, arrowH(-1))},
        {"tbsFore.png", 40, 30, icon(40, 30, true, arrowH(1))},
        {"tbsForeD.png", 40, 30, icon(40, 30, false, arrowH(1))},
        {"tbsTrash.png", 40, 30, icon(40, 30, true, Trash)},
        {"tbsTrashD.png", 40, 30, icon(40, 30, false, Trash)},
        {"tbsUp.png", 40, 30, icon(40, 30, true, arrowV(1))},
        {"tbsUpD.png", 40, 30, icon(40, 30, false, arrowV(1))},
        {"tbsDown.png", 40, 30, icon(40, 30, true, arrowV(-1))},
        {"tbsDownD.png", 40, 30, icon(40, 30, false, arrowV(-1))},
        {"rbsSave.png", 50, 30, icon(50, 30, true, Floppy)},
        {"rbsSaveG.png", 50, 30, icon(50, 30, false, Floppy)},
        {"rbsFolder.png", 40, 30, icon(40, 30, true, Folder)},
        {"rbsAutoOrder.png", 40, 30, icon(40, 30, true, AutoOrder)},
        {"rbsReorder.png", 40, 30, icon(40, 30, true, Renumber)},
        {"rbsDbg.png", 30, 22, icon(30, 22, true, Debug)},
        {"rbsTbtn.png", 30, 22, icon(30, 22, true, TextPane)},
        {"rbsFndbtn.png", 30, 22, icon(30, 22, true, Magnifier)},
    };
}

} // namespace

int main(int argc, char *argv[])
{
    // Fonts need a GUI application; no display is needed to draw into images.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Skips the program name; every other argument is a folder that gets the full set.
    const QStringList folders = app.arguments().mid(1);
    if (folders.isEmpty()) {
        std::fprintf(stderr, "usage: roru_pictures <resources folder>...\n");
        // 2 for a missing argument, 1 for a failed write, 0 when every file is written.
        return 2;
    }
    const std::vector<Picture> pictures = AllPictures();
    for (const Picture &picture : pictures) {
        // Each picture is drawn once and the same image written to every folder.
        QImage image = Canvas(picture.width, picture.height, picture.opaque);
        {
            // The painter's scope closes before saving, so painting has ended when the image is
            // written.
            QPainter painter(&image);
            picture.draw(painter);
        }
        for (const QString &folder : folders) {
            // Creates the folder and any parents; repeated per picture with no effect once it
            // exists.
            QDir().mkpath(folder);
            const QString path = QDir(folder).filePath(QLatin1String(picture.name));
            // JPEG is written at quality 92; -1 leaves Qt's default, and the null format lets Qt
            // pick it from the suffix.
            const int quality = path.endsWith(QLatin1String(".jpg")) ? 92 : -1;
            if (!image.save(path, nullptr, quality)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                // Stops at the first failed write; files written before it stay in place.
                return 1;
            }
        }
    }
    return 0;
}
