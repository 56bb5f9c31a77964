/*
 * Builds real folder trees in temporary directories with MakeTree, points a VoiceCard at one with
 * SetUpFromRoot or Choose, and compares the folders, file paths and notes it reports with paths
 * joined onto that root. Table 0 resolves below the recognition folder (voice/Ninshiki, found in
 * any letter case), while tables 1 and 2 both resolve below the voice folder. A row's file text
 * separates its parts with backslashes, and each part is matched on disk with the disk's letter
 * case kept in the result. The static helpers FindChild, PlayLine and CanPlayLine are checked on
 * their own, without a card.
 */
#include "voice/VoiceCard.h"

#include <QtTest>

// Finding the voice player's sound folders and files on a card tree, with the
// letter case of a card copied to a case-sensitive disk, and the PLAY line.
class tst_VoiceCard : public QObject
{
    Q_OBJECT

private slots:
    void setUpFromRoot_data();
    void setUpFromRoot();
    void chooseAppliesOnlyWithBothFolders_data();
    void chooseAppliesOnlyWithBothFolders();
    void findRowFile_data();
    void findRowFile();
    void lookedForPath_data();
    void lookedForPath();
    void findChildPrefersTheExactName();
    void playLine();
    void canPlayLine_data();
    void canPlayLine();
};

// Creates `relativePaths` below `root`; a path ending in "/" is a folder.
static void MakeTree(const QString &root, const QStringList &relativePaths)
{
    // QVERIFY returns from this void helper when it fails, so a failed mkpath or open stops
    // building the tree while the calling test runs on; QTest has still marked that test as
    // failed.
    const QDir dir(root);
    for (const QString &path : relativePaths) {
        if (path.endsWith(QLatin1Char('/'))) {
            QVERIFY(dir.mkpath(path));
            continue;
        }
        // A file needs its parent folders first; for a top-level name such as "outside.wav" the
        // parent is ".", which already exists.
        QVERIFY(dir.mkpath(QFileInfo(path).path()));
        QFile file(dir.filePath(path));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Four bytes are enough here: these tests look files up by name and never read them as
        // sound.
        file.write("RIFF");
    }
}

void tst_VoiceCard::setUpFromRoot_data()
{
    // Each row gives the tree to build, whether the card's root exists, and the expected
    // recognition folder, voice folder and shown-root state.
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<bool>("rootExists");
    QTest::addColumn<QString>("recognition"); // relative to the root; "-" for none
    QTest::addColumn<QString>("voice");
    QTest::addColumn<bool>("shown");
    // The root is a path inside the temporary folder that is never created, so every folder the
    // card reports must come back empty.
    QTest::newRow("no root") << QStringList {} << false << "-"
                             << "-" << false;
    QTest::newRow("no voice") << QStringList {"other/"} << true << "-"
                              << "-" << false;
    // A voice folder alone is reported, but the card is not shown because the recognition folder
    // is absent.
    QTest::newRow("voice only") << QStringList {"voice/"} << true << "-"
                                << "voice" << false;
    // The single entry "voice/Ninshiki/" creates both folders, because mkpath makes the parent as
    // well.
    QTest::newRow("both") << QStringList {"voice/Ninshiki/"} << true << "voice/Ninshiki"
                          << "voice" << true;
    // The reported folders keep the letter case found on disk, "VOICE/ninshiki", not a spelling
    // the card looks for.
    QTest::newRow("both, other case") << QStringList {"VOICE/ninshiki/"} << true << "VOICE/ninshiki"
                                      << "VOICE" << true;
    // Here "voice" is created as a file, and a file of that name does not count as the voice
    // folder.
    QTest::newRow("voice is a file") << QStringList {"voice"} << true << "-"
                                     << "-" << false;
}

