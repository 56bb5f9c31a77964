/*
 * Checks two card-root helpers: finding the nearest folder above a program that holds an entry
 * named STARTUP.XML, and the path of a file relative to a root. FindHartFolder also writes the
 * shared HartFolder, so init resets the globals before every data row. Rows build their files and
 * folders in one temporary folder kept for the whole suite, each in its own r1 to r7 subfolder so
 * that a root made for one row does not reach another.
 */
#include "common/Common.h"
#include "do4/model/CardRoot.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class tst_CardRoot : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void findsNearestRoot_data();
    void findsNearestRoot();
    void relativePath_data();
    void relativePath();

private:
    QTemporaryDir mDir;
};

void tst_CardRoot::init()
{
    // Runs before every data row, so a HartFolder set by an earlier row cannot leak into the next.
    Common::ResetGlobals();
    QVERIFY(mDir.isValid());
}

void tst_CardRoot::findsNearestRoot_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("root");
    // Rows give the files and folders to create, the program path, which need not exist, and the
    // expected root, empty for none. E.g. r3 has STARTUP.XML in r3 and r3/in, and r3/in/x/walk.DO4
    // takes r3/in, the nearer one; in r5 only a lower-case startup.xml exists and no root is
    // expected.
    QTest::newRow("file in the root itself")
        << QStringList {"r1/STARTUP.XML"} << QStringList {} << "r1/walk.DO4"
        << "r1";
    QTest::newRow("deep below the root")
        << QStringList {"r2/STARTUP.XML"} << QStringList {} << "r2/a/b/c/walk.DO4"
        << "r2";
    QTest::newRow("nested cards: the nearer one")
        << QStringList {"r3/STARTUP.XML", "r3/in/STARTUP.XML"} << QStringList {}
        << "r3/in/x/walk.DO4"
        << "r3/in";
    QTest::newRow("a folder named STARTUP.XML marks a root")
        << QStringList {} << QStringList {"r4/STARTUP.XML"} << "r4/walk.DO4"
        << "r4";
    QTest::newRow("the name's case as the file system has it")
        << QStringList {"r5/startup.xml"} << QStringList {} << "r5/walk.DO4"
        << "";
    QTest::newRow("missing folders on the way are passed, not returned")
        << QStringList {"r6/STARTUP.XML"} << QStringList {} << "r6/gone/away/walk.DO4"
        << "r6";
    QTest::newRow("no card") << QStringList {} << QStringList {} << "r7/walk.DO4"
                             << "";
}

void tst_CardRoot::findsNearestRoot()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(QString, program);
    QFETCH(QString, root);
    for (const QString &f : files) {
        QDir().mkpath(QFileInfo(mDir.filePath(f)).absolutePath());
        QFile file(mDir.filePath(f));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    for (const QString &f : folders)
        QVERIFY(QDir().mkpath(mDir.filePath(f)));

    // HartFolder is preset to a path no row uses: a row with no root must leave it untouched,
    // while a found root must both be returned and replace it.
    const QString earlier = QStringLiteral("/an/earlier/card");
    Common::G().HartFolder = earlier;
    const QString found = FindHartFolder(mDir.filePath(program));
    if (root.isEmpty()) {
        QVERIFY(found.isEmpty());
        QCOMPARE(Common::G().HartFolder, earlier);
    } else {
        QCOMPARE(found, mDir.filePath(root));
        QCOMPARE(Common::G().HartFolder, mDir.filePath(root));
    }
}

void tst_CardRoot::relativePath_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("expected");
    // The result always starts with "/"; the root matches whatever its letter case and with or
    // without a trailing separator; an empty root gives the whole path, and "/" as root turns
    // "/walk.DO4" into "/walk.DO4".
    QTest::newRow("below the root") << "/media/card/dir/walk.DO4"
                                    << "/media/card"
                                    << "/dir/walk.DO4";
    QTest::newRow("in the root") << "/media/card/walk.DO4"
                                 << "/media/card"
                                 << "/walk.DO4";
    QTest::newRow("root in another letter case") << "/media/card/dir/walk.DO4"
                                                 << "/Media/CARD"
                                                 << "/dir/walk.DO4";
    QTest::newRow("no root: the whole path") << "/home/u/walk.DO4"
                                             << ""
                                             << "/home/u/walk.DO4";
    QTest::newRow("root is the top folder") << "/walk.DO4"
                                            << "/"
                                            << "/walk.DO4";
    QTest::newRow("root given with a trailing separator") << "/media/card/walk.DO4"
                                                          << "/media/card/"
                                                          << "/walk.DO4";
}

void tst_CardRoot::relativePath()
{
    QFETCH(QString, file);
    QFETCH(QString, root);
    QFETCH(QString, expected);
    QCOMPARE(RelativePath(file, root), expected);
}

QTEST_GUILESS_MAIN(tst_CardRoot)
#include "tst_CardRoot.moc"
