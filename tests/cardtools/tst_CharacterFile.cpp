/*
 * Tests the 8-byte character record through CharacterFile's Load, Save and ReservedNote, with each
 * case working in a fresh temporary folder. Data-driven rows cover three things: the bytes Save
 * must write for each selection, the records Load must refuse, and the reserved bytes 3 to 8 that
 * a save must carry over. The other cases check that a missing file, a path that cannot be
 * created, a full card and a named pipe each come back as error text rather than a selection. For
 * the full card, FullCard lowers the file-size limit for one block so the write fails, and the
 * test then requires the old record to be unchanged and to be the folder's only entry.
 */
#include "cardtools/CharacterFile.h"

#include "FullCard.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// The robot's 8-byte character file.
class tst_CharacterFile : public QObject
{
    Q_OBJECT

private slots:
    void savedRecordRoundTrips_data();
    void savedRecordRoundTrips();
    void onlyCharacterRecordsAreTaken_data();
    void onlyCharacterRecordsAreTaken();
    void reservedBytesAreKept_data();
    void reservedBytesAreKept();
    void missingFileIsReported();
    void failedSaveIsReported();
    void fullCardKeepsTheRecord();
    void pipeIsNotRead();
};

// Turns spaced hex such as "01 02 00" into its bytes; the spaces are removed first so fromHex sees
// one unbroken run of digits.
static QByteArray Hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// QVERIFY and QCOMPARE return from this helper only, so a failed write is recorded as a failure
// while the calling test carries on.
static void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Gives an empty array when the file cannot be opened, so a missing file matches no expected
// 8-byte record.
static QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Byte 1 is the set flag and byte 2 is the selection minus one, so selection 3 gives 01 02;
// selection 0 gives all zeros; the six reserved bytes stay 0 in every row.
void tst_CharacterFile::savedRecordRoundTrips_data()
{
    QTest::addColumn<int>("selection");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("Not Set") << 0 << Hex("00 00 00 00 00 00 00 00");
    QTest::newRow("Naughty") << 1 << Hex("01 00 00 00 00 00 00 00");
    QTest::newRow("Normal") << 2 << Hex("01 01 00 00 00 00 00 00");
    QTest::newRow("Optimistic") << 3 << Hex("01 02 00 00 00 00 00 00");
}

void tst_CharacterFile::savedRecordRoundTrips()
{
    QFETCH(int, selection);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CHAR.LOG"));
    // Starting from 12 bytes of 07 shows that Save replaces the whole file rather than overwriting
    // its first 8 bytes in place.
    WriteFile(path, QByteArray(12, '\x07')); // a longer file becomes the 8-byte record
    QCOMPARE(CharacterFile::Save(path, selection), QString());
    QCOMPARE(ReadFile(path), bytes);
    const CharacterFile::Loaded loaded = CharacterFile::Load(path);
    QCOMPARE(loaded.error, QString());
    QCOMPARE(loaded.selection, std::optional<int>(selection));
}

// Going by the rows, a record is taken only at exactly 8 bytes, with byte 1 at 0 or 1 and, when
// byte 1 is 1, byte 2 from 0 to 2. With byte 1 at 0 the selection is 0 whatever byte 2 holds, and
// bytes 3 to 8 never decide it.
void tst_CharacterFile::onlyCharacterRecordsAreTaken_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("selection"); // -1: not a character file
    QTest::newRow("not set, whatever byte 1") << Hex("00 02 00 00 00 00 00 00") << 0;
    QTest::newRow("other bytes not examined") << Hex("01 01 ff ff ff ff ff ff") << 2;
    QTest::newRow("character above 2") << Hex("01 07 00 00 00 00 00 00") << -1;
    QTest::newRow("character 3 indexed a radio button past the last")
        << Hex("01 03 00 00 00 00 00 00") << -1;
    QTest::newRow("flag above 1") << Hex("05 01 00 00 00 00 00 00") << -1;
    QTest::newRow("empty") << QByteArray() << -1;
    QTest::newRow("one byte") << Hex("01") << -1;
    QTest::newRow("seven bytes") << Hex("01 01 00 00 00 00 00") << -1;
    QTest::newRow("nine bytes") << Hex("01 01 00 00 00 00 00 00 00") << -1;
    QTest::newRow("a text log") << QByteArray("2026-12-12 started\n") << -1;
}

void tst_CharacterFile::onlyCharacterRecordsAreTaken()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, selection);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("X.LOG"));
    WriteFile(path, bytes);
    const CharacterFile::Loaded loaded = CharacterFile::Load(path);
    // A negative row expects no selection and an error that calls the file not a character file;
    // the text of a positive row's error is not checked.
    if (selection < 0) {
        QVERIFY(!loaded.selection);
        QVERIFY2(
            loaded.error.contains(QLatin1String("not a character file")), qPrintable(loaded.error));
    } else {
        QCOMPARE(loaded.selection, std::optional<int>(selection));
    }
}

