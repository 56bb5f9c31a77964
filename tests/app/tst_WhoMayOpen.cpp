#include "common/FileStamp.h"
#include "do4/model/Do4Document.h"

#include "FullCard.h"
#include "SharedFile.h"
#include "UserDatabase.h"
#include "app/TestFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <memory>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

// Who may open what the DO4 editor's save makes, as the kernel answers each
// user of a shared machine: the backup, and the file made anew for a program
// moved away, let no one do more than the program did; the program's owner
// may read the backup; and in a folder with the sticky bit each user who may
// write the program may save it after every other, asked first where the
// backup is another user's, which the save then leaves as it was. The users and groups are real
// ones, of the suite's own user database, so the save may look them up as it would any user's.
class tst_WhoMayOpen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void backupLetsNoOneFurther_data();
    void backupLetsNoOneFurther();
    void fileMadeAnewLetsNoOneFurther_data();
    void fileMadeAnewLetsNoOneFurther();
    void eachSavesAfterAnother_data();
    void eachSavesAfterAnother();

private:
    std::unique_ptr<UserDatabase> mDatabase;
    QString mRamfs;
};

namespace {

using User = UserDatabase::User;

// The suite's users and groups take IDs that no user or group of the machine
// has: a block of them found when the suite starts, before its own are added.
const uid_t kBase = UserDatabase::FreeIds(16);

const gid_t kTeam = kBase + 10; // the program's group
const gid_t kNarrow = kBase + 11; // named by ACLs with less than "others" get
const gid_t kWriters = kBase + 12; // named by ACLs with more than the team gets

// Each with a group of their own, as a user is given on most systems.
const QList<User> &Users()
{
    static const QList<User> users {
        {"owner", kBase + 0, kBase + 0, {kTeam}}, // owns the program
        {"member", kBase + 1, kBase + 1, {kTeam}}, // of the program's group
        {"named", kBase + 2, kBase + 2, {}}, // named by an ACL entry of their own
        {"denied", kBase + 3, kBase + 3, {kTeam}}, // of the group, named by an entry with less
        {"outsider", kBase + 4, kBase + 4, {}}, // in no group an ACL names: one of "others"
        {"writer", kBase + 5, kBase + 5, {kWriters}}, // through a named group of writers
        {"narrowed", kBase + 6, kBase + 6, {kNarrow}}, // in a named group with less than "others"
    };
    return users;
}

// One the test does not make, whom no name leads to; weighed as a member of
// every combination of the groups a row's files may name.
const uid_t kStranger = kBase + 15;
const gid_t kStrangersGroup = kBase + 14;

const QList<UserDatabase::Group> &Groups()
{
    static const QList<UserDatabase::Group> groups = [] {
        QList<UserDatabase::Group> made {
            {"team", kTeam}, {"narrow", kNarrow}, {"writers", kWriters}};
        for (const User &user : Users())
            made.append({user.name, user.group});
        return made;
    }();
    return groups;
}

const User &UserNamed(const QByteArray &name)
{
    for (const User &user : Users()) {
        if (user.name == name)
            return user;
    }
    qFatal("no user %s", name.constData());
}

// A group as a person's label names it: a user's own group by its user.
QString GroupLabel(gid_t id)
{
    for (const User &user : Users()) {
        if (user.group == id)
            return QString::fromLatin1(user.name) + QStringLiteral("'s group");
    }
    for (const UserDatabase::Group &group : Groups()) {
        if (group.id == id)
            return QString::fromLatin1(group.name);
    }
    return QString::number(id);
}

// The program's access: a mode alone, or an ACL (for `setfacl --set`), and
// the users who may write it, so save it.
struct Access
{
    const char *name;
    mode_t mode;
    const char *acl;
    QList<QByteArray> writers;
};

const QList<Access> &Accesses()
{
    static const QList<Access> accesses {
        {"mode 0664", 0664, nullptr, {"owner", "member"}},
        {"mode 0666", 0666, nullptr, {"owner", "member", "outsider"}},
        {"mode 0606, the group kept out", 0606, nullptr, {"owner", "outsider"}},
        {"a user and a group named with nothing", 0,
            "u::rw-,u:denied:---,g::rw-,g:narrow:---,m::rw-,o::r--", {"owner", "member"}},
        {"a user named with more than the group", 0, "u::rw-,u:named:rw-,g::r--,m::rw-,o::---",
            {"owner", "named"}},
        {"a group named with less than others", 0, "u::rw-,g::rw-,g:narrow:---,m::rw-,o::rw-",
            {"owner", "member", "outsider"}},
        {"a group named with more than the group", 0, "u::rw-,g::r--,g:writers:rw-,m::rw-,o::---",
            {"owner", "writer"}},
        {"a group of writers named", 0, "u::rw-,g::rw-,g:writers:rw-,g:narrow:---,m::rw-,o::---",
            {"owner", "member", "writer"}},
        {"a mask narrower than the named entries", 0,
            "u::rw-,u:named:rw-,g::r--,g:writers:rw-,m::r--,o::rw-", {"owner", "outsider"}},
    };
    return accesses;
}

// Where the program is shared; a setgid one hands its group and a default
// ACL down to new files, one that would let in users the program keeps out.
struct Folder
{
    const char *name;
    mode_t mode;
    bool ramfs; // a file system that keeps no ACLs
};

constexpr Folder kFolders[] = {
    {"a plain folder", 0777, false},
    {"a setgid folder with a default ACL", 02777, false},
    {"a sticky folder", 01777, false},
    {"a plain folder on ramfs", 0777, true},
    {"a sticky folder on ramfs", 01777, true},
};

// Only a mode can be kept where the file system keeps no ACLs.
bool Fits(const Access &access, const Folder &folder)
{
    return !folder.ramfs || !access.acl;
}

using TestFiles::Contents;
using TestFiles::Fixture;

// The owner's program with the row's access, in the row's folder ("shared"),
// beside a folder it can be moved away to ("away").
struct Shared
{
    QTemporaryDir row;
    QString folder;
    QString program;
    QString backup;
    QString problem; // why the row cannot run; "" when it can