void tst_VoiceCard::setUpFromRoot()
{
    QFETCH(QStringList, tree);
    QFETCH(bool, rootExists);
    QFETCH(QString, recognition);
    QFETCH(QString, voice);
    QFETCH(bool, shown);
    QTemporaryDir temp;
    // For "no root" the card gets temp/gone while MakeTree still works in temp.path() with an
    // empty list, so nothing is ever created at the card's root.
    const QString root = rootExists ? temp.path() : temp.filePath(QStringLiteral("gone"));
    MakeTree(temp.path(), tree);

    VoiceCard card;
    card.SetUpFromRoot(root);
    // Maps "-" to an empty QString, meaning no folder; any other value is joined onto the root the
    // card was given.
    auto expected = [&](const QString &relative) {
        return relative == QLatin1String("-") ? QString() : QDir(root).filePath(relative);
    };
    // Root() gives back the path it was given, even when that path does not exist.
    QCOMPARE(card.Root(), root);
    QCOMPARE(card.TableFolder(0), expected(recognition));
    QCOMPARE(card.TableFolder(1), expected(voice));
    // ShownRoot uses native separators (backslashes on Windows) and is empty unless both folders
    // were found.
    QCOMPARE(card.ShownRoot(), shown ? QDir::toNativeSeparators(root) : QString());
}

void tst_VoiceCard::chooseAppliesOnlyWithBothFolders_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<int>("choice");
    QTest::newRow("no voice") << QStringList {"x/"} << int(VoiceCard::Choice::NoVoiceFolder);
    QTest::newRow("voice only") << QStringList {"voice/"}
                                << int(VoiceCard::Choice::NoRecognitionFolder);
    QTest::newRow("both") << QStringList {"voice/Ninshiki/"} << int(VoiceCard::Choice::Applied);
}

void tst_VoiceCard::chooseAppliesOnlyWithBothFolders()
{
    QFETCH(QStringList, tree);
    QFETCH(int, choice);
    QTemporaryDir oldCard;
    QTemporaryDir newCard;
    // The card is set up on a complete old card first, so a refused Choose can be shown to keep
    // every old folder.
    MakeTree(oldCard.path(), {"voice/Ninshiki/"});
    MakeTree(newCard.path(), tree);
    VoiceCard card;
    card.SetUpFromRoot(oldCard.path());

    // Choose returns the enum, compared as int because the data column stores int.
    QCOMPARE(int(card.Choose(newCard.path())), choice);
    // A choice that is not applied leaves every folder on the old card.
    const QString expectedRoot
        = choice == int(VoiceCard::Choice::Applied) ? newCard.path() : oldCard.path();
    QCOMPARE(card.Root(), expectedRoot);
    QCOMPARE(card.ShownRoot(), QDir::toNativeSeparators(expectedRoot));
    // Both on success and on refusal the folders must point into expectedRoot, never a mix of the
    // two cards.
    QCOMPARE(card.TableFolder(0), QDir(expectedRoot).filePath("voice/Ninshiki"));
    QCOMPARE(card.TableFolder(1), QDir(expectedRoot).filePath("voice"));
}

