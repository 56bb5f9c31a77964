/*
 * Tests AtomicSave by building files in a QTemporaryDir, running a save, and then checking the
 * returned message, file contents, folder entries, modes, owners, ACLs and user attributes. A save
 * runs either through the static Write, which returns an empty string on success, or through an
 * AtomicSave object: Add, AddCopy or AddBackup, then Commit, after which Message, Reason, Written
 * and LeftBehind are read. Failures are forced by helpers held only inside a scope: FullCard
 * leaves little room for writes, UnwritableFile and ReadOnlyFolder remove write access, ActAs
 * switches to another user, and StepSeam observes or fails each named step. Cases that need the
 * super-user skip otherwise, and ACL or attribute cases skip where the file system refuses them.
 */
#include "common/AtomicSave.h"

#include "FileProtection.h"
#include "FullCard.h"
#include "OpenWatch.h"
#include "SharedFile.h"
#include "UnwritableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The one save routine: a save either replaces its files whole or leaves
// every file as it was, and says why.
class tst_AtomicSave : public QObject
{
    Q_OBJECT

private slots:
    // QTest pairs each slot with the _data slot of the same name and runs it once for each row
    // that slot adds.
    void fullCardChangesNothing_data();
    void fullCardChangesNothing();
    void refusedTarget_data();
    void refusedTarget();
    void replacesWholeAndKeepsPermissions();
    void writesThroughALink();
    void linkAtTheTarget_data();
    void linkAtTheTarget();
    void temporaryIsPrivateWhenOpened_data();
    void temporaryIsPrivateWhenOpened();
    void backupTakesThePreviousContent();
    void readOnlyOlderBackupIsReplaced();
    void keepsAclAndAttributes_data();
    void keepsAclAndAttributes();
    void keepsOwnerAndGroup_data();
    void keepsOwnerAndGroup();
    void longestNameIsSaved_data();
    void longestNameIsSaved();
    void temporaryLeftBehindIsNamed();
    void anotherUsersFileKeepsItsOwner_data();
    void anotherUsersFileKeepsItsOwner();
    void failedWriteInPlacePutsTheOldBytesBack_data();
    void failedWriteInPlacePutsTheOldBytesBack();
    void temporaryNeverOpenToOthers_data();
    void temporaryNeverOpenToOthers();
    void everyProtectionStepIsChecked_data();
    void everyProtectionStepIsChecked();
    void folderThatTakesNoNewFileIsNamed();
    void backupLetsInNoOneTheProgramKeepsOut_data();
    void backupLetsInNoOneTheProgramKeepsOut();
    void setIdBitsKept_data();
    void setIdBitsKept();
    void oldBytesDurableBeforeWriteInPlace_data();
    void oldBytesDurableBeforeWriteInPlace();

private:
    // A failed open or short write marks the test failed and returns from Put only, not from the
    // calling test.
    static void Put(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    // A file that cannot be opened reads as the literal "<missing>", so the data rows can use that
    // marker both to mean "do not create it" and to prove afterwards that no file appeared.
    static QByteArray Contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
};

// The seam of every step a save takes, for one test.
class StepSeam
{
public:
    // Installs the seam for this object's lifetime and clears it with nullptr on destruction, so a
    // seam never outlives the block that declares it. Copying is deleted so that a single object
    // does the clearing.
    explicit StepSeam(AtomicSave::StepSeam seam) { AtomicSave::SetStepSeam(std::move(seam)); }
    ~StepSeam() { AtomicSave::SetStepSeam(nullptr); }
    StepSeam(const StepSeam &) = delete;
    StepSeam &operator=(const StepSeam &) = delete;
};

// Content the target holds before a save; tests compare whole byte arrays, line ending included.
static const QByteArray kOld("<medit>old program</medit>\r\n");
// Content of an earlier backup, distinct from kOld so a test can tell which of the two a file
// holds.
static const QByteArray kOlder("<medit>older program</medit>\r\n");
// Room given to FullCard: 4096 bytes, less than the 10000- and 100000-byte payloads, the 6000-byte
// original copied in the last fullCard row, and the 3 * 4096 = 12288 bytes written in place later.
static constexpr rlim_t kRoom = 4096;

void tst_AtomicSave::fullCardChangesNothing_data()
{
    QTest::addColumn<QByteArray>("original"); // "<missing>": no file yet
    QTest::addColumn<QByteArray>("backup"); // "<missing>": no backup; empty: no backup made
    QTest::addColumn<QByteArray>("saved");
    // In every row something is larger than kRoom: the new payload, or in the last row the
    // 6000-byte original that the backup must copy.
    QTest::newRow("save smaller than a write buffer left the file empty")
        << kOld << QByteArray() << QByteArray(10000, 'a');
    QTest::newRow("save larger than a write buffer left the file cut")
        << kOld << QByteArray() << QByteArray(100000, 'b');
    QTest::newRow("new file left behind empty")
        << QByteArray("<missing>") << QByteArray() << QByteArray(10000, 'c');
    QTest::newRow("failed save emptied the old backup") << kOld << kOlder << QByteArray(10000, 'd');
    QTest::newRow("failed save made a first backup")
        << kOld << QByteArray("<missing>") << QByteArray(10000, 'e');
    QTest::newRow("backup that does not fit was cut")
        << QByteArray(6000, 'f') << kOlder << QByteArray("short");
}

// A save that runs out of room must fail as a whole. The file, any backup and the folder's list of
// names must all be exactly as they were before.
void tst_AtomicSave::fullCardChangesNothing()
{
    QFETCH(QByteArray, original);
    QFETCH(QByteArray, backup);
    QFETCH(QByteArray, saved);
    QTemporaryDir card;
    const QString file = card.filePath("prog.DO4");
    const QString copy = card.filePath("progx.DO4");
    // No file is created when the row says "<missing>".
    if (original != "<missing>")
        Put(file, original);
    // An empty backup column means no AddCopy at all. "<missing>" means AddCopy to a name that
    // does not exist yet.
    if (!backup.isEmpty() && backup != "<missing>")
        Put(copy, backup);
    // Snapshot of the folder's names, so the test can show that a failed save leaves no extra name
    // behind.
    const QStringList before = FullCard::Entries(card.path());
    AtomicSave save;
    {
        // FullCard lives only around the adds and Commit, so the checks after this block read the
        // files with the normal limits.
        FullCard full(kRoom);
        QVERIFY2(full.holds(), "the file-size limit could not be lowered");
        // A copy is added only when there is a program to copy; otherwise the save is a single
        // Add.
        if (!backup.isEmpty() && original != "<missing>")
            save.AddCopy(file, copy, 1 << 20);
        save.Add(file, saved);
        QVERIFY(!save.Commit());
    }
    // The reason must match FullCard's own, and only the message's prefix is checked. That prefix
    // is the folder path, which the file's path also begins with.
    QCOMPARE(save.Reason(), FullCard::Reason());
    QVERIFY2(save.Message().startsWith("Cannot write " + card.path()), qPrintable(save.Message()));
    // Written is empty after a failed Commit: no file counts as replaced.
    QVERIFY(save.Written().isEmpty());
    // With no original, both sides are "<missing>", which also proves that no file was created.
    QCOMPARE(Contents(file), original);
    // For a "<missing>" backup this proves that no backup appeared.
    if (!backup.isEmpty())
        QCOMPARE(Contents(copy), backup);
    QCOMPARE(FullCard::Entries(card.path()), before);
}

void tst_AtomicSave::refusedTarget_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // kind chooses what stands at the target name. reason is the text Write must return after
    // "Cannot write <path>: ".
    QTest::newRow("read-only file replaced by a rename") << "read-only"
                                                         << "Permission denied";
    QTest::newRow("folder in the file's place") << "folder"
                                                << "it is not a regular file";
    QTest::newRow("pipe in the file's place opened and blocked") << "fifo"
                                                                 << "it is not a regular file";
    // A target inside a folder that does not exist gets the system's own error text.
    QTest::newRow("missing folder") << "no folder"
                                    << "No such file or directory";
}