    Shared(const QString &under, const Access &access, const Folder &kind)
        : row(under + QStringLiteral("/XXXXXX"))
        , folder(row.filePath(QStringLiteral("shared")))
        , program(folder + QStringLiteral("/prog.DO4"))
        , backup(Do4Document::BackupPath(program))
    {
        problem = Make(access, kind);
    }

    QString Make(const Access &access, const Folder &kind)
    {
        const QByteArray native = QFile::encodeName(folder);
        if (!row.isValid() || chmod(QFile::encodeName(row.path()).constData(), 0755) != 0
            || !QDir(row.path()).mkdir(QStringLiteral("away")) || mkdir(native.constData(), 0) != 0)
            return QStringLiteral("the folders could not be made");
        const bool handsDown = kind.mode & S_ISGID;
        if (chown(native.constData(), 0, handsDown ? kTeam : 0) != 0
            || chmod(native.constData(), kind.mode) != 0)
            return QStringLiteral("the folder could not be given its mode");
        if (handsDown) {
            const FileProtection::Run set = FileProtection::Tool(QStringLiteral("setfacl"),
                {QStringLiteral("-d"), QStringLiteral("--set"),
                    QStringLiteral("u::rwx,u:denied:rwx,g::rwx,g:narrow:rwx,m::rwx,o::rwx"),
                    folder});
            if (!set.problem.isEmpty())
                return "the folder's default ACL could not be set: " + set.problem;
        }
        QFile made(program);
        const QByteArray file = QFile::encodeName(program);
        if (!made.open(QIODevice::WriteOnly) || made.write(Fixture("base.DO4")) <= 0
            || !made.flush() || chown(file.constData(), kBase, kTeam) != 0)
            return QStringLiteral("the program could not be made");
        if (access.acl) {
            const FileProtection::Run set = FileProtection::Tool(QStringLiteral("setfacl"),
                {QStringLiteral("--set"), QString::fromLatin1(access.acl), program});
            return set.problem.isEmpty() ? QString()
                                         : "the program's ACL could not be set: " + set.problem;
        }
        // What the folder's default ACL gave it goes, as it would for a
        // program copied in with its mode.
        if ((removexattr(file.constData(), "system.posix_acl_access") != 0 && errno != ENODATA
                && errno != ENOTSUP)
            || chmod(file.constData(), access.mode) != 0)
            return QStringLiteral("the program could not be given its mode");
        return QString();
    }
};

// Someone the kernel is asked about: a user, with their own group first.
struct Person
{
    QString label;
    uid_t id;
    QList<gid_t> groups;
};

// Every user the test makes, and the stranger as a member of every
// combination of `groups`.
QList<Person> People(const QList<gid_t> &groups)
{
    QList<Person> people;
    for (const User &user : Users())
        people.append(
            {QString::fromLatin1(user.name), user.id, QList<gid_t> {user.group} + user.groups});
    for (quint32 chosen = 0; chosen < (1U << groups.size()); ++chosen) {
        QList<gid_t> member;
        QStringList names;
        for (qsizetype i = 0; i < groups.size(); ++i) {
            if (chosen & (1U << i)) {
                member.append(groups[i]);
                names.append(GroupLabel(groups[i]));
            }
        }
        people.append({names.isEmpty() ? QStringLiteral("a stranger in no group named")
                                       : "a stranger in " + names.join(QLatin1Char('+')),
            kStranger, member.isEmpty() ? QList<gid_t> {kStrangersGroup} : member});
    }
    return people;
}

// The groups whose members a row's files may treat apart: those the ACLs
// name, and the own group of the saver whose file (a backup, a file made
// anew) may get it.
QList<gid_t> GroupsWeighed(const User &saver)
{
    QList<gid_t> groups {kTeam, kNarrow, kWriters};
    if (!groups.contains(saver.group))
        groups.append(saver.group);
    return groups;
}

// What each person may open `path` for, as the kernel answers them: "rw",
// "r-", "-w" or "--".
QMap<QString, QString> Openings(const QString &path, const QList<Person> &people)
{
    QMap<QString, QString> openings;
    for (const Person &person : people)
        openings.insert(person.label, SharedFile::MayOpen(path, person.id, person.groups));
    return openings;
}

// Who may open `what` for more than they could open the program for.
QStringList Beyond(const QString &what, const QMap<QString, QString> &now,
    const QMap<QString, QString> &program, const QString &spared = QString())
{
    QStringList beyond;
    // The users the test makes first, then the stranger.
    QStringList labels = now.keys();
    std::stable_partition(labels.begin(), labels.end(),
        [](const QString &label) { return !label.startsWith(QLatin1String("a stranger")); });
    for (const QString &label : std::as_const(labels)) {
        const QString may = now.value(label);
        const QString had = program.value(label);
        if (label == spared)
            continue;
        if (may.size() != 2 || had.size() != 2)
            beyond.append(
                QStringLiteral("the kernel could not be asked for %1: %2 %3").arg(label, may, had));
        else if ((may[0] == 'r' && had[0] != 'r') || (may[1] == 'w' && had[1] != 'w'))
            beyond.append(QStringLiteral("%1 may open %2 %3, the program only %4")
                              .arg(label, what, may, had));
    }
    return beyond;
}

// Where the file system keeps no ACLs, the program's owner is one of the
// "others" of a backup by a saver outside the program's group, with every
// member of that group: where the program kept its group from reading, no
// mode lets the owner in alone, and the backup is its saver's.
bool OwnerMayBeKeptOut(const Access &access, const Folder &folder, const User &saver)
{
    return folder.ramfs && saver.name != "owner" && !saver.groups.contains(kTeam)
        && !(access.mode & 040);
}

QStringList OwnerMayNotRead(const QString &backup, bool mayBeKeptOut)
{
    const User &owner = UserNamed("owner");
    const QString may
        = SharedFile::MayOpen(backup, owner.id, QList<gid_t> {owner.group} + owner.groups);
    return may[0] == 'r' || mayBeKeptOut
        ? QStringList()
        : QStringList {"the program's owner may not read the backup (" + may + ")"};
}

// The program as a DO4 editor's window opened it, as `user`, and the stamp
// the window keeps of the file it read.
struct Editor
{
    Do4Document doc;
    FileStamp stamp;
    QString problem;

