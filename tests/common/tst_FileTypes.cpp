/*
 * Tests the lookups FileTypes offers by type name, expecting the letter case of the name not to
 * matter. All gives six types in a fixed order, and Find gives a result that tests false for an
 * unknown name. Filter builds the file dialog filter with the extension in both cases, Accepts
 * matches a file name's last extension, and WithExtension appends the type's extension only to a
 * file name that has none.
 */
#include "common/FileTypes.h"

#include <QtTest>

class tst_FileTypes : public QObject
{
    Q_OBJECT

private slots:
    void sixTypesInBuildingOrder();
    void filters_data();
    void filters();
    void accepts_data();
    void accepts();
    void withExtension_data();
    void withExtension();
};

// Each type shows as its name, its extension with the dot, and its Mac creator; ANYFILE has
// neither extension nor creator.
void tst_FileTypes::sixTypesInBuildingOrder()
{
    QStringList names;
    for (const FileTypes::Type &type : FileTypes::All())
        names << type.name + type.extension + "/" + type.macCreator;
    QCOMPARE(names,
        QStringList({"TEXTFILE.TXT/TEXT", "WAVEFILE.WAV/WAVE", "XMLFILE.XML/TEXT",
            "DO4FILE.DO4/TEXT", "LOGFILE.LOG/TEXT", "ANYFILE/"}));
    // Differently cased names find the same type.
    QCOMPARE(FileTypes::Find("DO4File"), FileTypes::Find("DO4FILE"));
    QVERIFY(FileTypes::Find("DO4FILE"));
    QVERIFY(!FileTypes::Find("DO4TEXT"));
}

void tst_FileTypes::filters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    // The pattern lists the upper-case extension before the lower-case one.
    QTest::newRow("DO4FILE") << "DO4FILE"
                             << "DO4FILE (*.DO4 *.do4)";
    QTest::newRow("DO4File names the same type") << "DO4File"
                                                 << "DO4FILE (*.DO4 *.do4)";
    QTest::newRow("TEXTFILE") << "TEXTFILE"
                              << "TEXTFILE (*.TXT *.txt)";
    QTest::newRow("wavefile") << "wavefile"
                              << "WAVEFILE (*.WAV *.wav)";
    QTest::newRow("XMLFILE") << "XMLFILE"
                             << "XMLFILE (*.XML *.xml)";
    QTest::newRow("LOGFILE") << "LOGFILE"
                             << "LOGFILE (*.LOG *.log)";
    // A type without an extension, an unknown name and an empty name all fall back to every file.
    QTest::newRow("ANYFILE") << "ANYFILE"
                             << "All files (*)";
    QTest::newRow("unknown DO4TEXT") << "DO4TEXT"
                                     << "All files (*)";
    QTest::newRow("empty") << ""
                           << "All files (*)";
}

void tst_FileTypes::filters()
{
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QCOMPARE(FileTypes::Filter(name), filter);
}

void tst_FileTypes::accepts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("walk.DO4") << "DO4FILE"
                              << "walk.DO4" << true;
    QTest::newRow("walk.do4") << "DO4FILE"
                              << "walk.do4" << true;
    // Case matters neither in the type name nor in the extension: do4file accepts walk.Do4.
    QTest::newRow("walk.Do4") << "do4file"
                              << "walk.Do4" << true;
    // Only the last extension counts, so .txt after .DO4 is rejected; walkDO4 has no dot before
    // the letters and is rejected too.
    QTest::newRow("walk.DO4.txt") << "DO4FILE"
                                  << "walk.DO4.txt" << false;
    QTest::newRow("walkDO4") << "DO4FILE"
                             << "walkDO4" << false;
    QTest::newRow("script.txt") << "TEXTFILE"
                                << "script.txt" << true;
    QTest::newRow("any: no extension") << "ANYFILE"
                                       << "DATA" << true;
    QTest::newRow("any: any extension") << "ANYFILE"
                                        << "x.bin" << true;
    // An unknown type accepts anything, as ANYFILE does.
    QTest::newRow("unknown: all") << "DO4TEXT"
                                  << "x.bin" << true;
}

void tst_FileTypes::accepts()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    QFETCH(bool, accepted);
    QCOMPARE(FileTypes::Accepts(name, file), accepted);
}

// A name typed without a kind gets it, so that the window's own Open dialog
// lists the file; a name with any extension stays as typed.
void tst_FileTypes::withExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("result");
    // The type's own extension is added in capitals.
    QTest::newRow("script without extension") << "TEXTFILE"
                                              << "/card/wave"
                                              << "/card/wave.TXT";
    QTest::newRow("character file without extension") << "LOGFILE"
                                                      << "/card/CHAR"
                                                      << "/card/CHAR.LOG";
    // An extension counts in either case, and any other extension is kept as typed, so the file is
    // saved under the name given.
    QTest::newRow("script: the type's extension in small letters kept") << "TEXTFILE"
                                                                        << "/card/wave.txt"
                                                                        << "/card/wave.txt";
    QTest::newRow("script: another extension kept") << "TEXTFILE"
                                                    << "/card/wave.bak"
                                                    << "/card/wave.bak";
    QTest::newRow("character file: another extension kept") << "LOGFILE"
                                                            << "/card/CHAR.TXT"
                                                            << "/card/CHAR.TXT";
    // Only the last path component is searched for a dot, so v1.2 in a folder name gives no
    // extension.
    QTest::newRow("dot in a folder name is no extension") << "TEXTFILE"
                                                          << "/card/v1.2/wave"
                                                          << "/card/v1.2/wave.TXT";
    QTest::newRow("dot in a folder name, extension kept") << "TEXTFILE"
                                                          << "/card/v1.2/wave.bak"
                                                          << "/card/v1.2/wave.bak";
    QTest::newRow("relative path with a dotted folder") << "LOGFILE"
                                                        << "logs.old/CHAR"
                                                        << "logs.old/CHAR.LOG";
    // A leading dot marks a hidden name, not an extension, so .wave still gets .TXT.
    QTest::newRow("hidden name: its leading dot starts no extension") << "TEXTFILE"
                                                                      << "/card/.wave"
                                                                      << "/card/.wave.TXT";
    // A name ending in a dot gets only the letters, giving wave.TXT rather than wave..TXT.
    QTest::newRow("final dot alone: the extension follows it") << "TEXTFILE"
                                                               << "/card/wave."
                                                               << "/card/wave.TXT";
    QTest::newRow("two dots: the last part is the extension") << "TEXTFILE"
                                                              << "/card/wave.v2.txt"
                                                              << "/card/wave.v2.txt";
    // With no extension for the type, or no type found, the path is returned unchanged.
    QTest::newRow("type without extension") << "ANYFILE"
                                            << "/card/wave"
                                            << "/card/wave";
    QTest::newRow("unknown type") << "DO4TEXT"
                                  << "/card/wave"
                                  << "/card/wave";
    // A path ending in a separator names no file, so nothing is added; an empty path stays empty.
    QTest::newRow("no file name") << "TEXTFILE"
                                  << "/card/"
                                  << "/card/";
    QTest::newRow("empty") << "TEXTFILE"
                           << ""
                           << "";
}

void tst_FileTypes::withExtension()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    QFETCH(QString, result);
    QCOMPARE(FileTypes::WithExtension(name, path), result);
}

QTEST_GUILESS_MAIN(tst_FileTypes)
#include "tst_FileTypes.moc"