void tst_AtomicSave::refusedTarget()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir card;
    // Not const, because the "no folder" case points it into a subfolder that is never made.
    QString file = card.filePath("STARTUP.XML");
    if (kind == "folder")
        QVERIFY(QDir().mkpath(file));
    else if (kind == "fifo")
        QCOMPARE(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    else if (kind == "no folder")
        file = card.filePath("gone/STARTUP.XML");
    else
        Put(file, kOld);
    const QStringList before = FullCard::Entries(card.path());
    QString message;
    // UnwritableFile is held only for the Write. The folder stays writable, so the read-only file
    // must keep kOld even though a rename could replace it.
    if (kind == "read-only") {
        UnwritableFile guard(file);
        QVERIFY2(guard.holds(), "the file could not be made unwritable");
        message = AtomicSave::Write(file, "new");
    } else {
        message = AtomicSave::Write(file, "new");
    }
    // Every row expects the same message form: the path, then the row's reason.
    QCOMPARE(message, QStringLiteral("Cannot write %1: %2").arg(file, reason));
    QCOMPARE(FullCard::Entries(card.path()), before);
    if (kind == "read-only")
        QCOMPARE(Contents(file), kOld);
}

void tst_AtomicSave::replacesWholeAndKeepsPermissions()
{
    QTemporaryDir card;
    const QString file = card.filePath("HomeData01.txt");
    Put(file, QByteArray(20000, 'x'));
    // Owner read/write plus group read, i.e. 0640, expressed as Qt flags.
    const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(file, permissions));
    // Shrinking a 20000-byte file to six bytes shows the file is replaced whole rather than
    // overwritten from the start.
    QCOMPARE(AtomicSave::Write(file, "0,1,2\n"), QString());
    QCOMPARE(Contents(file), QByteArray("0,1,2\n"));
    // The owner, group and other bits; the "user" bits only repeat them.
    QCOMPARE(QFile::permissions(file) & ~QFile::Permissions(0x0F00), permissions);
    // Only the one name remains: no temporary or other new name is left in the folder.
    QCOMPARE(FullCard::Entries(card.path()), QStringList {"HomeData01.txt"});
}

void tst_AtomicSave::writesThroughALink()
{
    QTemporaryDir card;
    const QString file = card.filePath("real.txt");
    const QString link = card.filePath("link.txt");
    Put(file, kOld);
    QVERIFY(QFile::link(file, link));
    // Saving through the link leaves the link a link and puts the new bytes into the file it
    // points to.
    QCOMPARE(AtomicSave::Write(link, "new"), QString());
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(Contents(file), QByteArray("new"));
}

void tst_AtomicSave::linkAtTheTarget_data()
{
    // Beside the card folder: elsewhere/notes.txt, which no save here may change.
    QTest::addColumn<QString>("there"); // what stands at the name saved
    QTest::addColumn<bool>("own"); // a name the program made up itself
    QTest::addColumn<QString>("reason"); // why the save is refused; "" when saved
    // Under Name::Own, whatever a link at the name points to, the link is replaced by a plain file
    // holding "new", and nothing beyond the link is written. Only a real folder at the name is
    // refused.
    QTest::newRow("own name written through a link into a file of another folder")
        << "link to notes" << true << "";
    QTest::newRow("own name written where a dangling link pointed")
        << "link to nothing" << true << "";
    QTest::newRow("own name refused behind a link to a folder") << "link to folder" << true << "";
    QTest::newRow("own name over a folder") << "folder" << true << "it is not a regular file";
    // Under Name::Chosen, a dangling link is refused, and the message names the path the link
    // points to.
    QTest::newRow("chosen dangling link silently replaced by the file")
        << "link to nothing" << false << "it is a link to %1, which does not exist";
}

void tst_AtomicSave::linkAtTheTarget()
{
    QFETCH(QString, there);
    QFETCH(bool, own);
    QFETCH(QString, reason);
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath("card") && QDir(root.path()).mkpath("elsewhere"));
    const QString notes = root.filePath("elsewhere/notes.txt");
    const QString gone = root.filePath("elsewhere/gone.txt");
    Put(notes, kOld);
    const QString file = root.filePath("card/progx.DO4");
    // The links are relative, so they resolve from card/ into elsewhere/.
    if (there == "link to notes")
        QVERIFY(QFile::link("../elsewhere/notes.txt", file));
    else if (there == "link to nothing")
        QVERIFY(QFile::link("../elsewhere/gone.txt", file));
    else if (there == "link to folder")
        QVERIFY(QFile::link("../elsewhere", file));
    else
        QVERIFY(QDir().mkpath(file));
    AtomicSave save;
    // Commit runs only when Add accepts the name. Either way, Message holds the reason a refused
    // case expects.
    if (save.Add(file, "new", own ? AtomicSave::Name::Own : AtomicSave::Name::Chosen))
        save.Commit();
    if (reason.isEmpty()) {
        QCOMPARE(save.Message(), QString());
        QVERIFY(!QFileInfo(file).isSymLink());
        QCOMPARE(Contents(file), QByteArray("new"));
    } else {
        // Only the dangling-link reason names a path: the absolute elsewhere/gone.txt under root.
        if (reason.contains("%1"))
            reason = reason.arg(gone);
        QCOMPARE(save.Message(), "Cannot write " + file + ": " + reason);
        // A refused save leaves a link as a link and a folder as a folder, with nothing created
        // under the name.
        QCOMPARE(QFileInfo(file).isSymLink(), there != "folder");
        QCOMPARE(FullCard::Entries(file), QStringList());
    }
    // Whatever the row, elsewhere/ is untouched: notes.txt keeps kOld and gone.txt is never made.
    QCOMPARE(Contents(notes), kOld);
    QCOMPARE(FullCard::Entries(root.filePath("elsewhere")), QStringList {"notes.txt"});
    // card/ holds only the saved name, so no temporary was left beside it.
    QCOMPARE(FullCard::Entries(root.filePath("card")), QStringList {"progx.DO4"});
}