void tst_VoiceCard::findRowFile_data()
{
    // Each row gives a table number and a row's file text, with the file expected under the tree
    // built in findRowFile.
    QTest::addColumn<int>("vType");
    QTest::addColumn<QString>("fileText");
    QTest::addColumn<QString>("found"); // relative to the root; empty for none
    // Table 0 looks for a bare name in the recognition folder.
    QTest::newRow("word") << 0 << "NF01.wav"
                          << "voice/Ninshiki/NF01.wav";
    QTest::newRow("phrase") << 1 << "670.wav"
                            << "voice/670.wav";
    // Table 2 looks in the voice folder, the same as table 1.
    QTest::newRow("phrase in the third table") << 2 << "670.wav"
                                               << "voice/670.wav";
    // Table 1 does not search the recognition folder for a bare name, even though NF01.wav exists
    // there.
    QTest::newRow("word not in the voice folder") << 1 << "NF01.wav"
                                                  << "";
    // A backslash separates sub-folders, and each part is looked up below the voice folder.
    QTest::newRow("sub-folder") << 1 << "english\\roru_selif_05.wav"
                                << "voice/english/roru_selif_05.wav";
    // Through the voice folder, a "Ninshiki\" part reaches the recognition files from table 1.
    QTest::newRow("word from the voice table") << 1 << "Ninshiki\\NF255.wav"
                                               << "voice/Ninshiki/NF255.wav";
    QTest::newRow("missing sub-folder") << 1 << "Music\\timer.wav"
                                        << "";
    QTest::newRow("missing file") << 1 << "english\\roru_selif_06.wav"
                                  << "";
    // A text that names no file on disk, such as "901", finds nothing.
    QTest::newRow("control row") << 0 << "901"
                                 << "";
    // The result carries the disk's spelling, nf02.WAV, not the text's NF02.wav.
    QTest::newRow("file in other case") << 0 << "NF02.wav"
                                        << "voice/Ninshiki/nf02.WAV";
    QTest::newRow("sub-folder in other case") << 1 << "english\\ROru_selif_07.wav"
                                              << "voice/english/roru_selif_07.WAV";
    // A name that resolves to a folder is not returned as a file.
    QTest::newRow("a folder is no file") << 1 << "english"
                                         << "";
    // A ".." part is refused even though outside.wav exists at the root, so no text can reach
    // above the table's folder.
    QTest::newRow("parent part") << 1 << "..\\outside.wav"
                                 << "";
    // A doubled backslash leaves an empty part, which is refused.
    QTest::newRow("empty part") << 1 << "english\\\\roru_selif_05.wav"
                                << "";
    // A forward slash is not taken as a separator; it makes the whole text invalid.
    QTest::newRow("slash in a part") << 1 << "english/roru_selif_05.wav"
                                     << "";
    QTest::newRow("empty text") << 1 << ""
                                << "";
}

void tst_VoiceCard::findRowFile()
{
    QFETCH(int, vType);
    QFETCH(QString, fileText);
    QFETCH(QString, found);
    QTemporaryDir temp;
    // outside.wav sits at the root, one level above the voice folder, as the target of the ".."
    // row.
    MakeTree(temp.path(),
        {"voice/Ninshiki/NF01.wav", "voice/Ninshiki/nf02.WAV", "voice/Ninshiki/NF255.wav",
            "voice/670.wav", "voice/english/roru_selif_05.wav", "voice/english/roru_selif_07.WAV",
            "outside.wav"});
    VoiceCard card;
    card.SetUpFromRoot(temp.path());
    QCOMPARE(card.FindRowFile(vType, fileText),
        found.isEmpty() ? QString() : QDir(temp.path()).filePath(found));
}

void tst_VoiceCard::lookedForPath_data()
{
    QTest::addColumn<int>("vType");
    QTest::addColumn<QString>("fileText");
    QTest::addColumn<QString>("path"); // relative to the root; empty for none
    // LookedForPath names where the file would be looked for, even when nothing is there, so the
    // tree in lookedForPath holds none of these target files.
    QTest::newRow("word") << 0 << "NF03.wav"
                          << "voice/Ninshiki/NF03.wav";
    QTest::newRow("phrase") << 1 << "671.wav"
                            << "voice/671.wav";
    // A sub-folder that is not on disk keeps the spelling given in the text.
    QTest::newRow("missing sub-folder") << 1 << "Music\\timer.wav"
                                        << "voice/Music/timer.wav";
    // A sub-folder that does exist takes the disk's case, "english", while the absent file keeps
    // the text's name.
    QTest::newRow("sub-folder in other case") << 1 << "ENGLISH\\roru_selif_06.wav"
                                              << "voice/english/roru_selif_06.wav";
    // Texts that FindRowFile refuses give no path here either.
    QTest::newRow("parent part") << 1 << "..\\outside.wav"
                                 << "";
    QTest::newRow("empty part") << 1 << "english\\\\roru_selif_06.wav"
                                << "";
    QTest::newRow("slash in a part") << 1 << "english/roru_selif_06.wav"
                                     << "";
    QTest::newRow("empty text") << 1 << ""
                                << "";
}

