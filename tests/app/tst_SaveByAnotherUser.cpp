#include "cardtools/CharacterFile.h"
#include "cardtools/StartupSettings.h"
#include "cardtools/StartupTemplate.h"
#include "common/AtomicSave.h"
#include "common/CardText.h"
#include "do4/model/Do4Document.h"
#include "motion/ScriptFile.h"

#include "FullCard.h"
#include "SharedFile.h"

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

static QByteArray Fixture(const QString &name)
{
    QFile file(QStringLiteral(RORU_DO4_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

static QByteArray Contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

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
// it: a program of kTeamOwner's, which a member of its group saves too.
static constexpr uid_t kTeamOwner = 4000;

struct Saver
{
    uid_t user;
    gid_t group;
    QList<gid_t> groups;
};
static const Saver kProgramsOwner {kTeamOwner, kGroup, {}};
static const Saver kTeamMember {ActAs::kNobody, ActAs::kNoGroup, {kGroup}};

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

// The program in the shared folder: kTeamOwner's, its group's to write.
static bool MakeTeamProgram(const QString &file)
{
    QFile made(file);
    const QByteArray native = QFile::encodeName(file);
    return made.open(QIODevice::WriteOnly) && made.write(Fixture("base.DO4")) > 0 && made.flush()
        && chown(native.constData(), kTeamOwner, kGroup) == 0
        && chmod(native.constData(), 0660) == 0;
}

// Users the backup must keep out wherever the program does (its owner
// aside): the program's owner, another member of its group, anyone else.
static QString OpenedBeyond(const QString &backup, const QString &program)
{
    QStringList beyond;
    const QList<QPair<uid_t, gid_t>> users {{kTeamOwner, kGroup}, {3001, kGroup}, {3004, 3999}};
    for (const auto &[user, group] : users) {
        if (user == Status(backup).st_uid)
            continue;
        const QString mayBackup = SharedFile::MayOpen(backup, user, {group});
        const QString mayProgram = SharedFile::MayOpen(program, user, {group});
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
    QTest::addColumn<bool>("ownerFirst"); // else a member of the team saves first
    QTest::newRow("member's backup refused the owner's save") << false;
    QTest::newRow("owner's backup refused the member's save") << true;
}

void tst_SaveByAnotherUser::stickyFolderLocksNoOneOut()
{
    QFETCH(bool, ownerFirst);
    if (geteuid() != 0)
        QSKIP("only the super-user may act as another user here");
    QTemporaryDir drop;
    QCOMPARE(chmod(QFile::encodeName(drop.path()).constData(), 01777), 0);
    const QString file = drop.filePath("prog.DO4");
    const QString backup = Do4Document::BackupPath(file);
    QVERIFY(MakeTeamProgram(file));
    const Saver &first = ownerFirst ? kProgramsOwner : kTeamMember;
    const Saver &second = ownerFirst ? kTeamMember : kProgramsOwner;
    QCOMPARE(SaveAs(first, file, "every_type.DO4"), QString());
    QCOMPARE(Status(backup).st_uid, first.user);
    const QByteArray held = Contents(file);
    QCOMPARE(SaveAs(second, file, "signed_values.DO4"), QString());
    // The backup holds what the program held just before, and stays its
    // owner's, open to no one the program keeps out.
    QCOMPARE(Contents(backup), held);
    QVERIFY(Contents(file) != held);
    QCOMPARE(Status(backup).st_uid, first.user);
    QCOMPARE(Status(file).st_uid, kTeamOwner);
    const QString beyond = OpenedBeyond(backup, file);
    QVERIFY2(beyond.isEmpty(), qPrintable(beyond));
    QCOMPARE(FullCard::Entries(drop.path()), (QStringList {"prog.DO4", "progx.DO4"}));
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
}

void tst_SaveByAnotherUser::stickyFolderRefusesBeforeAnythingChanges()
{
    QFETCH(QString, change);
    QFETCH(QString, why);
    if (geteuid() != 0)
        QSKIP("only the super-user may act as another user here");
    QTemporaryDir drop;
    QCOMPARE(chmod(QFile::encodeName(drop.path()).constData(), 01777), 0);
    const QString file = drop.filePath("prog.DO4");
    const QString backup = Do4Document::BackupPath(file);
    QVERIFY(MakeTeamProgram(file));
    QCOMPARE(SaveAs(kTeamMember, file, "every_type.DO4"), QString());
    const QString narrowed = change == "backup narrowed" ? backup : file;
    QCOMPARE(chmod(QFile::encodeName(narrowed).constData(), 0600), 0);
    const QByteArray program = Contents(file);
    const QByteArray kept = Contents(backup);
    const struct stat programBefore = Status(file);
    const struct stat backupBefore = Status(backup);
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
    QCOMPARE(FullCard::Entries(drop.path()), (QStringList {"prog.DO4", "progx.DO4"}));
}

QTEST_GUILESS_MAIN(tst_SaveByAnotherUser)
#include "tst_SaveByAnotherUser.moc"
