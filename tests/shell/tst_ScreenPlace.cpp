/*
 * Checks ScreenPlace in two ways: Fit as a pure calculation of where a frame rectangle lands
 * inside an available area, driven by a table of cases, and Keep on live widgets shown on a single
 * offscreen screen the size of kScreen. main writes that screen into a JSON file and names it in
 * QT_QPA_PLATFORM before QApplication is built. initTestCase then confirms the primary screen
 * matches, so every later geometry is measured against the same 1024 by 700 area. The window tests
 * share Inside as their success check and wait with QTRY macros, because the platform applies
 * moves and shows through the event loop.
 */
#include "shell/ScreenPlace.h"

#include "common/Common.h"
#include "pose/PoseWin.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

// The suite runs on one small screen with a panel along its top edge.
namespace {
constexpr QRect kScreen(0, 0, 1024, 700);
} // namespace

class tst_ScreenPlace : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void fit_data();
    void fit();
    void givenPositionBelowTheScreenIsMovedIn();
    void placedWindowOpensInside();
    void laterMovesByTheUserAreLeftAlone();
    void poseWindowGivenAPlaceBelowTheBottomOpensWhole();

private:
    static bool Inside(const QWidget *window);
};

// QRect::contains with a rectangle is true only when the whole frame, title bar and borders
// included, lies within the screen's available area; a frame touching the edges still counts as
// inside.
bool tst_ScreenPlace::Inside(const QWidget *window)
{
    return window->screen()->availableGeometry().contains(window->frameGeometry());
}

void tst_ScreenPlace::initTestCase()
{
    // Keeps the application alive when a test closes its last window, as the pose test does.
    QApplication::setQuitOnLastWindowClosed(false);
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), kScreen);
}

// Each row moves the frame only as far as needed on each axis. Bottom case: 400 + 700 ends at
// 1100, past 1000, so the top becomes 1000 - 700 = 300. Second-screen case: the area runs to 2880
// across and 800 down, so 2700 + 400 gives x 2480 and 500 + 400 gives y 400. A frame larger than
// the area has its top or left edge pinned to the area's.
void tst_ScreenPlace::fit_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("expected");
    const QRect desk(0, 0, 1600, 1000);
    QTest::newRow("a window inside stays where it is")
        << QRect(100, 100, 400, 300) << desk << QRect(100, 100, 400, 300);
    QTest::newRow("a window past the bottom edge moves up")
        << QRect(0, 400, 850, 700) << desk << QRect(0, 300, 850, 700);
    QTest::newRow("a window past the right edge moves left")
        << QRect(1400, 10, 450, 300) << desk << QRect(1150, 10, 450, 300);
    QTest::newRow("a window under a top panel moves below it")
        << QRect(20, 0, 400, 300) << QRect(0, 32, 1600, 968) << QRect(20, 32, 400, 300);
    QTest::newRow("a window off the left edge moves right")
        << QRect(-200, 50, 400, 300) << desk << QRect(0, 50, 400, 300);
    QTest::newRow("a window taller than the area keeps its title bar in view")
        << QRect(30, 200, 400, 1200) << desk << QRect(30, 0, 400, 1200);
    QTest::newRow("a window wider than the area keeps its left edge in view")
        << QRect(300, 20, 1800, 500) << desk << QRect(0, 20, 1800, 500);
    QTest::newRow("a window on a second screen stays on that screen")
        << QRect(2700, 500, 400, 400) << QRect(1600, 0, 1280, 800) << QRect(2480, 400, 400, 400);
}

void tst_ScreenPlace::fit()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, available);
    QFETCH(QRect, expected);
    QCOMPARE(ScreenPlace::Fit(frame, available), expected);
}

void tst_ScreenPlace::givenPositionBelowTheScreenIsMovedIn()
{
    QWidget window;
    ScreenPlace::Keep(&window);
    window.resize(600, 400);
    // With 400 rows starting at y 500 the window would end at 900, past the screen's 700, so Keep
    // has to pull it up.
    window.move(200, 500);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY2(Inside(&window), qPrintable(QDebug::toString(window.frameGeometry())));
    // Only as far as needed: the left edge stays where it was given.
    QCOMPARE(window.geometry().left(), 200);
    // QRect::bottom is the last row, 699 here, so the frame must end exactly on the screen's edge
    // rather than above it.
    QCOMPARE(window.frameGeometry().bottom(), kScreen.bottom());
}

void tst_ScreenPlace::placedWindowOpensInside()
{
    QWidget window;
    ScreenPlace::Keep(&window);
    window.resize(900, 650);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY2(Inside(&window), qPrintable(QDebug::toString(window.frameGeometry())));
}

void tst_ScreenPlace::laterMovesByTheUserAreLeftAlone()
{
    QWidget window;
    ScreenPlace::Keep(&window);
    window.resize(300, 200);
    window.move(10, 10);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(Inside(&window));
    // At (900, 600) a 300 by 200 window reaches past both the right and bottom edges; the user's
    // choice must stand, and must still stand after the window is hidden and shown again.
    window.move(900, 600);
    QTRY_COMPARE(window.frameGeometry().topLeft(), QPoint(900, 600));
    window.hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.frameGeometry().topLeft(), QPoint(900, 600));
}

void tst_ScreenPlace::poseWindowGivenAPlaceBelowTheBottomOpensWhole()
{
    Common::ResetGlobals();
    Common::InitGlobals();
    PoseWin *pose = PoseWin::Get();
    pose->hide();
    pose->move(0, 400);
    pose->show();
    QVERIFY(QTest::qWaitForWindowExposed(pose));
    // Its bottom row of servos is on the screen.
    QTRY_VERIFY2(Inside(pose), qPrintable(QDebug::toString(pose->frameGeometry())));
    pose->close();
}

int main(int argc, char **argv)
{
    // The offscreen platform takes its screens from a file named on its
    // command line.
    QTemporaryDir dir;
    // The directory lives until main returns, so the file exists for as long as the application
    // may read it.
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    // Returns 1 without running any test when the configuration cannot be written.
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly))
        return 1;
    file.write(QStringLiteral(R"({"screens": [{"name": "small", "x": %1, "y": %2,
        "width": %3, "height": %4, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(kScreen.x())
                   .arg(kScreen.y())
                   .arg(kScreen.width())
                   .arg(kScreen.height())
                   .toUtf8());
    // Closed so the text is on disk before the platform plugin reads it.
    file.close();
    // Must be set before QApplication is constructed, since that is when the platform plugin is
    // loaded.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    QApplication app(argc, argv);
    tst_ScreenPlace test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ScreenPlace.moc"
