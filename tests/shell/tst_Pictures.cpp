/*
 * Checks PictureStore, which loads pictures by file name from a folder it gets from a callback and
 * holds each once loaded, and the Pictures accessors for the pictures that ship with the program.
 * The store tests write PNGs into temporary folders and watch cache keys to tell a held pixmap
 * from a fresh load. The accessor tests look in Pictures::ResourcesFolder for each file under its
 * exact name, check its size and corner transparency, and probe pixels of two pictures whose
 * layout the windows depend on.
 */
#include "shell/Pictures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

using Accessor = QPixmap (*)();

namespace {

bool WritePng(const QString &path, QColor colour)
{
    // A 4-by-4 picture of one colour, enough to tell loads apart by their first pixel.
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(colour);
    return image.save(path, "PNG");
}

} // namespace

class tst_Pictures : public QObject
{
    Q_OBJECT
private slots:
    void heldAfterFirstLoad();
    void missingOrBrokenFileIsTriedAgain_data();
    void missingOrBrokenFileIsTriedAgain();
    void noFolderGivesNoPicture();
    void everyPictureShipsUnderItsName_data();
    void everyPictureShipsUnderItsName();
    void accessorsShareOnePicture();
    void faceShowsLightsThroughItsHoles();
    void robotJointsUnderTheLeaderLineEnds();
};

void tst_Pictures::heldAfterFirstLoad()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("LED.png");
    QVERIFY(WritePng(file, Qt::red));
    // The store gets its folder from a callback rather than a fixed path.
    PictureStore store([&] { return dir.path(); });
    const QPixmap first = store.Get("LED.png");
    QVERIFY(!first.isNull());

    // Changed, then removed: the held picture stays, unread.
    QVERIFY(QFile::remove(file));
    QVERIFY(WritePng(file, Qt::blue));
    // Equal cache keys mean the very same pixmap is returned, not a fresh load.
    QCOMPARE(store.Get("LED.png").cacheKey(), first.cacheKey());
    QVERIFY(QFile::remove(file));
    QCOMPARE(store.Get("LED.png").cacheKey(), first.cacheKey());
    // Red, not blue: the replaced file was never read.
    QCOMPARE(store.Get("LED.png").toImage().pixelColor(0, 0), QColor(Qt::red));
}

void tst_Pictures::missingOrBrokenFileIsTriedAgain_data()
{
    QTest::addColumn<QByteArray>("firstContent");
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("not a picture") << QByteArray("PNG? no, plain text");
}

void tst_Pictures::missingOrBrokenFileIsTriedAgain()
{
    QFETCH(QByteArray, firstContent);
    QTemporaryDir dir;
    const QString file = dir.filePath("tsb.png");
    // An empty column leaves the file missing altogether.
    if (!firstContent.isEmpty()) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(firstContent);
    }
    PictureStore store([&] { return dir.path(); });
    // Both attempts fail while the file is missing or broken.
    QVERIFY(store.Get("tsb.png").isNull());
    QVERIFY(store.Get("tsb.png").isNull());

    QFile::remove(file);
    QVERIFY(WritePng(file, Qt::green));
    // This load succeeds, so the earlier failures were not held as a null picture.
    const QPixmap loaded = store.Get("tsb.png");
    QVERIFY(!loaded.isNull());
    // Once loaded, the picture is held and handed out again.
    QCOMPARE(store.Get("tsb.png").cacheKey(), loaded.cacheKey());
}

void tst_Pictures::noFolderGivesNoPicture()
{
    PictureStore store([] { return QString(); });
    // An empty folder from the callback yields a null pixmap.
    QVERIFY(store.Get("LED.png").isNull());
}

