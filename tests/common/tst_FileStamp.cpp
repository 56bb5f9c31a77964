#include "common/FileStamp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

// Tells a save whether the file it would replace changed on disk since the
// window read or saved it.
class tst_FileStamp : public QObject
{
    Q_OBJECT

public:
    enum class Stamp { Bytes, ReadHere, None };
    enum class Change {
        None,
        Longer,
        NewTime, // same bytes, touched
        SameSizeAndTime, // other bytes, the time put back
        Deleted,
        SavedAndStampedAgain,
    };
    Q_ENUM(Change)
    Q_ENUM(Stamp)

private slots:
    void changedOnDisk_data();
    void changedOnDisk();
    void onlyTheStampedFileIsCompared_data();
    void onlyTheStampedFileIsCompared();
    void bytesOtherThanTheFilesAreAChange();
    void questionNamesTheFile();

private:
    static void Put(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    static timespec ModifiedAt(const QString &path)
    {
        struct stat status = {};
        if (::stat(QFile::encodeName(path).constData(), &status) != 0)
            qFatal("no %s", qPrintable(path));
        return status.st_mtim;
    }
    static void SetModified(const QString &path, timespec when)
    {
        const timespec times[2] = {when, when};
        if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0)
            qFatal("cannot set the time of %s", qPrintable(path));
    }

    QTemporaryDir mDir;
};

static const QByteArray kLoaded("<medit>loaded</medit>\r\n");
static const QByteArray kOther("<medit>LOADED</medit>\r\n"); // the same size

void tst_FileStamp::changedOnDisk_data()
{
    QTest::addColumn<Stamp>("stamp");
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("changed");
    QTest::newRow("untouched file taken for changed") << Stamp::Bytes << Change::None << false;
    QTest::newRow("longer file overwritten silently") << Stamp::Bytes << Change::Longer << true;
    QTest::newRow("same size with a new time overwritten silently")
        << Stamp::Bytes << Change::NewTime << true;
    QTest::newRow("same size and time with other bytes overwritten silently")
        << Stamp::Bytes << Change::SameSizeAndTime << true;
    QTest::newRow("stamp read from the file misses other bytes")
        << Stamp::ReadHere << Change::SameSizeAndTime << true;
    QTest::newRow("stamp read from the file taken for changed")
        << Stamp::ReadHere << Change::None << false;
    QTest::newRow("deleted file asked about") << Stamp::Bytes << Change::Deleted << false;
    QTest::newRow("second save after a save asked again")
        << Stamp::Bytes << Change::SavedAndStampedAgain << false;
    QTest::newRow("new document asked about") << Stamp::None << Change::Longer << false;
}

void tst_FileStamp::changedOnDisk()
{
    QFETCH(Stamp, stamp);
    QFETCH(Change, change);
    QFETCH(bool, changed);
    const QString path = mDir.filePath(QStringLiteral("prog.DO4"));
    Put(path, kLoaded);
    // A time well before now, so that a write after the stamp has another.
    SetModified(path, {1700000000, 123456789});
    const FileStamp taken = stamp == Stamp::Bytes ? FileStamp::Take(path, kLoaded)
        : stamp == Stamp::ReadHere                ? FileStamp::Take(path)
                                                  : FileStamp();
    FileStamp now = taken;
    switch (change) {
    case Change::None:
        break;
    case Change::Longer:
        Put(path, kLoaded + "more");
        break;
    case Change::NewTime:
        SetModified(path, {1700000010, 123456789});
        break;
    case Change::SameSizeAndTime: {
        const timespec before = ModifiedAt(path);
        Put(path, kOther);
        SetModified(path, before);
        break;
    }
    case Change::Deleted:
        QVERIFY(QFile::remove(path));
        break;
    case Change::SavedAndStampedAgain:
        Put(path, kOther);
        now = FileStamp::Take(path, kOther);
        break;
    }
    QCOMPARE(now.ChangedOnDisk(path), changed);
}

void tst_FileStamp::onlyTheStampedFileIsCompared_data()
{
    QTest::addColumn<QString>("saved"); // relative to the folder
    QTest::addColumn<bool>("changed");
    QTest::newRow("another file compared with the stamped one") << "other.DO4" << false;
    QTest::newRow("the stamped file by another path not compared") << "sub/../prog.DO4" << true;
    QTest::newRow("the stamped file through a link not compared") << "link.DO4" << true;
}

void tst_FileStamp::onlyTheStampedFileIsCompared()
{
    QFETCH(QString, saved);
    QFETCH(bool, changed);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prog.DO4"));
    Put(path, kLoaded);
    Put(dir.filePath(QStringLiteral("other.DO4")), kLoaded);
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QVERIFY(QFile::link(path, dir.filePath(QStringLiteral("link.DO4"))));
    const FileStamp stamp = FileStamp::Take(path, kLoaded);
    QCOMPARE(stamp.File(), path);
    Put(path, kLoaded + "more");
    Put(dir.filePath(QStringLiteral("other.DO4")), kLoaded + "more");
    QCOMPARE(stamp.ChangedOnDisk(dir.filePath(saved)), changed);
}

void tst_FileStamp::bytesOtherThanTheFilesAreAChange()
{
    // The file changed between the read and the stamp: the stamp holds what
    // the window read, so the newer bytes are not taken for the window's own.
    const QString path = mDir.filePath(QStringLiteral("raced.DO4"));
    Put(path, kOther);
    QVERIFY(FileStamp::Take(path, kLoaded).ChangedOnDisk(path));
    QVERIFY(!FileStamp::Take(path, kOther).ChangedOnDisk(path));
}

void tst_FileStamp::questionNamesTheFile()
{
    const QString path = mDir.filePath(QStringLiteral("STARTUP.XML"));
    const QString question = FileStamp::Question(path);
    QVERIFY2(question.contains(QDir::toNativeSeparators(path)), qPrintable(question));
    QVERIFY2(question.endsWith(QStringLiteral("Save anyway?")), qPrintable(question));
}

QTEST_GUILESS_MAIN(tst_FileStamp)
#include "tst_FileStamp.moc"