void tst_AtomicSave::temporaryIsPrivateWhenOpened_data()
{
    QTest::addColumn<uint>("mode"); // the file's before the save; 0: no file yet
    QTest::addColumn<bool>("backup"); // the save is a backup of prog.DO4, which has `mode`
    QTest::addColumn<uint>("saved"); // the mode the saved file ends with
    QTest::newRow("file of its owner alone readable by all while written")
        << 0600u << false << 0600u;
    QTest::newRow("file of its group readable by the saver's group while written")
        << 0640u << false << 0640u;
    QTest::newRow("backup of a program of its owner alone readable by all")
        << 0600u << true << 0600u;
    // With umask 022, a new file's default mode 0666 becomes 0666 & ~022 = 0644, the mode the
    // saved file must end with.
    QTest::newRow("new file readable by all before it held the saver's default")
        << 0u << false << 0644u;
}

void tst_AtomicSave::temporaryIsPrivateWhenOpened()
{
    QFETCH(uint, mode);
    QFETCH(bool, backup);
    QFETCH(uint, saved);
    QTemporaryDir card;
    const QString file = card.filePath("prog.DO4");
    const QString copy = card.filePath("progx.DO4");
    if (mode != 0) {
        Put(file, kOld);
        QCOMPARE(chmod(QFile::encodeName(file).constData(), mode), 0);
    }
    const QStringList before = FullCard::Entries(card.path());
    AtomicSave save;
    QList<OpenWatch::Opened> openings;
    {
        // OpenWatch records the files opened in the folder while it lives, together with the mode
        // each open asked for. When it is denied, the test skips.
        OpenWatch watch(card.path());
        if (watch.Denied())
            QSKIP("only the super-user may watch the openings of files");
        QVERIFY2(watch.Problem().isEmpty(), qPrintable(watch.Problem()));
        // The usual mask, under which a temporary made for all would be readable by all.
        const mode_t mask = umask(022);
        if (backup)
            save.AddBackup(file, copy, 1 << 20);
        else
            save.Add(file, "new");
        save.Commit();
        umask(mask);
        openings = watch.Stop();
    }
    QCOMPARE(save.Message(), QString());
    QStringList made;
    // Openings of names that existed before the save are ignored; every other opening must have
    // asked for exactly 0600.
    for (const OpenWatch::Opened &opened : std::as_const(openings)) {
        if (before.contains(opened.name))
            continue;
        made.append(opened.name);
        QVERIFY2(opened.mode == 0600u,
            qPrintable(QStringLiteral("%1 was opened with mode %2")
                           .arg(opened.name, QString::number(opened.mode, 8))));
    }
    // With nothing seen, the loop above would prove nothing, so at least one new name must have
    // been opened.
    QVERIFY2(!made.isEmpty(), "the watch saw no file made by the save");
    struct stat status = {};
    // The final mode is read from whichever file the save produced: the backup or the program.
    QCOMPARE(stat(QFile::encodeName(backup ? copy : file).constData(), &status), 0);
    QCOMPARE(uint(status.st_mode & 07777), saved);
}

void tst_AtomicSave::backupTakesThePreviousContent()
{
    QTemporaryDir card;
    const QString file = card.filePath("prog.DO4");
    const QString copy = card.filePath("progx.DO4");
    Put(file, kOld);
    Put(copy, kOlder);
    AtomicSave save;
    // AddCopy to an existing backup, then Add to the program, in one Commit.
    QVERIFY(save.AddCopy(file, copy, 1 << 20));
    QVERIFY(save.Add(file, "new"));
    QVERIFY(save.Commit());
    // Written lists the copy first and then the file, matching the order they were added.
    QCOMPARE(save.Written(), (QStringList {copy, file}));
    // The copy takes the program's content from before this save, kOld, which replaces kOlder.
    QCOMPARE(Contents(copy), kOld);
    QCOMPARE(Contents(file), QByteArray("new"));
    QCOMPARE(FullCard::Entries(card.path()), (QStringList {"prog.DO4", "progx.DO4"}));
}

void tst_AtomicSave::readOnlyOlderBackupIsReplaced()
{
    QTemporaryDir card;
    const QString file = card.filePath("prog.DO4");
    const QString copy = card.filePath("progx.DO4");
    Put(file, kOld);
    // 0644 lets the program's group and others read it.
    QCOMPARE(chmod(QFile::encodeName(file).constData(), 0644), 0);
    Put(copy, kOlder);
    AtomicSave save;
    struct stat made = {};
    QString madeAcl;
    {
        // Read-only to the saver (a super-user acts as another user meanwhile).
        UnwritableFile guard(copy);
        QVERIFY2(guard.holds(), "the older backup could not be made read-only");
        // AddBackup alone, with no Add: the Commit only replaces the older backup.
        QVERIFY(save.AddBackup(file, copy, 1 << 20));
        QVERIFY(save.Commit());
        QCOMPARE(stat(QFile::encodeName(copy).constData(), &made), 0);
        madeAcl = FileProtection::Acl(copy);
    }
    QCOMPARE(save.Message(), QString());
    QCOMPARE(Contents(copy), kOld);
    // The saver's, naming the program's owner where the file system keeps
    // ACLs, else the saver's alone.
    if ((made.st_mode & 07777) != 0600)
        QCOMPARE(madeAcl, QString("user::rw-\nuser:0:rw-\ngroup::r--\nmask::rw-\nother::r--\n"));
    QCOMPARE(FullCard::Entries(card.path()), (QStringList {"prog.DO4", "progx.DO4"}));
}

void tst_AtomicSave::keepsAclAndAttributes_data()
{
    QTest::addColumn<bool>("backup"); // the save is a backup of prog.DO4, which has them
    QTest::addColumn<bool>("folderDefault"); // only the folder's default ACL names the user
    QTest::addColumn<QString>("acl"); // the saved file's afterwards
    QTest::addColumn<QByteArray>("note"); // its user.note
    QTest::addColumn<uint>("mode");
    // The mask rw- also shows as the group bits of the mode. That is why the row expects 0660 even
    // though the owning group's entry stays r--.
    const QString named("user::rw-\nuser:4321:rw-\ngroup::r--\nmask::rw-\nother::---\n");
    QTest::newRow("file lost the user its ACL names and gave its group write")
        << false << false << named << QByteArray("keep me") << 0660u;
    QTest::newRow("backup lost the program's ACL and attribute")
        << true << false << named << QByteArray("keep me") << 0660u;
    QTest::newRow("folder's default ACL opened a file that had none to the user")
        << false << true << QString("user::rw-\ngroup::r--\nother::---\n") << QByteArray("<none>")
        << 0640u;
}

