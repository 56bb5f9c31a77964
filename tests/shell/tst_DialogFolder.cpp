/*
 * Checks how DialogFolder chooses the folder a file dialog opens in. Pick is tested directly from
 * a table of document paths, a card root and a Documents folder, all below one temporary folder
 * that initTestCase builds once. Start and StartFile are tested through the Common globals, the
 * HartFolder and an overridden Documents folder, and each of those tests resets the globals first.
 * Tests that move the process working folder restore it before comparing.
 */
#include "shell/DialogFolder.h"

#include "app/TestFiles.h"
#include "common/Common.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// Paths in the table are below a fresh folder: "card" holds STARTUP.XML and
// motion/walk.DO4, "docs" stands for the Documents folder; "-" is empty.
class tst_DialogFolder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void picksTheMostUsefulFolder_data();
    void picksTheMostUsefulFolder();
    void startUsesTheCardRootAndDocuments();
    void noDocumentsFolderMeansHomeNotTheWorkingFolder();
    void saveDialogProposesTheNameInTheStartFolder();

private:
    // Maps a table entry to the path handed to DialogFolder.
    QString At(const QString &relative) const;
    // Holds the card and docs tree for every test; it lives as long as the test object.
    QTemporaryDir mDir;
};

void tst_DialogFolder::initTestCase()
{
    // Without a valid temporary folder every path below would be meaningless, so stop here.
    QVERIFY(mDir.isValid());
    WriteTestFile(mDir, "card/STARTUP.XML", "<x/>");
    WriteTestFile(mDir, "card/motion/walk.DO4", "<medit>");
    WriteTestFile(mDir, "card/voice/hello.wav", "RIFF");
    // docs is made empty; it is the fallback the table expects when no document or card root can
    // be used.
    QVERIFY(QDir().mkpath(mDir.filePath("docs")));
}

QString tst_DialogFolder::At(const QString &relative) const
{
    // The entry "-" gives an empty string, meaning no document or no card root.
    if (relative == QLatin1String("-"))
        return QString();
    // Relative paths in the table stay relative on purpose.
    if (relative.startsWith(QLatin1String("./")))
        return relative.mid(2);
    return mDir.filePath(relative);
}

void tst_DialogFolder::picksTheMostUsefulFolder_data()
{
    QTest::addColumn<QStringList>("near");
    QTest::addColumn<QString>("cardRoot");
    QTest::addColumn<QString>("expected");
    QTest::newRow("document's folder before the card root")
        << QStringList {"card/motion/walk.DO4"} << "card"
        << "card/motion";
    QTest::newRow("a folder given as document stands for itself")
        << QStringList {"card/voice"} << "card"
        << "card/voice";
    // gone.DO4 was never written, yet its folder exists, so that folder is expected.
    QTest::newRow("a deleted document's folder still counts")
        << QStringList {"card/motion/gone.DO4"} << "card"
        << "card/motion";
    // card/gone does not exist, so the expected answer falls through to the card root.
    QTest::newRow("a document whose folder is gone gives way to the card root")
        << QStringList {"card/gone/walk.DO4"} << "card"
        << "card";
    // The working folder is set to card/motion, which holds a walk.DO4; expecting card shows the
    // relative path must not be resolved there.
    QTest::newRow("a relative document is not looked up in the working folder")
        << QStringList {"./walk.DO4"} << "card"
        << "card";
    // The empty first entry is skipped, and the second, a file, gives its own folder.
    QTest::newRow("empty documents are passed over")
        << QStringList {"-", "card/voice/hello.wav"} << "card"
        << "card/voice";
    QTest::newRow("no document: the card root") << QStringList {} << "card"
                                                << "card";
    // gone-card does not exist below the temporary folder, so Documents is next in line.
    QTest::newRow("an unmounted card root gives way to Documents") << QStringList {} << "gone-card"
                                                                   << "docs";
    QTest::newRow("a card root that is a file gives way to Documents")
        << QStringList {} << "card/STARTUP.XML"
        << "docs";
    // Neither a document nor a card root is known.
    QTest::newRow("nothing known: Documents") << QStringList {"-"} << "-"
                                              << "docs";
}

void tst_DialogFolder::picksTheMostUsefulFolder()
{
    QFETCH(QStringList, near);
    QFETCH(QString, cardRoot);
    QFETCH(QString, expected);
    // The working folder holds a walk.DO4 that a relative path would find.
    const QString working = QDir::currentPath();
    QVERIFY(QDir::setCurrent(mDir.filePath("card/motion")));
    QStringList paths;
    for (const QString &n : near)
        paths << At(n);
    // Here Documents is passed in; Start takes it from the globals instead.
    const QString picked = DialogFolder::Pick(paths, At(cardRoot), mDir.filePath("docs"));
    QDir::setCurrent(working);
    // Expected entries are joined below the temporary folder, the same way At joins table paths.
    QCOMPARE(picked, mDir.filePath(expected));
}

void tst_DialogFolder::startUsesTheCardRootAndDocuments()
{
    // Clears HartFolder and any other globals left by earlier tests, so the first Start sees no
    // card root.
    Common::ResetGlobals();
    Common::OverrideDocumentsFolder(mDir.filePath("docs"));
    // With no card root, Start falls back to the overridden Documents folder.
    QCOMPARE(DialogFolder::Start(), mDir.filePath("docs"));
    Common::G().HartFolder = mDir.filePath("card");
    // Once HartFolder is set, the card root wins over Documents.
    QCOMPARE(DialogFolder::Start(), mDir.filePath("card"));
    // A document passed to Start outranks the card root: its folder is chosen.
    QCOMPARE(
        DialogFolder::Start({mDir.filePath("card/motion/walk.DO4")}), mDir.filePath("card/motion"));
    // Undoes the override so later tests see the normal Documents folder.
    Common::OverrideDocumentsFolder(QString());
}

void tst_DialogFolder::noDocumentsFolderMeansHomeNotTheWorkingFolder()
{
    Common::ResetGlobals();
    // A Documents folder that does not exist is forced, so Start must fall back further.
    Common::OverrideDocumentsFolder(mDir.filePath("no-such-documents"));
    const QString working = QDir::currentPath();
    // Moving to an existing folder makes the test notice if Start chose the working folder.
    QVERIFY(QDir::setCurrent(mDir.filePath("card/motion")));
    const QString start = DialogFolder::Start();
    QDir::setCurrent(working);
    Common::OverrideDocumentsFolder(QString());
    QCOMPARE(start, QDir::homePath());
}

void tst_DialogFolder::saveDialogProposesTheNameInTheStartFolder()
{
    Common::ResetGlobals();
    Common::G().HartFolder = mDir.filePath("card");
    // The proposed path is the start folder, here the card root, joined with the given name.
    QCOMPARE(DialogFolder::StartFile({}, QStringLiteral("Untitled 001.DO4")),
        mDir.filePath("card/Untitled 001.DO4"));
}

QTEST_MAIN(tst_DialogFolder)
#include "tst_DialogFolder.moc"
