#include "common/FileStamp.h"

#include "common/AtomicSave.h"

#include "FileProtection.h"
#include "SharedFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Tells a save whether the file it would replace changed on disk since the
// window read or saved it.
class tst_FileStamp : public QObject
{
    Q_OBJECT

public:
    enum class Stamp {
        Bytes,
        ReadHere,
        TooLarge, // read here from a file past the content limit
        None,
    };
    enum class Change {
        None,
        Longer,
        NewTime, // same bytes, touched
        SameSizeAndTime, // other bytes, the time put back
        SameSizeNewTime, // other bytes, a new time
        Deleted,
        SavedAndStampedAgain,
    };
    // What stands at the stamped name before and after.
    enum class Scene {
        FileMadeLink, // a file, then a link to another file
        LinkRepointed, // a link, then pointed at another file
        LinkRepointedToSameBytes, // the same, and the other file holds the same bytes
        LinkMadeFile, // a link, then a file of its own
        LinkMadeAgain, // a link, then a new link to the same file
    };
    // What became of the file the window read.
    enum class Away {
        Moved, // renamed within its folder
        Deleted,
        LinkDeleted, // read through a link, which was then deleted
        LinkLeftDangling, // read through a link, whose file was then moved
    };
    Q_ENUM(Change)
    Q_ENUM(Stamp)
    Q_ENUM(Scene)
    Q_ENUM(Away)

private slots:
    void changedOnDisk_data();
    void changedOnDisk();
    void onlyTheStampedFileIsCompared_data();
    void onlyTheStampedFileIsCompared();
    void bytesOtherThanTheFilesAreAChange();
    void nameLeadingToAnotherFile_data();
    void nameLeadingToAnotherFile();
    void questionNamesTheFile();
    void fileGoneSinceItWasRead_data();
    void fileGoneSinceItWasRead();
    void newFileLetsInNoOneTheFileKeptOut_data();
    void newFileLetsInNoOneTheFileKeptOut();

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
    QTest::newRow("same bytes with a new time asked about")
        << Stamp::Bytes << Change::NewTime << false;
    QTest::newRow("same size with other bytes and a new time overwritten silently")
        << Stamp::Bytes << Change::SameSizeNewTime << true;
    QTest::newRow("same size and time with other bytes overwritten silently")
        << Stamp::Bytes << Change::SameSizeAndTime << true;
    QTest::newRow("file too large to compare touched overwritten silently")
        << Stamp::TooLarge << Change::NewTime << true;
    QTest::newRow("file too large to compare taken for changed")
        << Stamp::TooLarge << Change::None << false;
    QTest::newRow("stamp read from the file misses other bytes")
        << Stamp::ReadHere << Change::SameSizeAndTime << true;
    QTest::newRow("stamp read from the file taken for changed")
        << Stamp::ReadHere << Change::None << false;
    QTest::newRow("deleted file made anew silently") << Stamp::Bytes << Change::Deleted << true;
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
    if (stamp == Stamp::TooLarge) {
        QFile large(path); // sparse: no disk space is used
        QVERIFY(large.resize(FileStamp::kContentLimit + 1));
    }
    // A time well before now, so that a write after the stamp has another.
    SetModified(path, {1700000000, 123456789});
    const FileStamp taken = stamp == Stamp::Bytes ? FileStamp::Take(path, kLoaded)
        : stamp == Stamp::None                    ? FileStamp()
                                                  : FileStamp::Take(path);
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
    case Change::SameSizeNewTime:
        Put(path, kOther);
        SetModified(path, {1700000010, 123456789});
        break;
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

void tst_FileStamp::nameLeadingToAnotherFile_data()
{
    // In a folder: STARTUP.XML, the name the window read, and read.XML and
    // other.XML, the files it may lead to.
    QTest::addColumn<Scene>("scene");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("leads"); // the file the question says the name now leads to
    QTest::newRow("file replaced by a link saved into the other file")
        << Scene::FileMadeLink << true << "other.XML";
    QTest::newRow("link re-pointed saved into the other file")
        << Scene::LinkRepointed << true << "other.XML";
    QTest::newRow("link re-pointed to the same bytes saved into the other file")
        << Scene::LinkRepointedToSameBytes << true << "other.XML";
    QTest::newRow("link replaced by a file overwritten") << Scene::LinkMadeFile << true << "";
    QTest::newRow("link made anew to the same file asked about")
        << Scene::LinkMadeAgain << false << "";
}

void tst_FileStamp::nameLeadingToAnotherFile()
{
    QFETCH(Scene, scene);
    QFETCH(bool, changed);
    QFETCH(QString, leads);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("STARTUP.XML"));
    const QString read = dir.filePath(QStringLiteral("read.XML"));
    const QString other = dir.filePath(QStringLiteral("other.XML"));
    Put(read, kLoaded);
    Put(other, scene == Scene::LinkRepointedToSameBytes ? kLoaded : kOther);
    if (scene == Scene::FileMadeLink)
        Put(path, kLoaded);
    else
        QVERIFY(QFile::link(QStringLiteral("read.XML"), path));
    const FileStamp stamp = FileStamp::Take(path, kLoaded);
    QVERIFY(QFile::remove(path));
    if (scene == Scene::LinkMadeFile)
        Put(path, kOther);
    else if (scene == Scene::LinkMadeAgain)
        QVERIFY(QFile::link(QStringLiteral("read.XML"), path));
    else
        QVERIFY(QFile::link(QStringLiteral("other.XML"), path));
    QCOMPARE(stamp.ChangedOnDisk(path), changed);
    if (!changed)
        return;
    const QString question = stamp.Question(path);
    QVERIFY2(question.startsWith(path + ' '), qPrintable(question));
    if (!leads.isEmpty())
        QVERIFY2(question.contains(dir.filePath(leads)), qPrintable(question));
    if (scene != Scene::FileMadeLink)
        QVERIFY2(question.contains(read), qPrintable(question));
    QVERIFY2(question.endsWith(QStringLiteral("Save anyway?")), qPrintable(question));
    // Another name beside it, unstamped, asks nothing.
    QVERIFY(!stamp.ChangedOnDisk(other));
}

