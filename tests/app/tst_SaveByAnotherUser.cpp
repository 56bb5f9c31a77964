#include "cardtools/CharacterFile.h"
#include "cardtools/StartupSettings.h"
#include "cardtools/StartupTemplate.h"
#include "common/AtomicSave.h"
#include "common/CardText.h"
#include "do4/editor/DO4Editor.h"
#include "do4/model/Do4Document.h"
#include "motion/ScriptFile.h"
#include "shell/MenuBar1.h"
#include "shell/MessageText.h"
#include "shell/NoticeLine.h"

#include "FullCard.h"
#include "SharedFile.h"
#include "UserDatabase.h"
#include "app/QuestionAnswers.h"
#include "app/TestFiles.h"
#include "do4/editor/PanelControls.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <pwd.h>

#include <sys/stat.h>
#include <unistd.h>

// Each kind of file a window saves, saved by a user who does not own it but
// may write it: the file stays its owner's with all its protection, and a
// save that fails half way leaves its old bytes. In a shared folder with the
// sticky bit, another user's file or link at the DO4 backup's name is never
// written into or through, and no save is refused for it alone.
class tst_SaveByAnotherUser : public QObject
{
    Q_OBJECT

private slots:
    void fileStaysItsOwners_data();
    void fileStaysItsOwners();
    void failedSaveLeavesTheOldBytes_data();
    void failedSaveLeavesTheOldBytes();
    void heldBackupNameLeftAsItWas_data();
    void heldBackupNameLeftAsItWas();
    void linkToTheProgramPutBackOnAFullCard();
    void heldBackupAskedInTheWindow_data();
    void heldBackupAskedInTheWindow();
    void cleanupTestCase() { MenuBar1::Release(); }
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
// it: a program of ann's, of the group team, which others may save too.
static constexpr uid_t kTeamOwner = 4000;
static constexpr uid_t kNameless = 4444; // in no line of the suite's user database
static constexpr gid_t kWriters = 4200;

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
static const Saver kDan {4003, 4003, {kWriters}};
static const Saver kNamelessUser {kNameless, kNameless, {}};

// The suite's whole user database: no other user has a name while it holds.
static const QByteArray kPasswd("root:x:0:0:root:/root:/bin/sh\n"
                                "ann:x:4000:1000::/nonexistent:/usr/sbin/nologin\n"
                                "cid:x:4002:4002::/nonexistent:/usr/sbin/nologin\n"
                                "dan:x:4003:4003::/nonexistent:/usr/sbin/nologin\n"
                                "nobody:x:65534:65534:nobody:/nonexistent:/usr/sbin/nologin\n");
static const QByteArray kGroups("root:x:0:\nteam:x:1000:nobody\ncid:x:4002:\ndan:x:4003:\n"
                                "writers:x:4200:dan\nnogroup:x:65534:\n");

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
static QString MakeTeamProgram(const QString &file, uint mode, const QString &acl)
{
    QFile made(file);
    const QByteArray native = QFile::encodeName(file);
    if (!made.open(QIODevice::WriteOnly) || made.write(Fixture("base.DO4")) <= 0 || !made.flush()
        || chown(native.constData(), kTeamOwner, kGroup) != 0
        || chmod(native.constData(), mode) != 0)
        return QStringLiteral("the program could not be made");
    return acl.isEmpty() ? QString() : FileProtection::SetAcl(file, acl).problem;
}

// Everything a save that leaves a file alone must leave as it was: the name
// itself (a link stays the same link), and a file's content and protection.
static QString Snapshot(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat status = {};
    if (lstat(native.constData(), &status) != 0)
        return QStringLiteral("<none>");
    QString shown = QStringLiteral("inode %1, %2 links, %3:%4, mode %5, modified %6.%7")
                        .arg(status.st_ino)
                        .arg(status.st_nlink)
                        .arg(status.st_uid)
                        .arg(status.st_gid)
                        .arg(status.st_mode & 07777, 0, 8)
                        .arg(status.st_mtim.tv_sec)
                        .arg(status.st_mtim.tv_nsec);
    if (S_ISLNK(status.st_mode))
        return shown + ", a link to " + QFile::symLinkTarget(path);
    return shown
        + QStringLiteral(", ACL %1, content %2")
              .arg(QString::fromLatin1(
                       FileProtection::Attribute(path, "system.posix_acl_access").toHex()),
                  QString::fromLatin1(Contents(path).toHex()));
}

// The protection a save of the program keeps, whether it writes the file in
// place or replaces it.
static QString Protection(const QString &path)
{
    const struct stat status = Status(path);
    return QStringLiteral("%1:%2, mode %3, ACL %4")
        .arg(status.st_uid)
        .arg(status.st_gid)
        .arg(status.st_mode & 07777, 0, 8)
        .arg(QString::fromLatin1(FileProtection::Attribute(path, "system.posix_acl_access")));
}

// What each user who may come to the shared folder may open each of `paths`
// for, as the kernel answers them: "<user> <file> rw".
static QStringList Openings(const QStringList &paths)
{
    static const QList<QPair<uid_t, QList<gid_t>>> users {{kTeamOwner, {kGroup}},
        {ActAs::kNobody, {ActAs::kNoGroup, kGroup}}, {kOutsider.user, {kOutsider.group}},
        {kDan.user, {kDan.group, kWriters}}, {kNameless, {kNameless}}, {3001, {kGroup}},
        {6001, {5201}}, {3004, {3999}}};
    QStringList openings;
    for (const QString &path : paths) {
        for (const auto &[user, groups] : users)
            openings.append(
                QStringLiteral("%1 %2 %3")
                    .arg(user)
                    .arg(QFileInfo(path).fileName(), SharedFile::MayOpen(path, user, groups)));
    }
    return openings;
}

// Who may open a file for more than before; "" when no one.
static QString MoreThanBefore(const QStringList &now, const QStringList &before)
{
    QStringList more;
    for (qsizetype i = 0; i < now.size() && i < before.size(); ++i) {
        const QString may = now[i].right(2);
        const QString had = before[i].right(2);
        if ((may[0] == 'r' && had[0] != 'r') || (may[1] == 'w' && had[1] != 'w'))
            more.append(now[i] + ", before " + had);
    }
    return more.join("; ");
}

// The shared folder (`shared`, mode 1777) beside a folder of the first
// user's (`notes`, 0755), on a file system with ACLs or on ramfs.
struct StickyFolder
{
    QTemporaryDir plain;
    QString root;
    QString shared;
    QString notes;
    QString file;
    QString backup;
    QString problem;

