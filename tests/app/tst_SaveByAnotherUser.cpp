#include "cardtools/CharacterFile.h"
#include "cardtools/StartupSettings.h"
#include "cardtools/StartupTemplate.h"
#include "common/AtomicSave.h"
#include "common/CardText.h"
#include "do4/model/Do4Document.h"
#include "motion/ScriptFile.h"

#include "FullCard.h"
#include "SharedFile.h"
#include "UserDatabase.h"
#include "app/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// Each kind of file a window saves, saved by a user who does not own it but
// may write it: the file stays its owner's with all its protection, and a
// save that fails half way leaves its old bytes.
class tst_SaveByAnotherUser : public QObject
{
    Q_OBJECT

private slots:
    void fileStaysItsOwners_data();
    void fileStaysItsOwners();
    void failedSaveLeavesTheOldBytes_data();
    void failedSaveLeavesTheOldBytes();
    void stickyFolderLocksNoOneOut_data();
    void stickyFolderLocksNoOneOut();
    void stickyFolderRefusesBeforeAnythingChanges_data();
    void stickyFolderRefusesBeforeAnythingChanges();
};

using SharedFile::kGroup;
using SharedFile::kOwner;
using SharedFile::Status;

using TestFiles::Contents;
using TestFiles::Fixture;

// The file's name and its bytes before the save.
static QString FileName(const QString &kind)
{
    if (kind == "script")
        return QStringLiteral("walk.txt");
    if (kind == "program")
        return QStringLiteral("walk.DO4");
    if (kind == "startup")
        return QStringLiteral("STARTUP.XML");
    return QStringLiteral("roru.LOG");
}

static QByteArray OldBytes(const QString &kind)
{
    if (kind == "script")
        return "PLAY voice\\hello.wav\r\nWAIT 100\r\n";
    if (kind == "program")
        return Fixture("base.DO4");
    if (kind == "startup")
        return CardText::Encode(StartupTemplate()).bytes;
    return CharacterFile::Bytes(1);
}

// Saves `path` as its window does, with new bytes longer than the old ones
// (but for the 8-byte character file); "" when saved, else the message.
static QString Save(const QString &kind, const QString &path)
{
    if (kind == "script")
        return ScriptFile::Write(path,
            "PLAY voice\\hello.wav\nWAIT 100\n" + QString(200, u'#') + "\nWAIT 200\n",
            QStringLiteral("\r\n"));
    if (kind == "program") {
        Do4Document doc;
        doc.ShowData(path, Contents(path));
        doc.ExtractDO4Data(Fixture("every_type.DO4"));
        const Do4SaveResult saved = doc.SaveData(path);
        return saved.ok() ? QString() : saved.message;
    }
    if (kind == "startup") {
        const StartupSettings::Document document(Contents(path));
        StartupSettings::Fields fields = document.Settings().fields;
        fields.name = QStringLiteral("a robot with a long name here");
        const StartupSettings::Written written = document.Write(fields);
        return written.ok() ? AtomicSave::Write(path, written.bytes) : written.problem;
    }
    return CharacterFile::Save(path, 2, CharacterFile::Bytes(1).mid(2));
}

// Two folders holding the kind's file: `card`, where it is kOwner's and
// shared with the saver, and `twin`, where its owner saves it, to show the
// bytes the save must write.
struct Files
{
    QTemporaryDir card;
    QTemporaryDir twin;
    QString file;
    QByteArray expected;
    struct stat before = {};
    QString problem; // why the test cannot run here; "" when it can

    Files(const QString &kind, const QString &saver)
        : file(card.filePath(FileName(kind)))
    {
        problem = geteuid() == 0 ? Make(kind, saver)
                                 : QStringLiteral("only the super-user may act as another user");
        before = Status(file);
    }

    QString Make(const QString &kind, const QString &saver)
    {
        const QString other = twin.filePath(FileName(kind));
        for (const QString &path : {file, other}) {
            QFile made(path);
            if (!made.open(QIODevice::WriteOnly)
                || made.write(OldBytes(kind)) != OldBytes(kind).size())
                return QStringLiteral("the file could not be made");
        }
        const QString saved = Save(kind, other);
        if (!saved.isEmpty())
            return "the owner's own save failed: " + saved;
        expected = Contents(other);
        if (chmod(QFile::encodeName(card.path()).constData(), 0777) != 0)
            return QStringLiteral("the folder could not be opened to the saver");
        const QString shared = SharedFile::Share(file, saver);
        return shared.isEmpty()
            ? QString()
            : "the file system keeps no ACLs or user attributes here: " + shared;
    }
};