void tst_AtomicSave::keepsAclAndAttributes()
{
    QFETCH(bool, backup);
    QFETCH(bool, folderDefault);
    QFETCH(QString, acl);
    QFETCH(QByteArray, note);
    QFETCH(uint, mode);
    QTemporaryDir card;
    const QString file = card.filePath("prog.DO4");
    const QString copy = card.filePath("progx.DO4");
    Put(file, kOld);
    QCOMPARE(chmod(QFile::encodeName(file).constData(), 0640), 0);
    // Adds u:4321:rw- to the file, or, with the last argument true, to the folder as the default
    // for new files.
    const FileProtection::Run set = FileProtection::SetAcl(
        folderDefault ? card.path() : file, QStringLiteral("u:4321:rw-"), folderDefault);
    // Skips rather than fails where the file system keeps no ACLs.
    if (set.unsupported)
        QSKIP(qPrintable("the file system keeps no ACLs here: " + set.problem));
    QVERIFY2(set.problem.isEmpty(), qPrintable(set.problem));
    // user.note is set on the file only, never in the folder-default row.
    if (!folderDefault) {
        const QString problem = FileProtection::SetAttribute(file, "user.note", "keep me");
        if (!problem.isEmpty())
            QSKIP(qPrintable("the file system keeps no user attributes here: " + problem));
    }
    if (backup)
        Put(copy, kOlder);
    AtomicSave save;
    if (backup)
        save.AddBackup(file, copy, 1 << 20);
    else
        save.Add(file, "new");
    QVERIFY2(save.Commit(), qPrintable(save.Message()));
    // Every check after this reads the file the save produced: the copy for a backup, otherwise
    // the program itself.
    const QString saved = backup ? copy : file;
    QCOMPARE(Contents(saved), backup ? kOld : QByteArray("new"));
    QCOMPARE(FileProtection::Acl(saved), acl);
    QCOMPARE(FileProtection::Attribute(saved, "user.note"), note);
    struct stat status = {};
    QCOMPARE(stat(QFile::encodeName(saved).constData(), &status), 0);
    QCOMPARE(uint(status.st_mode & 07777), mode);
}

void tst_AtomicSave::keepsOwnerAndGroup_data()
{
    QTest::addColumn<uint>("mode");
    QTest::newRow("file of another user became the saver's") << 0644u;
    // 02750 is set-group-ID plus 0750; that bit must survive a save by another user, as must the
    // owner and group.
    QTest::newRow("set-group-ID bit cleared by the change of owner") << 02750u;
}

void tst_AtomicSave::keepsOwnerAndGroup()
{
    QFETCH(uint, mode);
    // Giving the file to another owner needs chown, hence the skip for anyone but the super-user.
    if (geteuid() != 0)
        QSKIP("only the super-user may give a file to another user");
    constexpr uid_t kOwner = 1000;
    constexpr gid_t kGroup = 1000;
    QTemporaryDir card;
    const QString file = card.filePath("STARTUP.XML");
    Put(file, kOld);
    const QByteArray native = QFile::encodeName(file);
    QCOMPARE(chown(native.constData(), kOwner, kGroup), 0);
    QCOMPARE(chmod(native.constData(), mode), 0);
    // The super-user saves a file that 1000:1000 owns. Afterwards the uid, gid and every mode bit
    // must read as before.
    QCOMPARE(AtomicSave::Write(file, "new"), QString());
    struct stat saved = {};
    QCOMPARE(stat(native.constData(), &saved), 0);
    QCOMPARE(saved.st_uid, kOwner);
    QCOMPARE(saved.st_gid, kGroup);
    QCOMPARE(uint(saved.st_mode & 07777), mode);
    QCOMPARE(Contents(file), QByteArray("new"));
}

void tst_AtomicSave::longestNameIsSaved_data()
{
    QTest::addColumn<QString>("name"); // 255 bytes, the most a folder entry may hold
    QTest::addColumn<QString>("backup"); // 255 bytes as well
    // 251 + 4 = 255 bytes and 250 + 5 = 255 bytes: a save must not need any name longer than
    // these.
    QTest::newRow("temporary name longer than the folder allows")
        << QString(251, u'p') + ".DO4" << QString(250, u'p') + "x.DO4";
    // Three bytes to each character of the name.
    QTest::newRow("double-byte name at the limit")
        << QString(83, QChar(0x30E2)) + "ab.DO4" << QString(82, QChar(0x30E2)) + "abcdx.DO4";
}

void tst_AtomicSave::longestNameIsSaved()
{
    QFETCH(QString, name);
    QFETCH(QString, backup);
    // These checks hold the rows themselves to exactly 255 bytes, so a row off by one byte fails
    // here instead of testing a shorter name.
    QCOMPARE(QFile::encodeName(name).size(), 255);
    QCOMPARE(QFile::encodeName(backup).size(), 255);
    QTemporaryDir card;
    const QString file = card.filePath(name);
    const QString copy = card.filePath(backup);
    Put(file, kOld);
    AtomicSave save;
    QVERIFY2(save.AddCopy(file, copy, 1 << 20), qPrintable(save.Message()));
    QVERIFY2(save.Add(file, "new"), qPrintable(save.Message()));
    QVERIFY2(save.Commit(), qPrintable(save.Message()));
    QCOMPARE(Contents(file), QByteArray("new"));
    QCOMPARE(Contents(copy), kOld);
    // Both lists are sorted so the listing order does not matter; the names must be exactly these
    // two, with no temporary left.
    QStringList expected {name, backup};
    QStringList entries = FullCard::Entries(card.path());
    expected.sort();
    entries.sort();
    QCOMPARE(entries, expected);
}

void tst_AtomicSave::temporaryLeftBehindIsNamed()
{
    QTemporaryDir card;
    const QString file = card.filePath("prog.DO4");
    Put(file, kOld);
    AtomicSave save;
    // Add runs while the folder is writable; only Commit runs under ReadOnlyFolder.
    QVERIFY(save.Add(file, "new"));
    {
        ReadOnlyFolder readOnly(card.path());
        QVERIFY2(readOnly.holds(), "the folder could not be made read-only");
        QVERIFY(!save.Commit());
    }
    QStringList left = FullCard::Entries(card.path());
    left.removeOne("prog.DO4");
    // Exactly one name besides the program is left: the temporary, holding "new". LeftBehind and
    // the message must both report its path.
    QCOMPARE(left.size(), 1);
    const QString temporary = card.filePath(left.first());
    QCOMPARE(save.LeftBehind(), QStringList {temporary});
    // The message gives the write's error, then the temporary's path and why it could not be
    // removed.
    QCOMPARE(save.Message(),
        QStringLiteral("Cannot write %1: Permission denied. The temporary file %2 could not be "
                       "removed (Permission denied); delete it by hand.")
            .arg(file, temporary));
    QCOMPARE(Contents(file), kOld);
    QCOMPARE(Contents(temporary), QByteArray("new"));
}