    Editor(const User &user, const QString &path)
    {
        const ActAs as(user.id, user.group, user.groups);
        if (!as.holds()) {
            problem = QStringLiteral("could not act as %1").arg(QString::fromLatin1(user.name));
            return;
        }
        const Do4ReadResult read = Do4Document::ReadFile(path);
        problem = read.error;
        doc.ShowData(path, read.bytes);
        stamp = FileStamp::Take(path, read.bytes);
    }

    // Saves the program, now holding the blocks of the fixture `blocks`, as
    // the window does; "" when saved, else the message.
    QString Save(const User &user, const QString &path, const char *blocks)
    {
        const Do4SaveResult saved = Result(user, path, blocks, false);
        return saved.ok() ? QString() : saved.message;
    }

    // As Save, the result itself; `leaveHeld` as the window's Save Anyway,
    // after the question about a backup name another user holds, gives it.
    Do4SaveResult Result(const User &user, const QString &path, const char *blocks, bool leaveHeld)
    {
        if (!problem.isEmpty())
            return {Do4SaveResult::Failed, problem};
        const ActAs as(user.id, user.group, user.groups);
        if (!as.holds())
            return {Do4SaveResult::Failed,
                QStringLiteral("could not act as %1").arg(QString::fromLatin1(user.name))};
        doc.ExtractDO4Data(Fixture(blocks));
        return doc.SaveData(path, stamp.NewFileLimit(path), leaveHeld);
    }
};

QString SaveAs(const User &user, const QString &path, const char *blocks)
{
    Editor editor(user, path);
    return editor.Save(user, path, blocks);
}

// Everything a save must leave as it was where it leaves a file alone.
QString Snapshot(const QString &path)
{
    const struct stat status = SharedFile::Status(path);
    return QStringLiteral("inode %1, %2:%3, mode %4, modified %5.%6, ACL %7, content %8")
        .arg(status.st_ino)
        .arg(status.st_uid)
        .arg(status.st_gid)
        .arg(status.st_mode & 07777, 0, 8)
        .arg(status.st_mtim.tv_sec)
        .arg(status.st_mtim.tv_nsec)
        .arg(
            QString::fromLatin1(FileProtection::Attribute(path, "system.posix_acl_access").toHex()),
            QString::fromLatin1(
                QCryptographicHash::hash(Contents(path), QCryptographicHash::Sha256).toHex()));
}

} // namespace