static void AddRows()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("saver");
    for (const char *kind : {"script", "program", "startup", "character"}) {
        for (const char *saver : {"acl", "group"})
            QTest::addRow("%s saved by %s", kind,
                strcmp(saver, "acl") == 0 ? "a user its ACL names" : "a member of its group")
                << kind << saver;
    }
}

void tst_SaveByAnotherUser::fileStaysItsOwners_data()
{
    AddRows();
}

void tst_SaveByAnotherUser::fileStaysItsOwners()
{
    QFETCH(QString, kind);
    QFETCH(QString, saver);
    const Files files(kind, saver);
    if (!files.problem.isEmpty())
        QSKIP(qPrintable(files.problem));
    const QString &file = files.file;
    const QByteArray &expected = files.expected;
    const struct stat &before = files.before;
    const QString acl = FileProtection::Acl(file);
    QString message;
    {
        ActAs as(ActAs::kNobody, ActAs::kNoGroup, SharedFile::SaverGroups(saver));
        QVERIFY(as.holds());
        message = Save(kind, file);
    }
    QCOMPARE(message, QString());
    QCOMPARE(Contents(file), expected);
    const QString changed = SharedFile::ProtectionChanges(file, before, acl);
    QVERIFY2(changed.isEmpty(), qPrintable(changed));
    QStringList entries {FileName(kind)};
    if (kind == "program") {
        // The backup holds the old program, and is no more open than it: it
        // names the program's owner and, where its group is the saver's own,
        // the program's group, with what they had.
        const QString backup = Do4Document::BackupPath(file);
        entries.append(QFileInfo(backup).fileName());
        QCOMPARE(Contents(backup), OldBytes(kind));
        const struct stat made = Status(backup);
        QCOMPARE(uint(made.st_mode & 07777), uint(before.st_mode & 07777));
        QCOMPARE(FileProtection::Acl(backup),
            made.st_gid != kGroup ? QString("user::rw-\nuser:1000:rw-\nuser:4321:r--\ngroup::---\n"
                                            "group:1000:r--\nmask::rw-\nother::---\n")
                                  : QString("user::rw-\nuser:1000:rw-\nuser:4321:r--\ngroup::rw-\n"
                                            "mask::rw-\nother::r--\n"));
    }
    entries.sort();
    QCOMPARE(FullCard::Entries(files.card.path()), entries);
}

void tst_SaveByAnotherUser::failedSaveLeavesTheOldBytes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("saver");
    // The character file is written whole in one write of 8 bytes.
    for (const char *kind : {"script", "program", "startup"})
        QTest::addRow("%s cut half way", kind) << kind << "group";
}

void tst_SaveByAnotherUser::failedSaveLeavesTheOldBytes()
{
    QFETCH(QString, kind);
    QFETCH(QString, saver);
    const Files files(kind, saver);
    if (!files.problem.isEmpty())
        QSKIP(qPrintable(files.problem));
    const QString &file = files.file;
    const QByteArray &expected = files.expected;
    const struct stat &before = files.before;
    // Room for the old bytes (and their copy), not for the new ones.
    const rlim_t room = rlim_t(OldBytes(kind).size()) + 16;
    QVERIFY(expected.size() > qsizetype(room));
    QString message;
    {
        ActAs as(ActAs::kNobody, ActAs::kNoGroup, {kGroup});
        QVERIFY(as.holds());
        FullCard full(room);
        QVERIFY2(full.holds(), "the file-size limit could not be lowered");
        message = Save(kind, file);
    }
    QVERIFY2(message.contains(file + ": " + FullCard::Reason()
                 + ". Its earlier content was put back; a copy of it is kept in "),
        qPrintable(message));
    QCOMPARE(Contents(file), OldBytes(kind));
    const struct stat after = Status(file);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_uid, kOwner);
    QCOMPARE(after.st_gid, kGroup);
    // One copy of the old bytes stays, where the message says.
    QStringList made = FullCard::Entries(files.card.path());
    made.removeOne(FileName(kind));
    QCOMPARE(made.size(), 1);
    QVERIFY2(message.endsWith(files.card.filePath(made.first())), qPrintable(message));
    QCOMPARE(Contents(files.card.filePath(made.first())), OldBytes(kind));
}