// A user the file's ACL lets write, or a member of its group, saves a file
// owned by another user: the file stays that user's, with all its protection.
using SharedFile::kGroup;
using SharedFile::kOwner;
using SharedFile::Status;
// The program's ACL as set up by SharedFile::Share for an "acl" saver. kGroupAcl below is the ACL
// for a "group" saver; both are checked before the save runs.
static const QString kProgramAcl("user::rw-\nuser:4321:r--\nuser:65534:rw-\ngroup::r--\nmask::rw-\n"
                                 "other::---\n");
static const QString kGroupAcl("user::rw-\nuser:4321:r--\ngroup::rw-\nmask::rw-\nother::r--\n");

void tst_AtomicSave::anotherUsersFileKeepsItsOwner_data()
{
    QTest::addColumn<QString>("saver"); // "acl": named by the file's ACL; "group": in its group
    QTest::addColumn<bool>("backup"); // the save keeps a backup of the file
    // Each kind of saver is run both without and with a backup.
    QTest::newRow("user named by the ACL became the owner, owner locked out") << "acl" << false;
    QTest::newRow("member of the group became the owner") << "group" << false;
    QTest::newRow("user named by the ACL: backup open to the saver's group") << "acl" << true;
    QTest::newRow("member of the group: program and backup") << "group" << true;
}

void tst_AtomicSave::anotherUsersFileKeepsItsOwner()
{
    QFETCH(QString, saver);
    QFETCH(bool, backup);
    if (geteuid() != 0)
        QSKIP("only the super-user may act as another user here");
    QTemporaryDir card;
    // 0777 lets the user the test acts as create new names in the folder.
    QCOMPARE(chmod(QFile::encodeName(card.path()).constData(), 0777), 0);
    const QString file = card.filePath("prog.DO4");
    // A second hard link to the program. If the save put a new file in prog.DO4's place, same.DO4
    // would still read kOld; its content shows whether the save wrote into the same file.
    const QString other = card.filePath("same.DO4"); // another link to the same file
    const QString copy = card.filePath("progx.DO4");
    Put(file, kOld);
    QVERIFY(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()) == 0);
    const QString problem = SharedFile::Share(file, saver);
    if (!problem.isEmpty())
        QSKIP(qPrintable("the file system keeps no ACLs or user attributes here: " + problem));
    const struct stat before = Status(file);
    const QString acl = FileProtection::Acl(file);
    // Confirms that Share produced the expected ACL before the save starts.
    QCOMPARE(acl, saver == "acl" ? kProgramAcl : kGroupAcl);
    AtomicSave save;
    {
        // The adds and Commit run as kNobody in kNoGroup, with the saver's extra groups, only
        // inside this block.
        ActAs as(ActAs::kNobody, ActAs::kNoGroup, SharedFile::SaverGroups(saver));
        QVERIFY(as.holds());
        if (backup)
            QVERIFY2(save.AddBackup(file, copy, 1 << 20), qPrintable(save.Message()));
        QVERIFY2(save.Add(file, "new"), qPrintable(save.Message()));
        QVERIFY2(save.Commit(), qPrintable(save.Message()));
    }
    QCOMPARE(Contents(file), QByteArray("new"));
    QCOMPARE(Contents(other), QByteArray("new"));
    // An empty result means the program's status and ACL match those taken before the save.
    const QString changed = SharedFile::ProtectionChanges(file, before, acl);
    QVERIFY2(changed.isEmpty(), qPrintable(changed));
    QStringList entries {"prog.DO4", "same.DO4"};
    if (backup)
        entries.append("progx.DO4");
    entries.sort();
    QCOMPARE(FullCard::Entries(card.path()), entries);
    if (!backup)
        return;
    // The backup is the saver's, but open to no one the program keeps out:
    // it names the program's owner and, where its group is the saver's own,
    // the program's group, with what they had; the saver's group gets the
    // least any group or others got.
    QCOMPARE(Contents(copy), kOld);
    const struct stat made = Status(copy);
    QCOMPARE(made.st_uid, ActAs::kNobody);
    QCOMPARE(made.st_gid, saver == "group" ? kGroup : ActAs::kNoGroup);
    // The backup's mode bits equal the program's. Its ACL differs as shown in the next check.
    QCOMPARE(uint(made.st_mode & 07777), uint(before.st_mode & 07777));
    QCOMPARE(FileProtection::Acl(copy),
        saver == "acl" ? QString("user::rw-\nuser:1000:rw-\nuser:4321:r--\ngroup::---\n"
                                 "group:1000:r--\nmask::rw-\nother::---\n")
                       : QString("user::rw-\nuser:1000:rw-\nuser:4321:r--\ngroup::rw-\nmask::rw-\n"
                                 "other::r--\n"));
    // The program's user.note value is carried to the backup.
    QCOMPARE(FileProtection::Attribute(copy, "user.note"), QByteArray("keep me"));
}

void tst_AtomicSave::failedWriteInPlacePutsTheOldBytesBack_data()
{
    QTest::addColumn<bool>("backup"); // the save's backup holds the old bytes
    QTest::newRow("file cut half way, no copy kept") << false;
    QTest::newRow("file cut half way beside its backup") << true;
}