void tst_WhoMayOpen::initTestCase()
{
    const QString unavailable = UserDatabase::Unavailable();
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    QVERIFY2(kBase != 0, "no block of user and group IDs is free on this machine");
    mDatabase = std::make_unique<UserDatabase>(Groups(), Users());
    QVERIFY2(mDatabase->holds(), qPrintable(mDatabase->problem()));
    const QString ramfs = mDatabase->MountRamfs(mRamfs);
    QVERIFY2(ramfs.isEmpty(), qPrintable(ramfs));
}

// The folder a row's files are made under: one on ramfs, else one whose
// file system keeps ACLs.
static QString Under(const Folder &folder, const QString &ramfs)
{
    return folder.ramfs ? ramfs : QDir::tempPath();
}

static void AddSaverRows()
{
    QTest::addColumn<int>("access");
    QTest::addColumn<QByteArray>("saver");
    QTest::addColumn<int>("folder");
    for (int folder = 0; folder < int(std::size(kFolders)); ++folder) {
        for (int access = 0; access < Accesses().size(); ++access) {
            if (!Fits(Accesses()[access], kFolders[folder]))
                continue;
            for (const QByteArray &saver : Accesses()[access].writers)
                QTest::addRow("%s, saved by %s, in %s", Accesses()[access].name, saver.constData(),
                    kFolders[folder].name)
                    << access << saver << folder;
        }
    }
}