// A shared folder with the sticky bit, where only a file's owner may replace
// it: a program of ann's, of the group team, which the others save too.
static constexpr uid_t kTeamOwner = 4000;
static constexpr gid_t kWriters = 4200;
static constexpr gid_t kNarrow = 4300;

struct Saver
{
    uid_t user;
    gid_t group;
    QList<gid_t> groups;
};
Q_DECLARE_METATYPE(Saver)

static const Saver kProgramsOwner {kTeamOwner, kGroup, {}};
static const Saver kTeamMember {ActAs::kNobody, ActAs::kNoGroup, {kGroup}};
static const Saver kOutsider {4002, 4002, {}}; // in no group of the program's
static const Saver kWriter {4003, 4003, {kWriters}};

// Each saver as the system's user database knows them, with their groups.
static const QByteArray kPasswd("root:x:0:0:root:/root:/bin/sh\n"
                                "ann:x:4000:1000::/nonexistent:/usr/sbin/nologin\n"
                                "cid:x:4002:4002::/nonexistent:/usr/sbin/nologin\n"
                                "dan:x:4003:4003::/nonexistent:/usr/sbin/nologin\n"
                                "nobody:x:65534:65534:nobody:/nonexistent:/usr/sbin/nologin\n");
static const QByteArray kGroups("root:x:0:\nteam:x:1000:nobody\ncid:x:4002:\ndan:x:4003:\n"
                                "writers:x:4200:dan\nnarrow:x:4300:\nnogroup:x:65534:\n");

// Saves the program as its window does, as `saver`, now holding the blocks
// of the fixture `blocks`; "" when saved, else the message.
static QString SaveAs(const Saver &saver, const QString &path, const QString &blocks)
{
    const ActAs as(saver.user, saver.group, saver.groups);
    if (!as.holds())
        return QStringLiteral("could not act as %1").arg(saver.user);
    Do4Document doc;
    doc.ShowData(path, Contents(path));
    doc.ExtractDO4Data(Fixture(blocks));
    const Do4SaveResult saved = doc.SaveData(path);
    return saved.ok() ? QString() : saved.message;
}

// The program in the shared folder: kTeamOwner's, of the group kGroup, with
// `mode` and the entries `acl` added; "" when made, else why not.
static QString MakeTeamProgram(const QString &file, uint mode = 0660, const QString &acl = "")
{
    QFile made(file);
    const QByteArray native = QFile::encodeName(file);
    if (!made.open(QIODevice::WriteOnly) || made.write(Fixture("base.DO4")) <= 0 || !made.flush()
        || chown(native.constData(), kTeamOwner, kGroup) != 0
        || chmod(native.constData(), mode) != 0)
        return QStringLiteral("the program could not be made");
    return acl.isEmpty() ? QString() : FileProtection::SetAcl(file, acl).problem;
}

// Users the backup must keep out wherever the program does (its owner
// aside): the program's owner, the savers, members of its group and of the
// groups its ACL names, and anyone else.
static QString OpenedBeyond(const QString &backup, const QString &program)
{
    QStringList beyond;
    const QList<QPair<uid_t, QList<gid_t>>> users {{kTeamOwner, {kGroup}},
        {ActAs::kNobody, {ActAs::kNoGroup, kGroup}}, {kOutsider.user, {kOutsider.group}},
        {kWriter.user, {kWriter.group, kWriters}}, {3001, {kGroup}}, {3005, {kWriters}},
        {3006, {kNarrow}}, {3004, {3999}}};
    for (const auto &[user, groups] : users) {
        if (user == Status(backup).st_uid)
            continue;
        const QString mayBackup = SharedFile::MayOpen(backup, user, groups);
        const QString mayProgram = SharedFile::MayOpen(program, user, groups);
        for (int i = 0; i < 2; ++i) {
            if (mayBackup[i] != '-' && mayProgram[i] == '-')
                beyond.append(QStringLiteral("user %1 may open the backup %2, the program %3")
                                  .arg(user)
                                  .arg(mayBackup, mayProgram));
        }
    }
    return beyond.join("; ");
}

