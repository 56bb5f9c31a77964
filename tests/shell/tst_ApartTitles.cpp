/*
 * Table-driven check of WindowMenuItem::ApartTitles, which takes parallel lists of window titles
 * and the folders they come from and must return titles that no longer collide. Each row gives the
 * titles, their places and the expected result, and the test slot compares the call's output with
 * that list.
 */
#include "shell/WindowMenuItem.h"

#include <QtTest>

class tst_ApartTitles : public QObject
{
    Q_OBJECT
private slots:
    void titlesTellDocumentsApart_data();
    void titlesTellDocumentsApart();
};

void tst_ApartTitles::titlesTellDocumentsApart_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("places");
    QTest::addColumn<QStringList>("expected");
    // Distinct titles need no suffix, even when both sit on the same card.
    QTest::newRow("a single card keeps the usual titles")
        << QStringList {"/walk.DO4", "/run.DO4"} << QStringList {"/media/CARD", "/media/CARD"}
        << QStringList {"/walk.DO4", "/run.DO4"};
    // Only the colliding titles get a suffix, and run.DO4, being unique, stays bare; one folder
    // component is enough because cardA and cardB already differ there.
    QTest::newRow("one path below two cards names each card")
        << QStringList {"/walk.DO4", "/walk.DO4", "/run.DO4"}
        << QStringList {"/media/cardA", "/media/cardB", "/media/cardA"}
        << QStringList {"/walk.DO4 (cardA)", "/walk.DO4 (cardB)", "/run.DO4"};
    // Both places end in CARD, so components are added until they differ: a/CARD against b/CARD.
    QTest::newRow("cards of the same name are told apart by their folders")
        << QStringList {"/walk.DO4", "/walk.DO4"} << QStringList {"/media/a/CARD", "/media/b/CARD"}
        << QStringList {"/walk.DO4 (a/CARD)", "/walk.DO4 (b/CARD)"};
    // OTHER alone differs from both others, so one component does; /y/CARD shares its last
    // component with /x/CARD, so it and /x/CARD need two.
    QTest::newRow("three alike: each gets what sets it apart from both others")
        << QStringList {"/walk.DO4", "/walk.DO4", "/walk.DO4"}
        << QStringList {"/x/CARD", "/y/CARD", "/y/OTHER"}
        << QStringList {"/walk.DO4 (x/CARD)", "/walk.DO4 (y/CARD)", "/walk.DO4 (OTHER)"};
    // Titles are compared with letter case, so these count as different and nothing is added.
    QTest::newRow("titles differing in letter case are already apart") << QStringList {"/walk.DO4",
        "/WALK.DO4"} << QStringList {"/a", "/b"} << QStringList {"/walk.DO4", "/WALK.DO4"};
    // With empty places there is no folder to name, so the suffix is the 1-based position among
    // the duplicates.
    QTest::newRow("documents without a folder are numbered")
        << QStringList {"Untitled.DO4", "Untitled.DO4"} << QStringList {"", ""}
        << QStringList {"Untitled.DO4 (1)", "Untitled.DO4 (2)"};
}

void tst_ApartTitles::titlesTellDocumentsApart()
{
    QFETCH(QStringList, titles);
    QFETCH(QStringList, places);
    QFETCH(QStringList, expected);
    QCOMPARE(WindowMenuItem::ApartTitles(titles, places), expected);
}

QTEST_MAIN(tst_ApartTitles)
#include "tst_ApartTitles.moc"