void tst_WhoMayOpen::backupLetsNoOneFurther_data()
{
    AddSaverRows();
}

void tst_WhoMayOpen::backupLetsNoOneFurther()
{
    QFETCH(int, access);
    QFETCH(QByteArray, saver);
    QFETCH(int, folder);
    const Shared shared(Under(kFolders[folder], mRamfs), Accesses()[access], kFolders[folder]);
    QVERIFY2(shared.problem.isEmpty(), qPrintable(shared.problem));
    const User &by = UserNamed(saver);
    const QList<Person> people = People(GroupsWeighed(by));
    const QMap<QString, QString> program = Openings(shared.program, people);
    QCOMPARE(program.value(QString::fromLatin1(saver)), QStringLiteral("rw"));
    QCOMPARE(SaveAs(by, shared.program, "every_type.DO4"), QString());
    QCOMPARE(Contents(shared.backup), Fixture("base.DO4"));
    QStringList wrong = OwnerMayNotRead(
        shared.backup, OwnerMayBeKeptOut(Accesses()[access], kFolders[folder], by));
    wrong += Beyond("the backup", Openings(shared.backup, people), program);
    wrong += Beyond("the program", Openings(shared.program, people), program);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    QCOMPARE(FullCard::Entries(shared.folder), (QStringList {"prog.DO4", "progx.DO4"}));
}

void tst_WhoMayOpen::fileMadeAnewLetsNoOneFurther_data()
{
    AddSaverRows();
}

void tst_WhoMayOpen::fileMadeAnewLetsNoOneFurther()
{
    QFETCH(int, access);
    QFETCH(QByteArray, saver);
    QFETCH(int, folder);
    const Shared shared(Under(kFolders[folder], mRamfs), Accesses()[access], kFolders[folder]);
    QVERIFY2(shared.problem.isEmpty(), qPrintable(shared.problem));
    const User &by = UserNamed(saver);
    const QList<Person> people = People(GroupsWeighed(by));
    const QMap<QString, QString> program = Openings(shared.program, people);
    QCOMPARE(program.value(QString::fromLatin1(saver)), QStringLiteral("rw"));
    Editor editor(by, shared.program);
    QCOMPARE(editor.problem, QString());
    // Moved away after the window read it; its save is told so, and answered Save.
    QVERIFY(QFile::rename(shared.program, shared.row.filePath(QStringLiteral("away/prog.DO4"))));
    QVERIFY(editor.stamp.ChangedOnDisk(shared.program));
    QCOMPARE(editor.Save(by, shared.program, "every_type.DO4"), QString());
    QVERIFY(Contents(shared.program) != Fixture("base.DO4"));
    QCOMPARE(SharedFile::Status(shared.program).st_uid, by.id);
    const QStringList wrong
        = Beyond("the file made anew", Openings(shared.program, people), program);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    QCOMPARE(FullCard::Entries(shared.folder), QStringList {"prog.DO4"});
}

// What changes between the two saves, after which the owner's save, coming
// second, still goes on. "" for nothing.
static const char *const kChanges[] = {
    "",
    "the program narrowed to its owner",
    "the first saver denied the program",
    "the backup narrowed to its owner",
};

void tst_WhoMayOpen::eachSavesAfterAnother_data()
{
    QTest::addColumn<int>("access");
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("folder");
    for (int folder = 0; folder < int(std::size(kFolders)); ++folder) {
        for (int access = 0; access < Accesses().size(); ++access) {
            if (!(kFolders[folder].mode & S_ISVTX) || !Fits(Accesses()[access], kFolders[folder]))
                continue;
            for (const QByteArray &first : Accesses()[access].writers) {
                for (const QByteArray &second : Accesses()[access].writers) {
                    for (const char *change : kChanges) {
                        // A change is tried before the owner's save only, and
                        // an entry for a user only where ACLs are kept.
                        if (second == first || (*change && (second != "owner" || first == "owner"))
                            || (kFolders[folder].ramfs && QByteArray(change).contains("denied")))
                            continue;
                        QTest::addRow("%s, %s after %s%s%s, in %s", Accesses()[access].name,
                            second.constData(), first.constData(), *change ? ", " : "", change,
                            kFolders[folder].name)
                            << access << first << second << QString::fromLatin1(change) << folder;
                    }
                }
            }
        }
    }
}