void tst_SaveByAnotherUser::stickyFolderLocksNoOneOut_data()
{
    QTest::addColumn<uint>("mode"); // the program's
    QTest::addColumn<QString>("acl"); // entries added to the program's ACL
    QTest::addColumn<Saver>("first");
    QTest::addColumn<Saver>("second");
    QTest::addColumn<bool>("withoutAcls"); // the folder's file system keeps none
    QTest::newRow("member's backup refused the owner's save")
        << 0660u << "" << kTeamMember << kProgramsOwner << false;
    QTest::newRow("owner's backup refused the member's save")
        << 0660u << "" << kProgramsOwner << kTeamMember << false;
    // The backup's owner was weighed as a member of groups they are not in.
    QTest::newRow("backup of one reading as others refused the owner's save, a group named "
                  "without read")
        << 0666u << "g:4300:---" << kOutsider << kProgramsOwner << false;
    QTest::newRow("backup of a named group of writers refused the owner's save")
        << 0660u << "g:4200:rw-,g:4300:---" << kWriter << kProgramsOwner << false;
    QTest::newRow("backup of one reading as others refused the owner's save, the group shut out")
        << 0606u << "" << kOutsider << kProgramsOwner << false;
    // Without ACLs the backup was its saver's alone.
    QTest::newRow("without ACLs a member's backup locked the owner out")
        << 0664u << "" << kTeamMember << kProgramsOwner << true;
    QTest::newRow("without ACLs the owner's backup refused the member's save")
        << 0664u << "" << kProgramsOwner << kTeamMember << true;
}