void tst_AtomicSave::failedWriteInPlacePutsTheOldBytesBack()
{
    QFETCH(bool, backup);
    if (geteuid() != 0)
        QSKIP("only the super-user may act as another user here");
    QTemporaryDir card;
    QCOMPARE(chmod(QFile::encodeName(card.path()).constData(), 0777), 0);
    const QString file = card.filePath("prog.DO4");
    const QString copy = card.filePath("progx.DO4");
    Put(file, kOld);
    const QString problem = SharedFile::Share(file, "group");
    if (!problem.isEmpty())
        QSKIP(qPrintable("the file system keeps no ACLs or user attributes here: " + problem));
    const struct stat before = Status(file);
    AtomicSave save;
    {
        // A member of the file's group who is not its owner saves, so the file keeps its inode.
        // The inode check below tests this.
        ActAs as(ActAs::kNobody, ActAs::kNoGroup, {kGroup});
        QVERIFY(as.holds());
        // FullCard is taken after ActAs, inside the same block, so both end before the checks.
        FullCard full(kRoom);
        QVERIFY2(full.holds(), "the file-size limit could not be lowered");
        if (backup)
            QVERIFY(save.AddBackup(file, copy, 1 << 20));
        // 3 * kRoom = 12288 bytes, three times the room, so the write into the file stops part
        // way.
        QVERIFY(save.Add(file, QByteArray(3 * kRoom, 'n')));
        QVERIFY(!save.Commit());
    }
    // The one extra name left holds the old bytes: the backup when one was asked for, otherwise a
    // copy the save made.
    QStringList made = FullCard::Entries(card.path());
    made.removeOne("prog.DO4");
    QCOMPARE(made.size(), 1);
    const QString kept = card.filePath(made.first());
    if (backup)
        QCOMPARE(kept, copy);
    // The message names the error, says the old content was put back, and gives the path of the
    // kept copy.
    QCOMPARE(save.Message(),
        QStringLiteral("Cannot write %1: File too large. Its earlier content was put back; a copy "
                       "of it is kept in %2")
            .arg(file, kept));
    QCOMPARE(Contents(file), kOld);
    QCOMPARE(Contents(kept), kOld);
    const struct stat after = Status(file);
    // Same inode, owner and mode: the old bytes went back into the same file.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_uid, kOwner);
    QCOMPARE(uint(after.st_mode & 07777), uint(before.st_mode & 07777));
    // The kept copy is the saver's alone, the backup as open as the program.
    QCOMPARE(uint(Status(kept).st_mode & 07777), backup ? uint(before.st_mode & 07777) : 0600u);
}

void tst_AtomicSave::temporaryNeverOpenToOthers_data()
{
    QTest::addColumn<QString>("fileAcl"); // the file's own ACL entries; "" none
    QTest::addColumn<bool>("backup"); // the save is a backup of the file
    QTest::newRow("file with no ACL opened to the folder's user once its mode was set")
        << "" << false;
    QTest::newRow("file whose ACL names another user") << "u:4321:rw-" << false;
    QTest::newRow("backup of a program with no ACL") << "" << true;
}

void tst_AtomicSave::temporaryNeverOpenToOthers()
{
    QFETCH(QString, fileAcl);
    QFETCH(bool, backup);
    if (geteuid() != 0)
        QSKIP("only the super-user may act as another user here");
    QTemporaryDir card;
    const QString file = card.filePath("s.txt");
    const QString copy = card.filePath("sx.txt");
    Put(file, kOld);
    QCOMPARE(chmod(QFile::encodeName(file).constData(), 0640), 0);
    // The folder lets one more user in, and names them in what it gives new files.
    FileProtection::Run set = FileProtection::SetAcl(card.path(), "u:65534:rwx");
    if (set.unsupported)
        QSKIP(qPrintable("the file system keeps no ACLs here: " + set.problem));
    QVERIFY2(set.problem.isEmpty(), qPrintable(set.problem));
    set = FileProtection::SetAcl(card.path(), "u:65534:rw-", true);
    QVERIFY2(set.problem.isEmpty(), qPrintable(set.problem));
    if (!fileAcl.isEmpty())
        QVERIFY(FileProtection::SetAcl(file, fileAcl).problem.isEmpty());
    QStringList steps;
    QStringList opened;
    AtomicSave save;
    {
        // Called at every step. Except at sync-folder, it tries to open the temporary read-only
        // through a default ActAs and records each step at which that open succeeded.
        StepSeam seam([&](const QString &temporary, const char *step) {
            steps.append(step);
            if (qstrcmp(step, "sync-folder") == 0)
                return 0; // the folder, which the user may open
            ActAs as;
            const int fd = ::open(QFile::encodeName(temporary).constData(), O_RDONLY);
            if (fd >= 0) {
                opened.append(step);
                ::close(fd);
            }
            // Returning 0 lets every step go ahead unchanged.
            return 0;
        });
        if (backup)
            save.AddBackup(file, copy, 1 << 20);
        else
            save.Add(file, "new");
        save.Commit();
    }
    QCOMPARE(save.Message(), QString());
    // The seam must have seen both the mode and the rename steps, so the openings were tried
    // throughout the steps up to and including these.
    QVERIFY2(steps.contains("mode") && steps.contains("rename"), qPrintable(steps.join(' ')));
    QVERIFY2(opened.isEmpty(),
        qPrintable("the folder's user opened the temporary before: " + opened.join(' ')));
    const QString saved = backup ? copy : file;
    ActAs as;
    QVERIFY(as.holds());
    // Even after the save, that user cannot open the saved file: what the folder gives new files
    // never reached it.
    QCOMPARE(::open(QFile::encodeName(saved).constData(), O_RDONLY), -1);
}

void tst_AtomicSave::everyProtectionStepIsChecked_data()
{
    QTest::addColumn<QString>("fileAcl"); // the file's own ACL entries; "" none
    QTest::addColumn<bool>("folderDefault"); // the folder gives new files an ACL
    QTest::addColumn<QString>("step"); // the step the system refuses
    QTest::addColumn<int>("error"); // with this error
    QTest::addColumn<QString>("reason"); // why the save fails; "" saved
    QTest::addColumn<QString>("acl"); // the saved file's, when saved
    // Refusing the acl or mode step must fail the save, with a reason naming that step. EOPNOTSUPP
    // at the acl step is no failure: the file is saved without the ACL.
    QTest::newRow("refused ACL ignored, the file opened to its group")
        << "u:4321:rw-" << false << "acl" << EPERM
        << "the new file could not be given its access ACL (Operation not permitted)"
        << "";
    QTest::newRow("refused removal left the folder's ACL on the file")
        << "" << true << "acl" << EPERM
        << "the access ACL the folder gives new files could not be taken off the new file "
           "(Operation not permitted)"
        << "";
    QTest::newRow("refused mode left the file its owner's alone")
        << "" << false << "mode" << EPERM
        << "the new file could not be given its permissions (Operation not permitted)"
        << "";
    // With no ACL kept, the named user's entry is gone and the group keeps its own r--.
    QTest::newRow("no ACL kept there: the group keeps only its own entry")
        << "u:4321:rw-" << false << "acl" << EOPNOTSUPP << ""
        << "user::rw-\ngroup::r--\nother::---\n";
    QTest::newRow("no ACL kept there, none to take off") << "" << true << "acl" << EOPNOTSUPP << ""
                                                         << "";
}