void tst_FileStamp::questionNamesTheFile()
{
    const QString path = mDir.filePath(QStringLiteral("STARTUP.XML"));
    Put(path, kLoaded);
    const FileStamp stamp = FileStamp::Take(path, kLoaded);
    Put(path, kOther);
    const QString question = stamp.Question(path);
    QVERIFY2(question.contains(QDir::toNativeSeparators(path)), qPrintable(question));
    QVERIFY2(question.endsWith(QStringLiteral("Save anyway?")), qPrintable(question));
}

void tst_FileStamp::fileGoneSinceItWasRead_data()
{
    QTest::addColumn<Away>("away");
    QTest::addColumn<bool>("asks");
    QTest::newRow("moved file made anew silently") << Away::Moved << true;
    QTest::newRow("deleted file made anew silently") << Away::Deleted << true;
    QTest::newRow("deleted link made a file silently") << Away::LinkDeleted << true;
    // The save refuses a link to nothing itself, and says so.
    QTest::newRow("dangling link asked about as though gone") << Away::LinkLeftDangling << false;
}

void tst_FileStamp::fileGoneSinceItWasRead()
{
    QFETCH(Away, away);
    QFETCH(bool, asks);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("q.DO4"));
    const QString read = dir.filePath(QStringLiteral("read.DO4"));
    const bool throughLink = away == Away::LinkDeleted || away == Away::LinkLeftDangling;
    Put(throughLink ? read : path, kLoaded);
    if (throughLink)
        QVERIFY(QFile::link(QStringLiteral("read.DO4"), path));
    QVERIFY(QFile::setPermissions(
        throughLink ? read : path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const FileStamp stamp = FileStamp::Take(path, kLoaded);
    switch (away) {
    case Away::Moved:
        QVERIFY(QFile::rename(path, dir.filePath(QStringLiteral("q-archived.DO4"))));
        break;
    case Away::Deleted:
    case Away::LinkDeleted:
        QVERIFY(QFile::remove(path));
        break;
    case Away::LinkLeftDangling:
        QVERIFY(QFile::rename(read, dir.filePath(QStringLiteral("read-archived.DO4"))));
        break;
    }
    QCOMPARE(stamp.ChangedOnDisk(path), asks);
    // A file made anew there stands for the one read (0640).
    QVERIFY(stamp.NewFileLimit(path).standsFor);
    QCOMPARE(stamp.NewFileLimit(path).mode, 0640u);
    // Any other name is a new file of the user's own choosing.
    QVERIFY(!stamp.NewFileLimit(dir.filePath(QStringLiteral("new.DO4"))).standsFor);
    QVERIFY(!stamp.ChangedOnDisk(dir.filePath(QStringLiteral("new.DO4"))));
    if (!asks)
        return;
    const QString question = stamp.Question(path);
    QVERIFY2(question.startsWith(QDir::toNativeSeparators(path) + " was moved or deleted"),
        qPrintable(question));
    QVERIFY2(question.endsWith(QStringLiteral("Saving makes it anew. Save anyway?")),
        qPrintable(question));
}

void tst_FileStamp::newFileLetsInNoOneTheFileKeptOut_data()
{
    // The file read is 1000's, of the group 1000; its saver, who does not
    // own it, makes it anew once it was moved away.
    QTest::addColumn<uint>("mode");
    QTest::addColumn<QString>("acl"); // entries added to the file's ACL
    QTest::addColumn<bool>("teamFolder"); // the folder hands the group 1000 down
    QTest::addColumn<bool>("member"); // the saver is a member of the group 1000
    QTest::newRow("the saver's group let in where the file's group was")
        << 0640u << "" << false << false;
    QTest::newRow("the saver's group let in where the file's group was shut out")
        << 0604u << "" << false << false;
    QTest::newRow("another folder group let in where the file's group was")
        << 0664u << "" << true << false;
    QTest::newRow("the group given the mask a named user had")
        << 0640u << "g::r--,u:4321:rw-" << false << true;
    QTest::newRow("a named user shut out let in by the group")
        << 0664u << "u:4321:---" << true << true;
    QTest::newRow("a named group shut out let in as others")
        << 0664u << "g:2000:---" << false << false;
}

void tst_FileStamp::newFileLetsInNoOneTheFileKeptOut()
{
    QFETCH(uint, mode);
    QFETCH(QString, acl);
    QFETCH(bool, teamFolder);
    QFETCH(bool, member);
    if (geteuid() != 0)
        QSKIP("only the super-user may act as another user here");
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    QVERIFY(chown(folder.constData(), 0, teamFolder ? 1000 : 0) == 0
        && chmod(folder.constData(), teamFolder ? 02777 : 0777) == 0);
    const QString path = dir.filePath(QStringLiteral("q.DO4"));
    Put(path, kLoaded);
    const QByteArray native = QFile::encodeName(path);
    QVERIFY(chown(native.constData(), 1000, 1000) == 0);
    QVERIFY(chmod(native.constData(), mode) == 0);
    if (!acl.isEmpty()) {
        const FileProtection::Run set = FileProtection::SetAcl(path, acl);
        if (set.unsupported)
            QSKIP("the file system keeps no ACLs here");
        QVERIFY2(set.problem.isEmpty(), qPrintable(set.problem));
    }
    // The owner, a member of the group, the user and a member of the group
    // the ACL may name, a member of the saver's group, the saver, anyone else.
    const QList<QPair<uid_t, QList<gid_t>>> users {{1000, {1000}}, {3001, {1000}}, {4321, {4321}},
        {3002, {2000}}, {3003, {ActAs::kNoGroup}}, {ActAs::kNobody, {ActAs::kNoGroup, 1000}},
        {3004, {3999}}};
    const QList<gid_t> saver
        = member ? QList<gid_t> {ActAs::kNoGroup, 1000} : QList<gid_t> {ActAs::kNoGroup};
    QStringList before;
    for (const auto &[user, groups] : users)
        before.append(SharedFile::MayOpen(path, user, user == ActAs::kNobody ? saver : groups));
    const FileStamp stamp = FileStamp::Take(path, kLoaded);
    QVERIFY(QFile::rename(path, dir.filePath(QStringLiteral("q-archived.DO4"))));
    QString message;
    {
        const ActAs as(ActAs::kNobody, ActAs::kNoGroup, saver.mid(1));
        QVERIFY(as.holds());
        message = AtomicSave::Write(path, "new", stamp.NewFileLimit(path));
    }
    QCOMPARE(message, QString());
    // No one but the saver, whose file it is now, may do more with it.
    QStringList wider;
    for (qsizetype i = 0; i < users.size(); ++i) {
        const auto &[user, groups] = users[i];
        if (user == ActAs::kNobody)
            continue;
        const QString now
            = SharedFile::MayOpen(path, user, user == ActAs::kNobody ? saver : groups);
        for (int right = 0; right < 2; ++right) {
            if (now[right] != '-' && before[i][right] == '-')
                wider.append(QStringLiteral("user %1 may open the new file %2, the one read %3")
                                 .arg(user)
                                 .arg(now, before[i]));
        }
    }
    QVERIFY2(wider.isEmpty(), qPrintable(wider.join(QStringLiteral("; "))));
}

QTEST_GUILESS_MAIN(tst_FileStamp)
#include "tst_FileStamp.moc"