void tst_SaveByAnotherUser::stickyFolderLocksNoOneOut()
{
    QFETCH(uint, mode);
    QFETCH(QString, acl);
    QFETCH(Saver, first);
    QFETCH(Saver, second);
    QFETCH(bool, withoutAcls);
    if (!UserDatabase::Unavailable().isEmpty())
        QSKIP(qPrintable(UserDatabase::Unavailable()));
    UserDatabase users(kPasswd, kGroups);
    QVERIFY2(users.holds(), qPrintable(users.problem()));
    QTemporaryDir plain;
    QString drop = plain.path();
    if (withoutAcls) {
        const QString problem = users.MountRamfs(drop);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    QCOMPARE(chmod(QFile::encodeName(drop).constData(), 01777), 0);
    const QString file = QDir(drop).filePath("prog.DO4");
    const QString backup = Do4Document::BackupPath(file);
    const QString made = MakeTeamProgram(file, mode, acl);
    QVERIFY2(made.isEmpty(), qPrintable(made));
    QCOMPARE(SaveAs(first, file, "every_type.DO4"), QString());
    QCOMPARE(Status(backup).st_uid, first.user);
    // The program's owner may read what the program held.
    QCOMPARE(SharedFile::MayOpen(backup, kTeamOwner, {kGroup}).at(0), QLatin1Char('r'));
    QString beyond = OpenedBeyond(backup, file);
    QVERIFY2(beyond.isEmpty(), qPrintable(beyond));
    const QByteArray held = Contents(file);
    QCOMPARE(SaveAs(second, file, "signed_values.DO4"), QString());
    // The backup holds what the program held just before, and stays its
    // owner's, open to no one the program keeps out.
    QCOMPARE(Contents(backup), held);
    QVERIFY(Contents(file) != held);
    QCOMPARE(Status(backup).st_uid, first.user);
    QCOMPARE(Status(file).st_uid, kTeamOwner);
    beyond = OpenedBeyond(backup, file);
    QVERIFY2(beyond.isEmpty(), qPrintable(beyond));
    // And the first may save again after the second.
    QCOMPARE(SaveAs(first, file, "every_type.DO4"), QString());
    QCOMPARE(Status(file).st_uid, kTeamOwner);
    beyond = OpenedBeyond(backup, file);
    QVERIFY2(beyond.isEmpty(), qPrintable(beyond));
    QCOMPARE(FullCard::Entries(drop), (QStringList {"prog.DO4", "progx.DO4"}));
}

void tst_SaveByAnotherUser::stickyFolderRefusesBeforeAnythingChanges_data()
{
    QTest::addColumn<QString>("change"); // what happens after the member's save
    QTest::addColumn<QString>("why"); // the end of the message
    QTest::newRow("backup the owner may not write") << "backup narrowed"
                                                    << "you may not write it (Permission denied)";
    QTest::newRow("program narrowed to its owner after a member's save")
        << "program narrowed"
        << "the program no longer lets the user nobody read it, while the backup would";
    QTest::newRow("another member shut out of the program after a member's save")
        << "member denied"
        << "it would let in users whom the program now keeps out";
    QTest::newRow("backup name a member's link refused without its owner")
        << "backup made a link"
        << "it is a link, which a backup is never written through";
}

void tst_SaveByAnotherUser::stickyFolderRefusesBeforeAnythingChanges()
{
    QFETCH(QString, change);
    QFETCH(QString, why);
    if (!UserDatabase::Unavailable().isEmpty())
        QSKIP(qPrintable(UserDatabase::Unavailable()));
    UserDatabase users(kPasswd, kGroups);
    QVERIFY2(users.holds(), qPrintable(users.problem()));
    QTemporaryDir drop;
    QCOMPARE(chmod(QFile::encodeName(drop.path()).constData(), 01777), 0);
    const QString file = drop.filePath("prog.DO4");
    const QString backup = Do4Document::BackupPath(file);
    const QString made = MakeTeamProgram(file);
    QVERIFY2(made.isEmpty(), qPrintable(made));
    QCOMPARE(SaveAs(kTeamMember, file, "every_type.DO4"), QString());
    QStringList entries {"prog.DO4", "progx.DO4"};
    if (change == "backup narrowed" || change == "program narrowed")
        QCOMPARE(
            chmod(QFile::encodeName(change == "backup narrowed" ? backup : file).constData(), 0600),
            0);
    if (change == "member denied") {
        const FileProtection::Run denied = FileProtection::SetAcl(file, "u:3001:---");
        QVERIFY2(denied.problem.isEmpty(), qPrintable(denied.problem));
    }
    if (change == "backup made a link") {
        // The member's own notes, and their link at the backup's name.
        QVERIFY(QFile::remove(backup));
        const ActAs member(kTeamMember.user, kTeamMember.group, kTeamMember.groups);
        QVERIFY(member.holds());
        QFile notes(drop.filePath("notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("notes") == 5 && notes.flush());
        QVERIFY(QFile::link("notes.txt", backup));
        entries.prepend("notes.txt");
    }
    const QByteArray program = Contents(file);
    const QByteArray kept = Contents(backup);
    const struct stat programBefore = Status(file);
    const struct stat backupBefore = Status(backup);
    struct stat linkBefore = {};
    QCOMPARE(lstat(QFile::encodeName(backup).constData(), &linkBefore), 0);
    QCOMPARE(SaveAs(kProgramsOwner, file, "signed_values.DO4"),
        QStringLiteral("%1 was not saved, as its backup %2 could not be made. Cannot write %2: it "
                       "belongs to the user nobody, and this folder lets only a file's owner "
                       "replace it; it cannot be written in its place either, as %3. Save As under "
                       "another name works.")
            .arg(file, backup, why));
    QCOMPARE(Contents(file), program);
    QCOMPARE(Contents(backup), kept);
    for (const auto &[path, before] :
        {std::pair {file, programBefore}, std::pair {backup, backupBefore}}) {
        const struct stat after = Status(path);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    }
    struct stat linkAfter = {};
    QCOMPARE(lstat(QFile::encodeName(backup).constData(), &linkAfter), 0);
    QCOMPARE(linkAfter.st_ino, linkBefore.st_ino);
    QCOMPARE(FullCard::Entries(drop.path()), entries);
}

QTEST_GUILESS_MAIN(tst_SaveByAnotherUser)
#include "tst_SaveByAnotherUser.moc"