void tst_AtomicSave::everyProtectionStepIsChecked()
{
    QFETCH(QString, fileAcl);
    QFETCH(bool, folderDefault);
    QFETCH(QString, step);
    QFETCH(int, error);
    QFETCH(QString, reason);
    QFETCH(QString, acl);
    QTemporaryDir card;
    const QString file = card.filePath("STARTUP.XML");
    Put(file, kOld);
    QCOMPARE(chmod(QFile::encodeName(file).constData(), 0640), 0);
    FileProtection::Run set;
    if (!fileAcl.isEmpty())
        set = FileProtection::SetAcl(file, fileAcl);
    // The folder default is tried only if any ACL on the file was set without a problem.
    if (set.problem.isEmpty() && folderDefault)
        set = FileProtection::SetAcl(card.path(), "u:4321:rw-", true);
    if (set.unsupported)
        QSKIP(qPrintable("the file system keeps no ACLs here: " + set.problem));
    QVERIFY2(set.problem.isEmpty(), qPrintable(set.problem));
    const QStringList before = FullCard::Entries(card.path());
    const struct stat old = Status(file);
    QString message;
    {
        // Returns the row's error at the named step and 0 at every other step. Write must then
        // report that error just as it would one from the system.
        StepSeam seam([&](const QString &, const char *at) { return step == at ? error : 0; });
        message = AtomicSave::Write(file, "new");
    }
    // On failure, the file keeps its content and inode, and no new name remains in the folder.
    if (!reason.isEmpty()) {
        QCOMPARE(message, QStringLiteral("Cannot write %1: %2").arg(file, reason));
        QCOMPARE(Contents(file), kOld);
        QCOMPARE(Status(file).st_ino, old.st_ino);
        QCOMPARE(FullCard::Entries(card.path()), before);
        return;
    }
    QCOMPARE(message, QString());
    QCOMPARE(Contents(file), QByteArray("new"));
    // On success, the saved file keeps mode 0640.
    QCOMPARE(uint(Status(file).st_mode & 07777), 0640u);
    if (!acl.isEmpty())
        QCOMPARE(FileProtection::Acl(file), acl);
}

void tst_AtomicSave::folderThatTakesNoNewFileIsNamed()
{
    QTemporaryDir card;
    const QString file = card.filePath("roru.LOG");
    Put(file, kOld);
    // 0666 lets anyone write the file itself, so only the read-only folder stops the save, and the
    // message must name that folder.
    QCOMPARE(chmod(QFile::encodeName(file).constData(), 0666), 0);
    QString message;
    {
        ReadOnlyFolder readOnly(card.path());
        QVERIFY2(readOnly.holds(), "the folder could not be made read-only");
        message = AtomicSave::Write(file, "new");
    }
    QCOMPARE(message,
        QStringLiteral("Cannot write %1: the folder %2 does not let a new file be made in it, "
                       "which a save needs beside the file (Permission denied)")
            .arg(file, card.path()));
    QCOMPARE(Contents(file), kOld);
    QCOMPARE(FullCard::Entries(card.path()), QStringList {"roru.LOG"});
}

// The users who may come to a program and its backup: its owner (in its
// group or not), a member of its group, of a group its ACL names, of the
// saver's own group, and anyone else.
struct Someone
{
    // A label used in failure messages, a user id, and the groups that user acts with. Everyone
    // gives each user exactly one group.
    const char *who;
    uid_t user;
    QList<gid_t> groups;
};
// The group that some backupLetsInNoOneTheProgramKeepsOut rows name in the program's ACL as
// g:2000.
static constexpr gid_t kNamedGroup = 2000;

// One of each kind of user who may come to a program. The owner is in kGroup when ownerInGroup is
// set, otherwise in a group of its own, 3000.
static QList<Someone> Everyone(bool ownerInGroup)
{
    return {{"the owner", kOwner, {ownerInGroup ? kGroup : gid_t(3000)}},
        {"a member of its group", 3001, {kGroup}},
        {"a member of a group it names", 3002, {kNamedGroup}},
        {"a member of the saver's group", 3003, {ActAs::kNoGroup}}, {"anyone else", 3004, {3999}}};
}

// Rights the backup gives beyond `before`, the program's; "" when none.
static QString Beyond(const QString &backup, const QString &before)
{
    // Looks only at the first two characters of each string. For example, backup "rw" against
    // program "r-" gives "w", while "r-" against "rw" gives "".
    QString beyond;
    for (int i = 0; i < 2; ++i) {
        if (backup[i] != '-' && before[i] == '-')
            beyond += backup[i];
    }
    return beyond;
}

void tst_AtomicSave::backupLetsInNoOneTheProgramKeepsOut_data()
{
    QTest::addColumn<uint>("mode"); // the program's, set before its ACL
    QTest::addColumn<QString>("acl"); // entries added to the program's ACL
    // "named": a user the ACL names, "group": a member of the program's
    // group, "reader": a user the ACL lets read it only, who makes its
    // backup alone, as a refused save does.
    QTest::addColumn<QString>("saver");
    QTest::addColumn<bool>("ownerInGroup");
    // 0604 shuts the program's group out while others may read it.
    QTest::newRow("group shut out by the mode read the backup") << 0604u << "u:65534:rw-"
                                                                << "named" << true;
    QTest::newRow("group named narrower than others") << 0644u << "u:65534:rw-,g:2000:---"
                                                      << "named" << true;
    QTest::newRow("saver's own group named and shut out read the backup")
        << 0644u << "u:65534:rw-,g:65534:---"
        << "named" << true;
    QTest::newRow("owner in the program's group could not read the backup")
        << 0640u << "u:65534:rw-"
        << "named" << true;
    QTest::newRow("owner out of the program's group could not read a member's backup")
        << 0660u << ""
        << "group" << false;
    // The mask r-- caps the named group's rw- to r--, and the backup must keep that cap.
    QTest::newRow("mask narrower than a named group's entry widened by the owner's")
        << 0640u << "u:65534:r--,g:2000:rw-,m::r--"
        << "reader" << true;
}