void tst_VoiceCard::lookedForPath()
{
    QFETCH(int, vType);
    QFETCH(QString, fileText);
    QFETCH(QString, path);
    QTemporaryDir temp;
    MakeTree(
        temp.path(), {"voice/Ninshiki/NF01.wav", "voice/english/roru_selif_05.wav", "outside.wav"});
    VoiceCard card;
    card.SetUpFromRoot(temp.path());
    const QString expected = path.isEmpty() ? QString() : QDir(temp.path()).filePath(path);
    // MissingNote puts the native-separator path in double quotes followed by " is missing.", and
    // gives an empty string for an empty path.
    QCOMPARE(card.LookedForPath(vType, fileText), expected);
    QCOMPARE(VoiceCard::MissingNote(card.LookedForPath(vType, fileText)),
        path.isEmpty() ? QString() : "\"" + QDir::toNativeSeparators(expected) + "\" is missing.");

    // Without the table's folder nothing is looked for.
    card.SetUpFromRoot(QString());
    QCOMPARE(card.LookedForPath(vType, fileText), QString());
}

void tst_VoiceCard::findChildPrefersTheExactName()
{
    QTemporaryDir temp;
    MakeTree(temp.path(), {"A.wav", "a.wav"});
    // The exact name wins over a name that differs only in case.
    QCOMPARE(VoiceCard::FindChild(temp.path(), "a.wav"), QDir(temp.path()).filePath("a.wav"));
    QCOMPARE(VoiceCard::FindChild(temp.path(), "A.wav"), QDir(temp.path()).filePath("A.wav"));
    // Of several names that differ only in case, the first by name wins.
    QCOMPARE(VoiceCard::FindChild(temp.path(), "A.WAV"), QDir(temp.path()).filePath("A.wav"));
    // No name matches at all, so the result is empty.
    QCOMPARE(VoiceCard::FindChild(temp.path(), "b.wav"), QString());
    // An empty folder path yields an empty result, not a lookup in the current directory.
    QCOMPARE(VoiceCard::FindChild(QString(), "a.wav"), QString());
}

void tst_VoiceCard::playLine()
{
    // The path goes into the line unchanged, with no separator conversion, followed by ",1000".
    QCOMPARE(VoiceCard::PlayLine("/media/card/voice/english/roru_selif_05.wav"),
        QStringLiteral("PLAY(/media/card/voice/english/roru_selif_05.wav,1000)"));
}

void tst_VoiceCard::canPlayLine_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("allowed");
    // Blanks and non-ASCII letters are allowed in a path.
    QTest::newRow("plain") << "/card/voice/670.wav" << true;
    QTest::newRow("blank and Japanese") << "/カード 1/voice/670.wav" << true;
    // A comma would end the path early inside the PLAY line, so the path is refused.
    QTest::newRow("comma") << "/card,2/voice/670.wav" << false;
    // The line's path runs from its first "(" to the next ",": brackets after
    // the word are read as part of the path.
    QTest::newRow("closing bracket is read as part of the path") << "/card)/voice/670.wav" << true;
    QTest::newRow("opening bracket is read as part of the path") << "/card(2/voice/670.wav" << true;
    QTest::newRow("folder of a copy") << "/Sounds (2)/voice/670.wav" << true;
    // Line feed, carriage return, tab and the Unicode line separator are all refused, so one path
    // can never split the PLAY line or start a second line.
    QTest::newRow("line feed") << "/card\nTorqueOFF(/670.wav" << false;
    QTest::newRow("carriage return") << "/card\r/670.wav" << false;
    QTest::newRow("tab") << "/card\t/670.wav" << false;
    QTest::newRow("line separator") << QString::fromUtf8("/card\u2028/670.wav") << false;
    // An empty path is refused.
    QTest::newRow("empty") << "" << false;
}

void tst_VoiceCard::canPlayLine()
{
    QFETCH(QString, path);
    QFETCH(bool, allowed);
    // CanPlayLine judges only the text; none of these paths exist on disk.
    QCOMPARE(VoiceCard::CanPlayLine(path), allowed);
}

QTEST_GUILESS_MAIN(tst_VoiceCard)
#include "tst_VoiceCard.moc"