    StickyFolder(UserDatabase &users, bool withoutAcls)
        : root(plain.path())
    {
        if (withoutAcls)
            problem = users.MountRamfs(root);
        shared = root + "/shared";
        notes = root + "/notes";
        file = shared + "/prog.DO4";
        backup = Do4Document::BackupPath(file);
        if (problem.isEmpty()
            && (chmod(QFile::encodeName(root).constData(), 0755) != 0
                || mkdir(QFile::encodeName(shared).constData(), 0) != 0
                || chmod(QFile::encodeName(shared).constData(), 01777) != 0))
            problem = QStringLiteral("the shared folder could not be made");
    }
};

// Puts at the backup's name what `held` says, made by `first`: their backup
// of the program (their own save), or their link to a file of theirs in
// their own folder, which the program's group, theirs too, may write. ""
// when made, else why not.
static QString MakeHeld(const QString &held, const StickyFolder &folder, const Saver &first)
{
    if (held == "backup")
        return SaveAs(first, folder.file, "every_type.DO4");
    const QByteArray notes = QFile::encodeName(folder.notes);
    if (mkdir(notes.constData(), 0755) != 0
        || chown(notes.constData(), first.user, first.group) != 0)
        return QStringLiteral("the first user's folder could not be made");
    const ActAs as(first.user, first.group, first.groups);
    const QString linked = folder.notes + "/notes.txt";
    QFile made(linked);
    if (!as.holds() || !made.open(QIODevice::WriteOnly) || made.write("notes") != 5 || !made.flush()
        || chown(QFile::encodeName(linked).constData(), uid_t(-1), kGroup) != 0
        || chmod(QFile::encodeName(linked).constData(), 0660) != 0)
        return QStringLiteral("the first user's notes could not be made");
    const bool linkedThere = held == "symbolic link"
        ? QFile::link("../notes/notes.txt", folder.backup)
        : link(QFile::encodeName(linked).constData(), QFile::encodeName(folder.backup).constData())
            == 0;
    return linkedThere ? QString() : QStringLiteral("the link could not be made");
}

void tst_SaveByAnotherUser::heldBackupNameLeftAsItWas_data()
{
    QTest::addColumn<QString>("held"); // what stands at the backup's name
    QTest::addColumn<uint>("mode"); // the program's
    QTest::addColumn<QString>("acl"); // entries added to the program's ACL
    QTest::addColumn<bool>("withoutAcls"); // the folder's file system keeps none
    QTest::addColumn<Saver>("first"); // who put it there
    QTest::addColumn<Saver>("second"); // who saves the program then
    QTest::addColumn<QString>("owner"); // as the question names them
    QTest::addColumn<bool>("saveAnyway"); // the answer, else Cancel
    QString manyUsers;
    for (uint user = 6001; user <= 6200; ++user)
        manyUsers += QStringLiteral(",u:%1:r--").arg(user);
    QString elevenGroups;
    QString sixteenGroups;
    for (uint group = 5201; group <= 5216; ++group) {
        (group <= 5211 ? elevenGroups : sixteenGroups) += QStringLiteral("g:%1:rw-,").arg(group);
    }
    sixteenGroups = elevenGroups + sixteenGroups;
    elevenGroups.chop(1);
    sixteenGroups.chop(1);
    struct Row
    {
        const char *name;
        const char *held;
        uint mode;
        QString acl;
        bool withoutAcls;
        Saver first;
        Saver second;
        const char *owner;
    };
    const QList<Row> rows {
        {"member's backup refused the owner's save", "backup", 0660, "", false, kTeamMember,
            kProgramsOwner, "the user nobody"},
        {"owner's backup refused the member's save", "backup", 0660, "", false, kProgramsOwner,
            kTeamMember, "the user ann"},
        {"backup of one writing as others refused the owner's save", "backup", 0606, "", false,
            kOutsider, kProgramsOwner, "the user cid"},
        {"backup of a user ID without a name weighed wrongly", "backup", 0666, "", false,
            kNamelessUser, kProgramsOwner, "the user 4444"},
        {"without ACLs a backup of one reading as others locked the owner out", "backup", 0646, "",
            true, kOutsider, kProgramsOwner, "the user cid"},
        {"without ACLs a member's backup locked the owner out", "backup", 0664, "", true,
            kTeamMember, kProgramsOwner, "the user nobody"},
        {"empty mask made a skipped entry lock its user out", "backup", 0606, "u:4003:---,m::---",
            false, kProgramsOwner, kDan, "the user ann"},
        {"empty mask: backup of a user the kernel lets in as others", "backup", 0606,
            "u:4003:---,m::---", false, kDan, kProgramsOwner, "the user dan"},
        {"sixteen named groups refused the save for a reason that does not hold", "backup", 0660,
            sixteenGroups, false, kTeamMember, kProgramsOwner, "the user nobody"},
        {"eleven named groups and 200 named users froze the save", "backup", 0660,
            elevenGroups + manyUsers, false, kTeamMember, kProgramsOwner, "the user nobody"},
        {"symbolic link at the backup's name", "symbolic link", 0660, "", false, kTeamMember,
            kProgramsOwner, "the user nobody"},
        {"hard link at the backup's name written through", "hard link", 0660, "", false,
            kTeamMember, kProgramsOwner, "the user nobody"},
    };
    for (const Row &row : rows) {
        for (const bool saveAnyway : {false, true})
            QTest::addRow("%s, %s", row.name, saveAnyway ? "Save Anyway" : "Cancel")
                << row.held << row.mode << row.acl << row.withoutAcls << row.first << row.second
                << row.owner << saveAnyway;
    }
}

// Another user's file or link at the backup's name, in a folder that lets
// only a file's owner replace it: the save asks and changes nothing; Save
// Anyway saves the program as every save does and leaves that file, and
// what it links to, exactly as it was.
void tst_SaveByAnotherUser::heldBackupNameLeftAsItWas()
{
    QFETCH(QString, held);
    QFETCH(uint, mode);
    QFETCH(QString, acl);
    QFETCH(bool, withoutAcls);
    QFETCH(Saver, first);
    QFETCH(Saver, second);
    QFETCH(QString, owner);
    QFETCH(bool, saveAnyway);
    if (!UserDatabase::Unavailable().isEmpty())
        QSKIP(qPrintable(UserDatabase::Unavailable()));
    UserDatabase users(kPasswd, kGroups);
    QVERIFY2(users.holds(), qPrintable(users.problem()));
    QVERIFY(!getpwuid(kNameless));
    const StickyFolder folder(users, withoutAcls);
    QVERIFY2(folder.problem.isEmpty(), qPrintable(folder.problem));
    const QString &file = folder.file;
    const QString &backup = folder.backup;
    const QString linked = folder.notes + "/notes.txt";
    QString made = MakeTeamProgram(file, mode, acl);
    QVERIFY2(made.isEmpty(), qPrintable(made));
    made = MakeHeld(held, folder, first);
    QVERIFY2(made.isEmpty(), qPrintable(made));
    QCOMPARE(Status(backup).st_uid, first.user);

    const QStringList paths {file, backup, linked};
    const QStringList openings = Openings(paths);
    const QString program = Snapshot(file);
    const QString protection = Protection(file);
    const QString there = Snapshot(backup);
    const QString notes = Snapshot(linked);
    const QStringList entries = FullCard::Entries(folder.shared);
    Do4Document doc;
    doc.ShowData(file, Contents(file));
    doc.ExtractDO4Data(Fixture("signed_values.DO4"));
    Do4SaveResult result;
    {
        const ActAs as(second.user, second.group, second.groups);
        QVERIFY(as.holds());
        result = doc.SaveData(file);
    }
    QCOMPARE(int(result.status), int(Do4SaveResult::BackupHeld));
    QCOMPARE(result.message,
        QStringLiteral("%1 belongs to %2, and this folder lets only a file's owner replace it, so "
                       "the version before this save cannot be kept in it. Save %3 anyway, "
                       "leaving %1 as it is?")
            .arg(backup, owner, file));
    QVERIFY(doc.IsDirty());
    QCOMPARE(Snapshot(file), program);
    if (saveAnyway) {
        const ActAs as(second.user, second.group, second.groups);
        QVERIFY(as.holds());
        result = doc.SaveData(file, {}, true);
    }
    if (saveAnyway) {
        QVERIFY2(result.ok(), qPrintable(result.message));
        QCOMPARE(result.backupLeft, backup);
        QCOMPARE(result.note,
            QStringLiteral("The backup %1 was not updated by this save: it belongs to %2, and this "
                           "folder lets only a file's owner replace it.")
                .arg(backup, owner));
        QCOMPARE(Contents(file), doc.mDataNowSJIS);
        QVERIFY(Contents(file) != Fixture("base.DO4"));
        QCOMPARE(Protection(file), protection);
        QVERIFY(!doc.IsDirty());
    } else {
        QCOMPARE(Snapshot(file), program);
    }
    QCOMPARE(Snapshot(backup), there);
    QCOMPARE(Snapshot(linked), notes);
    QCOMPARE(FullCard::Entries(folder.shared), entries);
    const QString more = MoreThanBefore(Openings(paths), openings);
    QVERIFY2(more.isEmpty(), qPrintable(more));
}

// A member's hard link to the program at the backup's name: the member's own
// save, answered Save Anyway, writes the program in place, its old bytes in
// a private copy, so a full card leaves the program as it was.
void tst_SaveByAnotherUser::linkToTheProgramPutBackOnAFullCard()
{
    if (!UserDatabase::Unavailable().isEmpty())
        QSKIP(qPrintable(UserDatabase::Unavailable()));
    UserDatabase users(kPasswd, kGroups);
    QVERIFY2(users.holds(), qPrintable(users.problem()));
    const StickyFolder folder(users, false);
    QVERIFY2(folder.problem.isEmpty(), qPrintable(folder.problem));
    const QString &file = folder.file;
    const QString &backup = folder.backup;
    const QString made = MakeTeamProgram(file, 0660, "");
    QVERIFY2(made.isEmpty(), qPrintable(made));
    {
        const ActAs member(kTeamMember.user, kTeamMember.group, kTeamMember.groups);
        QVERIFY(member.holds());
        QCOMPARE(
            link(QFile::encodeName(file).constData(), QFile::encodeName(backup).constData()), 0);
    }
    const struct stat before = Status(file);
    Do4Document doc;
    doc.ShowData(file, Contents(file));
    doc.ExtractDO4Data(Fixture("every_type.DO4"));
    QVERIFY(doc.mDataNowSJIS.size() > Fixture("base.DO4").size() + 16);
    Do4SaveResult asked;
    Do4SaveResult saved;
    {
        const ActAs member(kTeamMember.user, kTeamMember.group, kTeamMember.groups);
        QVERIFY(member.holds());
        asked = doc.SaveData(file);
        FullCard full(rlim_t(Fixture("base.DO4").size()) + 16);
        QVERIFY2(full.holds(), "the file-size limit could not be lowered");
        saved = doc.SaveData(file, {}, true);
    }
    QCOMPARE(int(asked.status), int(Do4SaveResult::BackupHeld));
    QVERIFY2(saved.message.contains(file + ": " + FullCard::Reason()
                 + ". Its earlier content was put back; a copy of it is kept in "),
        qPrintable(saved.message));
    QCOMPARE(Contents(file), Fixture("base.DO4"));
    QCOMPARE(Status(file).st_ino, before.st_ino);
    QCOMPARE(Status(backup).st_ino, before.st_ino);
    QCOMPARE(Status(file).st_uid, kTeamOwner);
}

void tst_SaveByAnotherUser::heldBackupAskedInTheWindow_data()
{
    QTest::addColumn<bool>("saveAnyway");
    QTest::newRow("Cancel of the question changed something") << false;
    QTest::newRow("Save Anyway wrote into the member's backup or said nothing of it") << true;
}

// The program's owner saves in the DO4 editor over a member's backup: the
// window asks, Cancel keeps the edit unsaved, and Save Anyway saves it and
// says on the window's line that the backup was not updated.
void tst_SaveByAnotherUser::heldBackupAskedInTheWindow()
{
    QFETCH(bool, saveAnyway);
    if (!UserDatabase::Unavailable().isEmpty())
        QSKIP(qPrintable(UserDatabase::Unavailable()));
    UserDatabase users(kPasswd, kGroups);
    QVERIFY2(users.holds(), qPrintable(users.problem()));
    const StickyFolder folder(users, false);
    QVERIFY2(folder.problem.isEmpty(), qPrintable(folder.problem));
    const QString &file = folder.file;
    const QString &backup = folder.backup;
    QString made = MakeTeamProgram(file, 0660, "");
    QVERIFY2(made.isEmpty(), qPrintable(made));
    made = MakeHeld("backup", folder, kTeamMember);
    QVERIFY2(made.isEmpty(), qPrintable(made));
    const QString program = Snapshot(file);
    const QString there = Snapshot(backup);
    const QString note = QStringLiteral("The backup %1 was not updated by this save: it belongs "
                                        "to the user nobody, and this folder lets only a file's "
                                        "owner replace it.")
                             .arg(backup);
    QPointer<DO4Editor> w = new DO4Editor;
    w->ShowData(file, Contents(file));
    QVERIFY(QTest::qWaitForWindowExposed(w));
    PanelControls::Rename(w, 2, QStringLiteral("edited"));
    {
        const ActAs as(kProgramsOwner.user, kProgramsOwner.group, kProgramsOwner.groups);
        QVERIFY(as.holds());
        const QuestionAnswers answer(QuestionAnswers::ByName {
            {saveAnyway ? QStringLiteral("SaveAnywayPB") : QStringLiteral("CancelPB")}});
        QTest::mouseClick(w->SaveBB(), Qt::LeftButton);
        QCOMPARE(answer.Asked().size(), 1);
        const AskedQuestion &asked = answer.Asked().constFirst();
        QCOMPARE(asked.name + ": " + asked.text,
            QStringLiteral(
                "HeldBackupQuestion: %1 belongs to the user nobody, and this folder lets only a "
                "file's owner replace it, so the version before this save cannot be kept in it. "
                "Save %2 anyway, leaving %1 as it is?")
                .arg(backup, file));
        QCOMPARE(asked.defaultButton, QStringLiteral("CancelPB"));
        QStringList offered = asked.buttons;
        offered.sort();
        QCOMPARE(offered, (QStringList {"Cancel", "Save Anyway"}));
    }
    auto *line = w->findChild<NoticeLine *>();
    QVERIFY(line);
    QCOMPARE(Snapshot(backup), there);
    if (saveAnyway) {
        QVERIFY(Contents(file).contains("\"edited\""));
        QCOMPARE(Status(file).st_uid, kTeamOwner);
        QVERIFY(!w->IsDirty(false));
        QVERIFY(line->Notes().contains(note));
        QVERIFY(line->isVisibleTo(w));
    } else {
        QCOMPARE(Snapshot(file), program);
        QVERIFY(w->IsDirty(false));
        QVERIFY(!line->Notes().contains(note));
    }
    QuestionAnswers discard({QMessageBox::Discard});
    delete w;
}

QTEST_MAIN(tst_SaveByAnotherUser)
#include "tst_SaveByAnotherUser.moc"