void tst_AtomicSave::backupLetsInNoOneTheProgramKeepsOut()
{
    QFETCH(uint, mode);
    QFETCH(QString, acl);
    QFETCH(QString, saver);
    QFETCH(bool, ownerInGroup);
    if (geteuid() != 0)
        QSKIP("only the super-user may act as another user here");
    QTemporaryDir card;
    QCOMPARE(chmod(QFile::encodeName(card.path()).constData(), 0777), 0);
    const QString file = card.filePath("prog.DO4");
    const QString copy = card.filePath("progx.DO4");
    Put(file, kOld);
    const QByteArray native = QFile::encodeName(file);
    QCOMPARE(chown(native.constData(), kOwner, kGroup), 0);
    QCOMPARE(chmod(native.constData(), mode), 0);
    if (!acl.isEmpty()) {
        const FileProtection::Run set = FileProtection::SetAcl(file, acl);
        if (set.unsupported)
            QSKIP(qPrintable("the file system keeps no ACLs here: " + set.problem));
        QVERIFY2(set.problem.isEmpty(), qPrintable(set.problem));
    }
    const QList<Someone> everyone = Everyone(ownerInGroup);
    QStringList before;
    // Each user's rights on the program, taken before the save for comparison with the backup.
    for (const Someone &someone : everyone)
        before.append(SharedFile::MayOpen(file, someone.user, someone.groups));
    AtomicSave save;
    {
        // Only a "group" saver acts with kGroup as an extra group; the others act as kNobody with
        // no extra groups.
        ActAs as(ActAs::kNobody, ActAs::kNoGroup,
            saver == "group" ? QList<gid_t> {kGroup} : QList<gid_t> {});
        QVERIFY(as.holds());
        QVERIFY2(save.AddBackup(file, copy, 1 << 20), qPrintable(save.Message()));
        // A "reader" adds only the backup, so Commit makes the backup alone.
        if (saver != "reader")
            QVERIFY2(save.Add(file, "new"), qPrintable(save.Message()));
        QVERIFY2(save.Commit(), qPrintable(save.Message()));
    }
    QCOMPARE(Contents(copy), kOld);
    QCOMPARE(Status(copy).st_uid, ActAs::kNobody);
    // Each user may do with the backup what they could do with the program,
    // but a member of the saver's group, who may do no more.
    QStringList wrong;
    for (qsizetype i = 0; i < everyone.size(); ++i) {
        const QString now = SharedFile::MayOpen(copy, everyone[i].user, everyone[i].groups);
        // Membership of the saver's group is read from the first and only group Everyone gives.
        const bool saversGroup = everyone[i].groups.first() == ActAs::kNoGroup;
        // Members of the saver's group may have fewer rights on the backup but none beyond the
        // program's. Every other user must have exactly the rights they had on the program.
        if (saversGroup ? !Beyond(now, before[i]).isEmpty() : now != before[i])
            wrong.append(QStringLiteral("%1 may open the program %2, the backup %3")
                             .arg(everyone[i].who, before[i], now));
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
}

void tst_AtomicSave::setIdBitsKept_data()
{
    QTest::addColumn<uint>("mode");
    QTest::addColumn<bool>("byOwner"); // else a member of the file's group saves it
    QTest::addColumn<uint>("saved");
    // When the owner saves, 04640 and 02750 must keep their set-ID bits. The member row expects
    // 04660 to end as 0660.
    QTest::newRow("owner's save of a set-user-ID script lost the bit") << 04640u << true << 04640u;
    QTest::newRow("owner's save of a set-group-ID program lost the bit")
        << 02750u << true << 02750u;
    // The kernel takes the bits off a file another user writes.
    QTest::newRow("member's save in place clears the set-user-ID bit") << 04660u << false << 0660u;
}

void tst_AtomicSave::setIdBitsKept()
{
    QFETCH(uint, mode);
    QFETCH(bool, byOwner);
    QFETCH(uint, saved);
    if (geteuid() != 0)
        QSKIP("only the super-user may act as another user here");
    QTemporaryDir card;
    QCOMPARE(chmod(QFile::encodeName(card.path()).constData(), 0777), 0);
    const QString file = card.filePath("walk.txt");
    Put(file, kOld);
    const QByteArray native = QFile::encodeName(file);
    QCOMPARE(chown(native.constData(), kOwner, kGroup), 0);
    QCOMPARE(chmod(native.constData(), mode), 0);
    QString message;
    {
        // The super-user keeps the bits on any write: the owner is no super-user.
        ActAs as(byOwner ? kOwner : ActAs::kNobody, byOwner ? kGroup : ActAs::kNoGroup,
            byOwner ? QList<gid_t> {} : QList<gid_t> {kGroup});
        QVERIFY(as.holds());
        message = AtomicSave::Write(file, "new");
    }
    QCOMPARE(message, QString());
    QCOMPARE(Contents(file), QByteArray("new"));
    QCOMPARE(Status(file).st_uid, kOwner);
    // Modes are compared as octal strings, so a failure prints values such as 4640 and 640.
    QCOMPARE(QString::number(Status(file).st_mode & 07777, 8), QString::number(saved, 8));
}

void tst_AtomicSave::oldBytesDurableBeforeWriteInPlace_data()
{
    QTest::addColumn<bool>("backup"); // the save's backup holds the old bytes
    QTest::newRow("private copy's name not synced before the file was overwritten") << false;
    QTest::newRow("backup's name synced before the file is overwritten") << true;
}

void tst_AtomicSave::oldBytesDurableBeforeWriteInPlace()
{
    QFETCH(bool, backup);
    if (geteuid() != 0)
        QSKIP("only the super-user may act as another user here");
    QTemporaryDir card;
    QCOMPARE(chmod(QFile::encodeName(card.path()).constData(), 0777), 0);
    const QString file = card.filePath("prog.DO4");
    const QString copy = card.filePath("progx.DO4");
    Put(file, kOld);
    const QString problem = SharedFile::Share(file, "group");
    if (!problem.isEmpty())
        QSKIP(qPrintable("the file system keeps no ACLs or user attributes here: " + problem));
    QStringList steps;
    AtomicSave save;
    {
        // Steps on the file or the folder are logged as "step file" or "step folder". Copy and
        // rename steps on any other name are logged as "step copy".
        StepSeam seam([&](const QString &on, const char *step) {
            if (on == file || on == card.path())
                steps.append(QStringLiteral("%1 %2").arg(step, on == file ? "file" : "folder"));
            else if (qstrcmp(step, "copy") == 0 || qstrcmp(step, "rename") == 0)
                steps.append(QStringLiteral("%1 %2").arg(step, "copy"));
            return 0;
        });
        // The seam is installed before ActAs, so it sees every step the saver's Commit takes.
        ActAs as(ActAs::kNobody, ActAs::kNoGroup, {kGroup});
        QVERIFY(as.holds());
        if (backup)
            QVERIFY(save.AddBackup(file, copy, 1 << 20));
        QVERIFY(save.Add(file, "new"));
        QVERIFY2(save.Commit(), qPrintable(save.Message()));
    }
    QCOMPARE(Contents(file), QByteArray("new"));
    // The copy is made, then its folder synced, then the file overwritten.
    const qsizetype written = steps.indexOf("write file");
    QVERIFY2(written > 0, qPrintable(steps.join(", ")));
    // The three steps ending at the first write must be the copy taking its name, then the
    // folder's sync, then the write. With a backup, the first of these is "rename copy"; without
    // one, it is "copy copy".
    QCOMPARE(steps.mid(written - 2, 3),
        (QStringList {backup ? "rename copy" : "copy copy", "sync-folder folder", "write file"}));
}

// Runs the tests without a GUI application. The moc include supplies the Q_OBJECT code for the
// class in this file.
QTEST_GUILESS_MAIN(tst_AtomicSave)
#include "tst_AtomicSave.moc"
