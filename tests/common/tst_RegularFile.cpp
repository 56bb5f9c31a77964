/*
 * Checks RegularFile::Read on one path inside a temporary folder. Each row builds a different kind
 * of entry there and reads it with a 10-byte limit and a Beyond mode. It then compares the
 * Result's problem, reason text, ok() and bytes. With Refuse, an over-limit file is a TooLarge
 * problem with no bytes; with Cut, the first ten bytes come back with no problem.
 */
#include "common/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using RegularFile::Beyond;
using RegularFile::Problem;

// Both enums are registered so they can be QTest data columns.
Q_DECLARE_METATYPE(RegularFile::Problem)
Q_DECLARE_METATYPE(RegularFile::Beyond)

// The bounded reader of card and preference files: it reads regular files
// only, never blocks on what is not one, and stops at its limit.
class tst_RegularFile : public QObject
{
    Q_OBJECT

private slots:
    void reads_data();
    void reads();

private:
    static void Put(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
};

// Ten bytes, so the "eleven" file is exactly one byte over.
static constexpr qint64 kLimit = 10;

void tst_RegularFile::reads_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Beyond>("beyond");
    QTest::addColumn<Problem>("problem");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray ten("0123456789");
    QTest::newRow("file at the limit cut") << "ten" << Beyond::Refuse << Problem::None << "" << ten;
    // An empty file gives no problem and no bytes, so a caller cannot tell it from a valid file by
    // the problem alone.
    QTest::newRow("empty file taken for missing")
        << "empty" << Beyond::Refuse << Problem::None << "" << QByteArray();
    QTest::newRow("link to a file not followed")
        << "link" << Beyond::Refuse << Problem::None << "" << ten;
    QTest::newRow("one byte past the limit taken")
        << "eleven" << Beyond::Refuse << Problem::TooLarge << "it is larger than 10 bytes"
        << QByteArray();
    QTest::newRow("large file read whole before it was refused")
        << "sparse" << Beyond::Refuse << Problem::TooLarge << "it is larger than 10 bytes"
        << QByteArray();
    QTest::newRow("head of a long file refused")
        << "eleven" << Beyond::Cut << Problem::None << "" << ten;
    QTest::newRow("missing file") << "missing" << Beyond::Refuse << Problem::Open
                                  << "No such file or directory" << QByteArray();
    QTest::newRow("pipe blocked the reader") << "fifo" << Beyond::Refuse << Problem::NotRegular
                                             << "it is not a regular file" << QByteArray();
    QTest::newRow("folder read") << "folder" << Beyond::Cut << Problem::NotRegular
                                 << "it is not a regular file" << QByteArray();
    QTest::newRow("endless device read without end")
        << "device" << Beyond::Cut << Problem::NotRegular << "it is not a regular file"
        << QByteArray();
    QTest::newRow("name cut at a NUL opened another file")
        << "nul" << Beyond::Refuse << Problem::Open << "No such file or directory" << QByteArray();
    QTest::newRow("link loop") << "loop" << Beyond::Refuse << Problem::Open
                               << "Too many levels of symbolic links" << QByteArray();
}

void tst_RegularFile::reads()
{
    QFETCH(QString, kind);
    QFETCH(Beyond, beyond);
    QFETCH(Problem, problem);
    QFETCH(QString, reason);
    QFETCH(QByteArray, bytes);
    QTemporaryDir card;
    const QString path = card.filePath(QStringLiteral("STARTUP.XML"));
    if (kind == "ten") {
        Put(path, "0123456789");
    } else if (kind == "empty") {
        Put(path, QByteArray());
    } else if (kind == "link") {
        Put(card.filePath("real.XML"), "0123456789");
        QVERIFY(QFile::link(card.filePath("real.XML"), path));
    } else if (kind == "eleven") {
        Put(path, "0123456789A");
    } else if (kind == "sparse") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // resize sets the size without writing data, and Refuse must still report TooLarge for it.
        QVERIFY(file.resize(qint64(1) << 30)); // a gigabyte of holes
    } else if (kind == "fifo") {
        // A FIFO with no writer, reported as NotRegular without waiting on it.
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "folder") {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == "device") {
        // /dev/zero never ends, so with Cut it would fill the limit; it must be refused as
        // NotRegular instead.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (kind == "loop") {
        // A link to itself, which the system reports as "Too many levels of symbolic links".
        QVERIFY(QFile::link(path, path));
    } else if (kind == "nul") {
        Put(path, "0123456789");
    }
    // The system would stop reading the name at its NUL and open STARTUP.XML.
    const QString asked = kind == "nul" ? path + QChar(0) + QStringLiteral("voice.wav") : path;
    // For the nul row, the name passed holds a NUL and "voice.wav", and the expected Open failure
    // shows STARTUP.XML is not opened in its place.
    const RegularFile::Result read = RegularFile::Read(asked, kLimit, beyond);
    QCOMPARE(read.problem, problem);
    QCOMPARE(read.reason, reason);
    // ok() is true exactly when problem is None.
    QCOMPARE(read.ok(), problem == Problem::None);
    QCOMPARE(read.bytes, bytes);
}

QTEST_GUILESS_MAIN(tst_RegularFile)
#include "tst_RegularFile.moc"
