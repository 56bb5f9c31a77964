/*
 * Checks how Common saves and loads the home pose file and the card folder file. Each test gets a
 * fresh temporary Documents folder through OverrideDocumentsFolder and starts from reset globals.
 * Tests write raw file contents, call the load, save or InitGlobals entry points, and compare both
 * the globals and the bytes left on disk. The failure cases cover rejected lines, FIFOs, missing
 * or blocked folders and a lowered file-size limit. In each of these the old file must stay, the
 * globals must keep their values and no extra file may be left behind.
 */
#include "common/Common.h"

#include "FullCard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using Angles = std::array<int, Common::kServoCount>;
// Registers the angle array type so it can be a QTest data column.
Q_DECLARE_METATYPE(Angles)

// The two preference files under Documents/TAVELIN/Roru, with Documents
// pointed at a temporary folder.
class tst_Prefs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void saveWritesOneLineAndReadsBack();
    void loadHomeData_data();
    void loadHomeData();
    void initGlobalsTakesStoredHomeOverDefaults();
    void missingFilesKeepDefaults();
    void pipesInPlaceOfTheFilesDoNotBlock();
    void loadHartFolder_data();
    void loadHartFolder();
    void saveHartFolderRoundTripAndNoOpWhenUnset();
    void deletedFoldersAreCreatedAgainOnSave();
    void failedSaveIsReportedAndKeepsTheOldFile();
    void fullDiskKeepsBothFiles_data();
    void fullDiskKeepsBothFiles();
    void unavailableDocumentsFolder_data();
    void unavailableDocumentsFolder();

private:
    QString PrefsPath(const QString &name) const { return mDocs->path() + "/TAVELIN/Roru/" + name; }
    // Creates the folders first, because tests write preference files before any save has made
    // them.
    void WritePrefs(const QString &name, const QByteArray &bytes) const
    {
        QDir().mkpath(mDocs->path() + "/TAVELIN/Roru");
        QFile file(PrefsPath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray ReadAll(const QString &path)
    {
        QFile file(path);
        // An unreadable or absent file gives "<missing>", which cannot be confused with an empty
        // file's contents.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    std::unique_ptr<QTemporaryDir> mDocs;
};

static const Angles kDefaults = {0, 20, 100, -250, 150, -20, -20, -100, 250, -150, 20, 0, 40, 0, 0,
    -30, 600, 400, 30, -600, -400, 0, 0, 0};
static const Angles kSeven
    = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};

void tst_Prefs::init()
{
    Common::ResetGlobals();
    mDocs = std::make_unique<QTemporaryDir>();
    QVERIFY(mDocs->isValid());
    // Every file these tests read or write then lives under a fresh temporary folder.
    Common::OverrideDocumentsFolder(mDocs->path());
}

void tst_Prefs::cleanup()
{
    Common::OverrideDocumentsFolder(QString());
    mDocs.reset();
}

void tst_Prefs::saveWritesOneLineAndReadsBack()
{
    Angles angles = kDefaults;
    // -1500 and 1500 are the bounds that loading clamps to, so both must survive a save and load
    // unchanged.
    angles[3] = -1500;
    angles[23] = 1500;
    Common::G().HomePosition = angles;
    QString error;
    QVERIFY2(Common::SaveHomeData(&error), qPrintable(error));
    QCOMPARE(ReadAll(PrefsPath("HomeData01.txt")),
        QByteArray("0,20,100,-1500,150,-20,-20,-100,250,-150,20,0,40,0,0,-30,600,400,30,"
                   "-600,-400,0,0,1500\n"));
    // Cleared before loading, so the comparison can pass only if the values came back from the
    // file.
    Common::G().HomePosition = {};
    Common::LoadHomeData();
    QCOMPARE(Common::G().HomePosition, angles);
}

void tst_Prefs::loadHomeData_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Angles>("expected");
    const QByteArray line = "0,20,100,-250,150,-20,-20,-100,250,-150,20,0,40,0,0,-30,600,400,30,"
                            "-600,-400,0,0,0";
    // An empty second field is read as 0.
    Angles firstEmpty = kDefaults;
    firstEmpty[1] = 0;
    // 99999 clamps to 1500, -99999 to -1500, and 12.5 loses its fraction to give 12.
    Angles clamped = kDefaults;
    clamped[0] = 1500;
    clamped[1] = -1500;
    clamped[2] = 12;
    QTest::newRow("LF") << line + "\n" << kDefaults;
    QTest::newRow("CR LF") << line + "\r\n" << kDefaults;
    QTest::newRow("CR") << line + "\r" << kDefaults;
    QTest::newRow("no line end") << line << kDefaults;
    QTest::newRow("later lines ignored") << line + "\r\n1,2,3\r\nrubbish" << kDefaults;
    // Both 25 fields (the trailing comma adds an empty one) and 23 fields reject the whole line,
    // leaving the kSeven values that loadHomeData sets beforehand.
    QTest::newRow("25 fields") << line + ",\n" << kSeven;
    QTest::newRow("23 fields") << line.left(line.lastIndexOf(',')) + "\n" << kSeven;
    // Only the first line counts, so an empty file and an empty first line are both rejected even
    // when a valid line follows.
    QTest::newRow("empty file") << QByteArray() << kSeven;
    QTest::newRow("empty first line") << "\n" + line << kSeven;
    QTest::newRow("one empty field reads 0")
        << QByteArray(line).replace("0,20,100", "0,,100") << firstEmpty;
    QTest::newRow("out of range clamped, fraction cut")
        << QByteArray(line).replace("0,20,100", "99999,-99999,12.5") << clamped;
    // Blanks around the commas are accepted.
    QTest::newRow("blanks around fields") << QByteArray(line).replace(",", " , ") << kDefaults;
}