void tst_Pictures::everyPictureShipsUnderItsName_data()
{
    QTest::addColumn<Accessor>("accessor");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("transparentCorner");
    // Sizes are those of the controls that show them.
    QTest::newRow("IMG_3109") << &Pictures::IMG_3109 << "IMG_3109.png" << QSize(500, 500) << false;
    QTest::newRow("LED") << &Pictures::LED << "LED.png" << QSize(10, 15) << false;
    QTest::newRow("tsb") << &Pictures::tsb << "tsb.png" << QSize(33, 45) << false;
    QTest::newRow("upb") << &Pictures::upb << "upb.png" << QSize(33, 45) << false;
    QTest::newRow("dwb") << &Pictures::dwb << "dwb.png" << QSize(33, 45) << false;
    QTest::newRow("roru") << &Pictures::roru << "roru.jpg" << QSize(600, 800) << false;
    // transparentCorner means the top-left pixel must be fully transparent.
    QTest::newRow("face") << &Pictures::ziverararezozo << "ziverararezozo.png" << QSize(90, 100)
                          << true;
    QTest::newRow("close box") << &Pictures::hud_close_pressed << "hud_close_pressed.png"
                               << QSize(17, 17) << true;
    QTest::newRow("tbsPlus") << &Pictures::tbsPlus << "tbsPlus.png" << QSize(30, 30) << true;
    QTest::newRow("tbsBack") << &Pictures::tbsBack << "tbsBack.png" << QSize(40, 30) << true;
    QTest::newRow("tbsBackD") << &Pictures::tbsBackD << "tbsBackD.png" << QSize(40, 30) << true;
    QTest::newRow("tbsFore") << &Pictures::tbsFore << "tbsFore.png" << QSize(40, 30) << true;
    QTest::newRow("tbsForeD") << &Pictures::tbsForeD << "tbsForeD.png" << QSize(40, 30) << true;
    QTest::newRow("tbsTrash") << &Pictures::tbsTrash << "tbsTrash.png" << QSize(40, 30) << true;
    QTest::newRow("tbsTrashD") << &Pictures::tbsTrashD << "tbsTrashD.png" << QSize(40, 30) << true;
    QTest::newRow("tbsUp") << &Pictures::tbsUp << "tbsUp.png" << QSize(40, 30) << true;
    QTest::newRow("tbsUpD") << &Pictures::tbsUpD << "tbsUpD.png" << QSize(40, 30) << true;
    QTest::newRow("tbsDown") << &Pictures::tbsDown << "tbsDown.png" << QSize(40, 30) << true;
    QTest::newRow("tbsDownD") << &Pictures::tbsDownD << "tbsDownD.png" << QSize(40, 30) << true;
    QTest::newRow("rbsSave") << &Pictures::rbsSave << "rbsSave.png" << QSize(50, 30) << true;
    QTest::newRow("rbsSaveG") << &Pictures::rbsSaveG << "rbsSaveG.png" << QSize(50, 30) << true;
    QTest::newRow("rbsFolder") << &Pictures::rbsFolder << "rbsFolder.png" << QSize(40, 30) << true;
    QTest::newRow("rbsAutoOrder") << &Pictures::rbsAutoOrder << "rbsAutoOrder.png" << QSize(40, 30)
                                  << true;
    QTest::newRow("rbsReorder") << &Pictures::rbsReorder << "rbsReorder.png" << QSize(40, 30)
                                << true;
    QTest::newRow("rbsDbg") << &Pictures::rbsDbg << "rbsDbg.png" << QSize(30, 22) << true;
    QTest::newRow("rbsTbtn") << &Pictures::rbsTbtn << "rbsTbtn.png" << QSize(30, 22) << true;
    QTest::newRow("rbsFndbtn") << &Pictures::rbsFndbtn << "rbsFndbtn.png" << QSize(30, 22) << true;
}

void tst_Pictures::everyPictureShipsUnderItsName()
{
    QFETCH(Accessor, accessor);
    QFETCH(QString, file);
    QFETCH(QSize, size);
    QFETCH(bool, transparentCorner);
    const QString folder = Pictures::ResourcesFolder();
    QVERIFY2(!folder.isEmpty(), "no Resources folder beside the test's folder");
    // Exact-case file name: the file system here tells "LED.png" from "led.png".
    QVERIFY(QDir(folder).entryList(QDir::Files).contains(file));
    // The accessor is called only after its file is known to exist.
    const QPixmap picture = accessor();
    // The size must equal that of the control the picture is shown in.
    QCOMPARE(picture.size(), size);
    if (transparentCorner)
        QCOMPARE(picture.toImage().pixelColor(0, 0).alpha(), 0);
}

void tst_Pictures::accessorsShareOnePicture()
{
    // Two calls give one cache key, so each accessor hands out one held pixmap, while different
    // pictures have different keys.
    QCOMPARE(Pictures::LED().cacheKey(), Pictures::LED().cacheKey());
    QCOMPARE(Pictures::rbsDbg().cacheKey(), Pictures::rbsDbg().cacheKey());
    QVERIFY(Pictures::LED().cacheKey() != Pictures::tsb().cacheKey());
}

void tst_Pictures::faceShowsLightsThroughItsHoles()
{
    const QImage face = Pictures::ziverararezozo().toImage();
    // Centres of the two eye lights and the mouth light of the preview.
    for (const QPoint at : {QPoint(27, 57), QPoint(62, 57), QPoint(45, 82)})
        QCOMPARE(face.pixelColor(at).alpha(), 0);
    // A point high on the face must be fully opaque, so the transparency is confined to the holes.
    QCOMPARE(face.pixelColor(45, 20).alpha(), 255);
}

void tst_Pictures::robotJointsUnderTheLeaderLineEnds()
{
    // The pose window draws the picture at half size and ends one leader line
    // per servo at these canvas points; each must land on a joint, drawn dark.
    const QList<QPoint> lineEnds
        = {{120, 225}, {120, 240}, {90, 295}, {75, 330}, {73, 348}, {137, 131}, {110, 140},
            {73, 165}, {135, 108}, {135, 111}, {175, 110}, {163, 193}, {190, 225}, {190, 240},
            {200, 295}, {205, 325}, {205, 348}, {190, 130}, {220, 140}, {252, 170}};
    const QImage robot = Pictures::roru().toImage();
    // 600 by 800 is twice the canvas the points are given in.
    QCOMPARE(robot.size(), QSize(600, 800));
    for (const QPoint &end : lineEnds) {
        // Around the end point, not on it: the joint is a ring about its hub.
        const QColor ring = robot.pixelColor(end * 2 + QPoint(8, 0));
        // A lightness below 110 out of 255 counts as drawn dark.
        QVERIFY2(ring.lightness() < 110,
            qPrintable(QStringLiteral("no joint under (%1, %2)").arg(end.x()).arg(end.y())));
    }
    // Away from any joint, the background is light.
    QVERIFY(robot.pixelColor(20, 20).lightness() > 200);
}

QTEST_MAIN(tst_Pictures)
#include "tst_Pictures.moc"