// Each row loads a record, saves a different selection with the reserved bytes Load gave back, and
// expects only the first two bytes to change; the note is empty when all six reserved bytes are 0
// and names them in hex otherwise.
void tst_CharacterFile::reservedBytesAreKept_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("selection"); // saved after the load
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<QString>("note");
    QTest::newRow("save zeroed reserved bytes without a word")
        << Hex("01 01 FF 00 00 00 00 00") << 3 << Hex("01 02 FF 00 00 00 00 00")
        << "The reserved bytes 3 to 8 are not 0 (FF 00 00 00 00 00); a save keeps them.";
    QTest::newRow("last reserved byte of a Not Set record lost")
        << Hex("00 00 00 00 00 00 00 01") << 1 << Hex("01 00 00 00 00 00 00 01")
        << "The reserved bytes 3 to 8 are not 0 (00 00 00 00 00 01); a save keeps them.";
    QTest::newRow("zero reserved bytes noted")
        << Hex("01 02 00 00 00 00 00 00") << 0 << Hex("00 00 00 00 00 00 00 00") << "";
}

void tst_CharacterFile::reservedBytesAreKept()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, selection);
    QFETCH(QByteArray, saved);
    QFETCH(QString, note);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CHAR.LOG"));
    WriteFile(path, bytes);
    const CharacterFile::Loaded loaded = CharacterFile::Load(path);
    QCOMPARE(loaded.error, QString());
    // reserved is everything past the first two bytes, which is bytes 3 to 8 of the file.
    QCOMPARE(loaded.reserved, bytes.mid(2));
    QCOMPARE(CharacterFile::ReservedNote(loaded.reserved), note);
    // Passing loaded.reserved is what keeps non-zero reserved bytes; the round-trip test calls
    // Save without it and gets zeros there.
    QCOMPARE(CharacterFile::Save(path, selection, loaded.reserved), QString());
    QCOMPARE(ReadFile(path), saved);
    // What a Save writes, Load takes again.
    const CharacterFile::Loaded again = CharacterFile::Load(path);
    QCOMPARE(again.selection, std::optional<int>(selection));
    QCOMPARE(again.reserved, loaded.reserved);
}

// The error for a file that is not there must contain that file's name.
void tst_CharacterFile::missingFileIsReported()
{
    QTemporaryDir dir;
    const CharacterFile::Loaded loaded
        = CharacterFile::Load(dir.filePath(QStringLiteral("NONE.LOG")));
    QVERIFY(!loaded.selection);
    QVERIFY2(loaded.error.contains(QLatin1String("NONE.LOG")), qPrintable(loaded.error));
}

// The folder gone is never made, so Save cannot create the file; the error must name CHAR.LOG and
// no file may appear.
void tst_CharacterFile::failedSaveIsReported()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gone/CHAR.LOG"));
    const QString error = CharacterFile::Save(path, 1);
    QVERIFY2(error.contains(QLatin1String("CHAR.LOG")), qPrintable(error));
    QVERIFY(!QFile::exists(path));
}

// While full lives, the file-size limit is lowered below the 8-byte record, and holds() reports
// whether that worked. The limit is lifted when the block ends, before the file is read back. The
// old record must survive, and CHAR.LOG must stay the only entry, so no partial or spare file may
// be left beside it.
void tst_CharacterFile::fullCardKeepsTheRecord()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CHAR.LOG"));
    WriteFile(path, Hex("01 01 00 00 00 00 00 00"));
    QString error;
    {
        FullCard full(4);
        QVERIFY2(full.holds(), "the file-size limit could not be lowered");
        error = CharacterFile::Save(path, 3);
    }
    QCOMPARE(error, QStringLiteral("Cannot write %1: %2").arg(path, FullCard::Reason()));
    QCOMPARE(ReadFile(path), Hex("01 01 00 00 00 00 00 00"));
    QCOMPARE(FullCard::Entries(dir.path()), QStringList {"CHAR.LOG"});
}

// Opening a named pipe for reading blocks until a writer comes, so this test would hang if Load
// opened it; Load must turn it away by its type with this exact message.
void tst_CharacterFile::pipeIsNotRead()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PIPE.LOG"));
    QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const CharacterFile::Loaded loaded = CharacterFile::Load(path);
    QVERIFY(!loaded.selection);
    QCOMPARE(loaded.error, QStringLiteral("Cannot read %1: it is not a regular file.").arg(path));
}

QTEST_GUILESS_MAIN(tst_CharacterFile)
#include "tst_CharacterFile.moc"