void tst_Prefs::loadHomeData()
{
    QFETCH(QByteArray, file);
    QFETCH(Angles, expected);
    WritePrefs("HomeData01.txt", file);
    // Filled with sevens first, so a rejected file shows up as these values staying rather than as
    // defaults.
    Common::G().HomePosition = kSeven;
    Common::LoadHomeData();
    QCOMPARE(Common::G().HomePosition, expected);
    QCOMPARE(ReadAll(PrefsPath("HomeData01.txt")), file); // a rejected file stays as it was
}

void tst_Prefs::initGlobalsTakesStoredHomeOverDefaults()
{
    WritePrefs(
        "HomeData01.txt", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,-24\r\n");
    // InitGlobals takes the stored CR LF line over the defaults, and the last field keeps its
    // minus sign.
    Common::InitGlobals();
    QCOMPARE(Common::G().HomePosition[0], 1);
    QCOMPARE(Common::G().HomePosition[23], -24);
    // ServoDirection is filled by InitGlobals too; entry 13 must be -1.
    QCOMPARE(Common::G().ServoDirection[13], -1);
}

void tst_Prefs::missingFilesKeepDefaults()
{
    Common::InitGlobals();
    QCOMPARE(Common::G().HomePosition, kDefaults);
    QVERIFY(Common::G().HartFolder.isEmpty());
    // InitGlobals creates TAVELIN/Roru even when neither file exists.
    QVERIFY(QFileInfo(mDocs->path() + "/TAVELIN/Roru").isDir());
}

void tst_Prefs::pipesInPlaceOfTheFilesDoNotBlock()
{
    QDir().mkpath(mDocs->path() + "/TAVELIN/Roru");
    // Opening a FIFO for reading waits for a writer, so InitGlobals must not open these in a way
    // that blocks, and must keep the defaults.
    for (const char *name : {"HomeData01.txt", "HartFolder01.txt"})
        QCOMPARE(mkfifo(QFile::encodeName(PrefsPath(name)).constData(), 0600), 0);
    Common::InitGlobals();
    QCOMPARE(Common::G().HomePosition, kDefaults);
    QVERIFY(Common::G().HartFolder.isEmpty());
}

void tst_Prefs::loadHartFolder_data()
{
    QTest::addColumn<QString>("name"); // the remembered item, inside a temporary folder
    QTest::addColumn<QString>("kind"); // what is there: "folder", "file" or "nothing"
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("folder, LF") << "card"
                                << "folder" << QByteArray("\n") << true;
    QTest::newRow("folder, CR LF, more lines") << "card"
                                               << "folder" << QByteArray("\r\n/else\r\n") << true;
    QTest::newRow("folder, CR") << "card"
                                << "folder" << QByteArray("\r") << true;
    QTest::newRow("no line end") << "card"
                                 << "folder" << QByteArray() << true;
    QTest::newRow("commas and blanks") << "my card, 2"
                                       << "folder" << QByteArray("\n") << true;
    QTest::newRow("kanji") << QString::fromUtf8("カード") << "folder" << QByteArray("\n") << true;
    QTest::newRow("a file is no card root") << "STARTUP.XML"
                                            << "file" << QByteArray("\n") << false;
    QTest::newRow("missing folder") << "gone"
                                    << "nothing" << QByteArray("\n") << false;
}

void tst_Prefs::loadHartFolder()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QByteArray, tail);
    QFETCH(bool, accepted);
    QTemporaryDir cards;
    const QString path = cards.path() + "/" + name;
    if (kind == "folder")
        QVERIFY(QDir().mkpath(path));
    if (kind == "file") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    WritePrefs("HartFolder01.txt", path.toUtf8() + tail);
    Common::LoadHartFolder();
    // The remembered path is taken only when the first line names an existing folder; a plain file
    // or a missing path leaves HartFolder empty.
    QCOMPARE(Common::G().HartFolder, accepted ? path : QString());
}