// Makes `change` to the files the first save left; "" when made, else why not.
static QString Change(const QString &change, const Shared &shared, const User &first)
{
    if (change.isEmpty())
        return QString();
    if (change.contains(QLatin1String("denied")))
        return FileProtection::SetAcl(
            shared.program, "u:" + QString::fromLatin1(first.name) + ":---")
            .problem;
    const QString &narrowed
        = change.contains(QLatin1String("backup")) ? shared.backup : shared.program;
    return chmod(QFile::encodeName(narrowed).constData(), 0600) == 0
        ? QString()
        : QStringLiteral("%1 could not be narrowed").arg(narrowed);
}

void tst_WhoMayOpen::eachSavesAfterAnother()
{
    QFETCH(int, access);
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QString, change);
    QFETCH(int, folder);
    const Shared shared(Under(kFolders[folder], mRamfs), Accesses()[access], kFolders[folder]);
    QVERIFY2(shared.problem.isEmpty(), qPrintable(shared.problem));
    const User &before = UserNamed(first);
    const User &after = UserNamed(second);
    const QList<Person> people = People(GroupsWeighed(before));
    const QMap<QString, QString> program = Openings(shared.program, people);
    QCOMPARE(SaveAs(before, shared.program, "every_type.DO4"), QString());
    QCOMPARE(SharedFile::Status(shared.backup).st_uid, before.id);
    // What is wrong with the first backup, and then with the second save.
    const bool mayBeKeptOut = OwnerMayBeKeptOut(Accesses()[access], kFolders[folder], before);
    QStringList wrong = OwnerMayNotRead(shared.backup, mayBeKeptOut);
    wrong += Beyond("the first backup", Openings(shared.backup, people), program);
    const QString changed = Change(change, shared, before);
    QVERIFY2(changed.isEmpty(), qPrintable(changed));
    const QMap<QString, QString> programNow = Openings(shared.program, people);
    const QMap<QString, QString> backupNow = Openings(shared.backup, people);
    const QString programBefore = Snapshot(shared.program);
    const QString backupBefore = Snapshot(shared.backup);
    // The first's backup, which the second may not replace: the save asks
    // and changes nothing, then saves the program and leaves the backup.
    Editor editor(after, shared.program);
    QCOMPARE(editor.problem, QString());
    const Do4SaveResult asked = editor.Result(after, shared.program, "signed_values.DO4", false);
    if (asked.status != Do4SaveResult::BackupHeld)
        wrong.append("the save did not ask about the first's backup: " + asked.message);
    if (Snapshot(shared.program) != programBefore)
        wrong.append("the question changed the program: " + Snapshot(shared.program));
    const Do4SaveResult saved = editor.Result(after, shared.program, "signed_values.DO4", true);
    if (!saved.ok())
        wrong.append("refused: " + saved.message);
    if (Contents(shared.program) != editor.doc.mDataNowSJIS)
        wrong.append(QStringLiteral("the program does not hold what was saved"));
    if (Snapshot(shared.backup) != backupBefore)
        wrong.append("the save changed the first's backup: " + Snapshot(shared.backup));
    wrong += Beyond("the program", Openings(shared.program, people), programNow);
    wrong += Beyond("the backup", Openings(shared.backup, people), backupNow);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    QCOMPARE(FullCard::Entries(shared.folder), (QStringList {"prog.DO4", "progx.DO4"}));
}

QTEST_GUILESS_MAIN(tst_WhoMayOpen)
#include "tst_WhoMayOpen.moc"
