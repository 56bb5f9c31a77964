/*
 * Checks the mirror menu's logic without a window: the entries Build lists for a clicked servo
 * index and their texts, how StepsFor expands a chosen tag into right/left pair steps, and how
 * Apply changes an angle array for one step. In these tables a tag's hundreds pick the scope (9
 * the clicked servo's pair, 3 legs, 2 arms, 1 both sides) and its ones digit the action (1 right
 * onto left, 2 left onto right, 3 swap, 6 right to home, 7 left to home).
 */
#include "pose/MirrorMenu.h"

#include <QtTest>

namespace {
const MirrorMenu::Texts kTexts {"Right", "Left", "Arm", "Legs", "Home"};

// The built-in home pose, index = ID - 1.
constexpr std::array<int, 24> kHome = {0, 20, 100, -250, 150, -20, -20, -100, 250, -150, 20, 0, 40,
    0, 0, -30, 600, 400, 30, -600, -400, 0, 0, 0};
} // namespace

class tst_MirrorMenu : public QObject
{
    Q_OBJECT

private:
    // Writes entries as one space-joined tag list with each separator, tag 0, shown as "-", so a
    // whole menu compares as a single string.
    static QString Tags(const QList<MirrorMenu::Entry> &entries)
    {
        QStringList tags;
        for (const MirrorMenu::Entry &e : entries)
            tags << (e.tag == 0 ? QString("-") : QString::number(e.tag));
        return tags.join(' ');
    }

private slots:
    void entriesForTheClickedServo_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("tags");
        // A background click and servos without a partner get no clicked-pair section: arms, then
        // legs, each with left-to-home, then the both-side entries.
        const QString noPair = "201 202 203 207 - 301 302 303 307 - 101 102 103 - 106 107";
        QTest::newRow("background") << -1 << noPair;
        for (int id : {1, 12, 13, 14, 15, 22, 23, 24})
            QTest::newRow(qPrintable(QString("ID %1 has no pair").arg(id))) << id - 1 << noPair;
        // A paired servo heads the menu with its own pair, then only its limb's group; the home
        // entry follows the clicked side, 7 for ID 8 and ID 21, 6 for ID 4 and ID 17.
        QTest::newRow("ID 8, left leg")
            << 7 << "901 902 903 907 - 301 302 303 307 - 101 102 103 - 106 107";
        QTest::newRow("ID 4, right leg")
            << 3 << "901 902 903 906 - 301 302 303 306 - 101 102 103 - 106 107";
        QTest::newRow("ID 17, right arm")
            << 16 << "901 902 903 906 - 201 202 203 206 - 101 102 103 - 106 107";
        QTest::newRow("ID 21, left arm")
            << 20 << "901 902 903 907 - 201 202 203 207 - 101 102 103 - 106 107";
    }
    void entriesForTheClickedServo()
    {
        QFETCH(int, index);
        QFETCH(QString, tags);
        QCOMPARE(Tags(MirrorMenu::Build(index, kTexts)), tags);
    }

    void entryTexts()
    {
        const QList<MirrorMenu::Entry> leg = MirrorMenu::Build(7, kTexts);
        QCOMPARE(leg[0].text, QString("ID3 => ID8"));
        QCOMPARE(leg[1].text, QString("ID3 <= ID8"));
        QCOMPARE(leg[2].text, QString("ID3 <> ID8"));
        QCOMPARE(leg[3].text, QString("ID8=Home"));
        QCOMPARE(leg[5].text, QString("RightLegs => LeftLegs"));
        QCOMPARE(leg[8].text, QString("LeftLegs=Home"));
        QCOMPARE(leg[10].text, QString("Right => Left"));
        QCOMPARE(leg[14].text, QString("Right=Home"));
        const QList<MirrorMenu::Entry> arm = MirrorMenu::Build(16, kTexts);
        QCOMPARE(arm[3].text, QString("ID17=Home"));
        QCOMPARE(arm[5].text, QString("RightArm => LeftArm"));
        QCOMPARE(arm[8].text, QString("RightArm=Home"));
    }

    void stepsOfATag_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("clickedIndex");
        QTest::addColumn<QString>("pairs");
        QTest::newRow("legs") << 302 << -1 << "2:5/10 2:6/11 2:4/9 2:2/7 2:3/8";
        QTest::newRow("arms") << 203 << -1 << "3:18/21 3:16/19 3:17/20";
        QTest::newRow("both: legs first")
            << 101 << -1 << "1:5/10 1:6/11 1:4/9 1:2/7 1:3/8 1:18/21 1:16/19 1:17/20";
        // clickedIndex 8 is ID 9, so the clicked pair is 4/9.
        QTest::newRow("clicked left servo") << 901 << 8 << "1:4/9";
        QTest::newRow("clicked right arm to home") << 906 << 16 << "6:17/20";
    }
    void stepsOfATag()
    {
        QFETCH(int, tag);
        QFETCH(int, clickedIndex);
        QFETCH(QString, pairs);
        QStringList got;
        for (const MirrorMenu::Step &s : MirrorMenu::StepsFor(tag, clickedIndex))
            got << QString("%1:%2/%3").arg(s.action).arg(s.rightId).arg(s.leftId);
        QCOMPARE(got.join(' '), pairs);
    }

    void actionsOnAPair_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("right"); // resulting angle of ID 3
        QTest::addColumn<int>("left"); // resulting angle of ID 8
        // ID 3 starts at 100, ID 8 at -300; their home angles are 100 and -100.
        QTest::newRow("right onto left") << 1 << 100 << -100;
        QTest::newRow("left onto right") << 2 << 300 << -300;
        // Both sides take the other's negated start: ID 3 gets 300 from -300, and ID 8 gets -100
        // from 100.
        QTest::newRow("swap reads both first") << 3 << 300 << -100;
        QTest::newRow("right to home") << 6 << 100 << -300;
        QTest::newRow("left to home") << 7 << 100 << -100;
        // Action 4 is none that Apply acts on, so both angles stay as they were.
        QTest::newRow("unknown action") << 4 << 100 << -300;
    }
    void actionsOnAPair()
    {
        QFETCH(int, action);
        QFETCH(int, right);
        QFETCH(int, left);
        std::array<int, 24> angles {};
        angles[2] = 100;
        angles[7] = -300;
        MirrorMenu::Apply({action, 3, 8}, angles, kHome);
        QCOMPARE(angles[2], right);
        QCOMPARE(angles[7], left);
        // Zeroing the pair and then comparing the whole array shows that Apply wrote no other
        // index.
        angles[2] = 0;
        angles[7] = 0;
        QCOMPARE(angles, (std::array<int, 24> {}));
    }

    void mirroringTheHomePoseChangesNothing()
    {
        // kHome already mirrors itself, for example ID 3's 100 against ID 8's -100, so right onto
        // left for every pair leaves it unchanged.
        std::array<int, 24> angles = kHome;
        for (const MirrorMenu::Step &s : MirrorMenu::StepsFor(101, -1))
            MirrorMenu::Apply(s, angles, kHome);
        QCOMPARE(angles, kHome);
    }

    void pairsNeverReachUnpairedServos()
    {
        std::array<int, 24> angles;
        // Every slot starts at 77; running each group tag with no clicked servo, home actions
        // included, must leave the unpaired IDs at 77.
        angles.fill(77);
        for (int tag : {101, 102, 103, 106, 107}) {
            for (const MirrorMenu::Step &s : MirrorMenu::StepsFor(tag, -1))
                MirrorMenu::Apply(s, angles, kHome);
        }
        for (int id : {1, 12, 13, 14, 15, 22, 23, 24})
            QCOMPARE(angles[id - 1], 77);
    }
};

QTEST_GUILESS_MAIN(tst_MirrorMenu)
#include "tst_MirrorMenu.moc"