void tst_Prefs::saveHartFolderRoundTripAndNoOpWhenUnset()
{
    WritePrefs("HartFolder01.txt", "/old/card\n");
    // With no folder set yet, SaveHartFolder reports success and leaves the stored line as it was.
    QVERIFY(Common::SaveHartFolder());
    QCOMPARE(ReadAll(PrefsPath("HartFolder01.txt")), QByteArray("/old/card\n"));

    QTemporaryDir card;
    Common::G().HartFolder = card.path() + "/gone";
    // A folder that does not exist is not written either, yet the call still reports success.
    QVERIFY(Common::SaveHartFolder());
    QCOMPARE(ReadAll(PrefsPath("HartFolder01.txt")), QByteArray("/old/card\n"));

    Common::G().HartFolder = card.path();
    QString error;
    QVERIFY2(Common::SaveHartFolder(&error), qPrintable(error));
    // An existing folder is written as UTF-8 with one LF.
    QCOMPARE(ReadAll(PrefsPath("HartFolder01.txt")), card.path().toUtf8() + "\n");
    Common::ResetGlobals();
    Common::LoadHartFolder();
    QCOMPARE(Common::G().HartFolder, card.path());
}

void tst_Prefs::deletedFoldersAreCreatedAgainOnSave()
{
    QVERIFY(Common::SaveHomeData());
    // The whole tree is removed after a first save, so the second save must create TAVELIN and
    // Roru again.
    QVERIFY(QDir(mDocs->path() + "/TAVELIN").removeRecursively());
    Common::G().HomePosition = kSeven;
    QVERIFY(Common::SaveHomeData());
    QCOMPARE(ReadAll(PrefsPath("HomeData01.txt")),
        QByteArray("7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7\n"));
}

void tst_Prefs::failedSaveIsReportedAndKeepsTheOldFile()
{
    // A folder in the file's place makes the final rename fail, even for root.
    QVERIFY(QDir().mkpath(PrefsPath("HomeData01.txt")));
    Common::G().HomePosition = kSeven;
    QString error;
    QVERIFY(!Common::SaveHomeData(&error));
    QVERIFY2(error.contains("HomeData01.txt"), qPrintable(error));
    QVERIFY(QFileInfo(PrefsPath("HomeData01.txt")).isDir());
    QCOMPARE(Common::G().HomePosition, kSeven);
    // No plain file is left in Roru, so the failed save leaves nothing behind next to the folder
    // in the file's place.
    QCOMPARE(QDir(mDocs->path() + "/TAVELIN/Roru").entryList(QDir::Files), QStringList());
}

void tst_Prefs::fullDiskKeepsBothFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("home pose emptied") << "HomeData01.txt";
    QTest::newRow("card root emptied") << "HartFolder01.txt";
}

void tst_Prefs::fullDiskKeepsBothFiles()
{
    QFETCH(QString, name);
    WritePrefs(name, "old\n");
    QTemporaryDir card;
    Common::G().HartFolder = card.path();
    Common::G().HomePosition = kSeven;
    QString error;
    bool saved = true;
    {
        // Going by the message below, FullCard lowers the file-size limit while it exists; the
        // braces end it before the checks, so ReadAll runs without the limit.
        FullCard full(2);
        QVERIFY2(full.holds(), "the file-size limit could not be lowered");
        saved = name == "HomeData01.txt" ? Common::SaveHomeData(&error)
                                         : Common::SaveHartFolder(&error);
    }
    QVERIFY(!saved);
    // The error names the full file path and the reason FullCard gives for the failed write.
    QCOMPARE(error, QStringLiteral("Cannot write %1: %2").arg(PrefsPath(name), FullCard::Reason()));
    QCOMPARE(ReadAll(PrefsPath(name)), QByteArray("old\n"));
    // Only the original file is left in Roru, with no partial or temporary file beside it.
    QCOMPARE(FullCard::Entries(mDocs->path() + "/TAVELIN/Roru"), QStringList {name});
}

void tst_Prefs::unavailableDocumentsFolder_data()
{
    // Plain files where folders should be: nothing can be made below them,
    // whoever runs the test.
    QTest::addColumn<QString>("blocker");
    QTest::addColumn<QString>("reason");
    QTest::newRow("Documents is a file") << "Documents"
                                         << "Not a directory";
    QTest::newRow("TAVELIN is a file") << "Documents/TAVELIN"
                                       << "Not a directory";
    QTest::newRow("Roru is a file") << "Documents/TAVELIN/Roru"
                                    << "Not a directory";
}

void tst_Prefs::unavailableDocumentsFolder()
{
    QFETCH(QString, blocker);
    QFETCH(QString, reason);
    const QString documents = mDocs->path() + "/Documents";
    const QString path = mDocs->path() + "/" + blocker;
    // Makes the parent folders of the blocker, then an empty plain file at the blocker itself.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    Common::OverrideDocumentsFolder(documents);
    // Even when the folders cannot be made, InitGlobals keeps the default pose.
    Common::InitGlobals();
    QCOMPARE(Common::G().HomePosition, kDefaults);
    QString error;
    QVERIFY(!Common::SaveHomeData(&error));
    // The error must name the Roru folder under the overridden Documents path and the system's
    // reason, "Not a directory".
    QVERIFY2(
        error.contains(documents + "/TAVELIN/Roru") && error.contains(reason), qPrintable(error));
}

QTEST_GUILESS_MAIN(tst_Prefs)
#include "tst_Prefs.moc"
