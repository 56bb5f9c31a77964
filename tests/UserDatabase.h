#pragma once

// The users and groups of a shared machine, made for a test without touching
// the machine. Private copies of /etc/passwd and /etc/group, with the test's
// users and groups added, are bound over the real ones in the suite's own
// mount namespace, so that every lookup (getpwuid, getgrouplist), the code
// under test's included, finds them; glibc reads the files again at each
// lookup. A file system that keeps no ACLs (ramfs) can be mounted there too.
// The suite runs in a namespace of its own, whose mounts reach no other
// process: CTest starts it under `unshare -m --propagation private`. The real
// files are only read, and everything mounted goes when the guard does (and
// with the namespace, when the suite ends).

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <tuple>

#include <grp.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

class UserDatabase
{
public:
    struct Group
    {
        QByteArray name;
        gid_t id;
    };
    // A user with their own (primary) group and the groups they belong to
    // besides it, as ActAs takes them.
    struct User
    {
        QByteArray name;
        uid_t id;
        gid_t group;
        QList<gid_t> groups;
    };

    // Why this process may not make one ("" when it may): only the super-user
    // may mount, and only where the mounts reach no other process.
    static QString Unavailable()
    {
        if (geteuid() != 0)
            return QStringLiteral("only the super-user may make users here");
        const QByteArray own = NamespaceOf("self");
        if (own.isEmpty())
            return QStringLiteral("the mount namespace cannot be read in /proc");
        const QString run = QStringLiteral(
            "; run the suite as CTest does, under unshare -m --propagation private");
        for (const QByteArray &process : {QByteArray::number(getppid()), QByteArray("1")}) {
            if (NamespaceOf(process) == own)
                return "the suite shares its mount namespace with process " + process + run;
        }
        QFile mounts(QStringLiteral("/proc/self/mountinfo"));
        if (!mounts.open(QIODevice::ReadOnly))
            return QStringLiteral("/proc/self/mountinfo cannot be read");
        for (const QByteArray &line : mounts.readAll().split('\n')) {
            // The optional fields, between the sixth and " - ", tell a mount
            // whose mounts below reach other namespaces.
            const QList<QByteArray> fields = line.left(line.indexOf(" - ")).split(' ');
            for (qsizetype i = 6; i < fields.size(); ++i) {
                if (fields[i].startsWith("shared:"))
                    return "the mount " + QString::fromLocal8Bit(fields.value(4))
                        + " is shared with other namespaces" + run;
            }
        }
        return QString();
    }

    // The first of `count` IDs, from 5000 on, that no user and no group of the
    // machine has, so a suite's users and groups are free wherever it runs
    // (a block taken on one machine is skipped, not refused). 0 where none is
    // found below the IDs the system keeps for itself.
    static uid_t FreeIds(uid_t count)
    {
        constexpr uid_t kFirst = 5000;
        constexpr uid_t kLast = 60000; // below nobody and the system's own
        for (uid_t base = kFirst; base + count <= kLast; base += count) {
            bool free = true;
            for (uid_t id = base; free && id < base + count; ++id)
                free = !getpwuid(id) && !getgrgid(gid_t(id));
            if (free)
                return base;
        }
        return 0;
    }

    // Adds `groups` and `users` (each user's groups among those given) to the
    // system's user database; problem() says why not, when it could not. A
    // user or group of the machine that has a name the test gives is left
    // out of the private copies, so the names the test's ACLs use are its own;
    // its IDs must be free (FreeIds).
    UserDatabase(const QList<Group> &groups, const QList<User> &users)
    {
        mProblem = Unavailable();
        if (mProblem.isEmpty())
            mProblem = Add(groups, users);
    }
    // Makes the system's user database `passwd` and `group` alone (lines as
    // those files hold them), for a suite whose users stand in for IDs the
    // machine may use already.
    UserDatabase(const QByteArray &passwd, const QByteArray &group)
    {
        mProblem = Unavailable();
        if (mProblem.isEmpty() && !Private())
            mProblem = QStringLiteral("no folder for the user database");
        for (const auto &[real, lines] : {std::pair {QStringLiteral("/etc/group"), group},
                 std::pair {QStringLiteral("/etc/passwd"), passwd}}) {
            if (mProblem.isEmpty())
                mProblem = Bind(real, lines);
        }
    }
    ~UserDatabase()
    {
        for (qsizetype i = mMounted.size() - 1; i >= 0; --i)
            umount2(QFile::encodeName(mMounted[i]).constData(), MNT_DETACH);
    }
    UserDatabase(const UserDatabase &) = delete;
    UserDatabase &operator=(const UserDatabase &) = delete;

    bool holds() const { return mProblem.isEmpty(); }
    const QString &problem() const { return mProblem; }

    // Mounts a ramfs, a file system that keeps no ACLs, on a folder of its
    // own (0755, its folders' modes the test's to give), put in `folder`;
    // "" when done, else why not.
    QString MountRamfs(QString &folder)
    {
        if (!holds())
            return mProblem;
        folder = mCopies.filePath(QStringLiteral("ramfs%1").arg(mMounted.size()));
        const QByteArray native = QFile::encodeName(folder);
        if (mkdir(native.constData(), 0755) != 0)
            return folder + QStringLiteral(" cannot be made: ") + Reason();
        if (mount("none", native.constData(), "ramfs", MS_NOSUID | MS_NODEV, "mode=0755") != 0)
            return "ramfs cannot be mounted on " + folder + ": " + Reason();
        mMounted.append(folder);
        return QString();
    }

private:
    static QByteArray NamespaceOf(const QByteArray &process)
    {
        char link[64] = {};
        const ssize_t size
            = readlink(("/proc/" + process + "/ns/mnt").constData(), link, sizeof(link) - 1);
        return size > 0 ? QByteArray(link, size) : QByteArray();
    }

    static QString Reason() { return QString::fromLocal8Bit(strerror(errno)); }

    QString Add(const QList<Group> &groups, const QList<User> &users)
    {
        if (!Private())
            return QStringLiteral("no folder for the copies of the user database");
        QByteArray groupLines;
        for (const Group &group : groups) {
            QByteArrayList members;
            for (const User &user : users) {
                if (user.groups.contains(group.id))
                    members.append(user.name);
            }
            if (getgrgid(group.id))
                return QStringLiteral("the group ID %1 (%2) is taken on this machine")
                    .arg(group.id)
                    .arg(QString::fromLocal8Bit(group.name));
            groupLines += group.name + ":x:" + QByteArray::number(group.id) + ':'
                + members.join(',') + '\n';
        }
        QByteArray userLines;
        for (const User &user : users) {
            if (getpwuid(user.id))
                return QStringLiteral("the user ID %1 (%2) is taken on this machine")
                    .arg(user.id)
                    .arg(QString::fromLocal8Bit(user.name));
            for (const gid_t group : QList<gid_t> {user.group} + user.groups) {
                if (!std::any_of(groups.begin(), groups.end(),
                        [group](const Group &given) { return given.id == group; }))
                    return QStringLiteral("the group %1 of %2 is not among the test's")
                        .arg(group)
                        .arg(QString::fromLocal8Bit(user.name));
            }
            userLines += user.name + ":x:" + QByteArray::number(user.id) + ':'
                + QByteArray::number(user.group) + "::/nonexistent:/usr/sbin/nologin\n";
        }
        QList<QByteArray> groupNames;
        for (const Group &group : groups)
            groupNames.append(group.name);
        QList<QByteArray> userNames;
        for (const User &user : users)
            userNames.append(user.name);
        for (const auto &[real, added, names] :
            {std::tuple {QStringLiteral("/etc/group"), groupLines, groupNames},
                std::tuple {QStringLiteral("/etc/passwd"), userLines, userNames}}) {
            const QString problem = BindCopy(real, added, names);
            if (!problem.isEmpty())
                return problem;
        }
        // What the code under test will be told.
        for (const User &user : users) {
            const struct passwd *found = getpwuid(user.id);
            int count = 64;
            QList<gid_t> listed(count);
            if (!found || found->pw_gid != user.group
                || getgrouplist(user.name.constData(), user.group, listed.data(), &count) < 0
                || count != 1 + user.groups.size())
                return QStringLiteral("the system's user database does not show the user %1 "
                                      "as it was written (is a cache in front of the files?)")
                    .arg(QString::fromLocal8Bit(user.name));
        }
        return QString();
    }

    // The folder of the copies, open to every user, who reach its ramfs folders.
    bool Private()
    {
        return mCopies.isValid() && chmod(QFile::encodeName(mCopies.path()).constData(), 0755) == 0;
    }

    // Binds a copy of `real`, less its lines of the names in `names`, with
    // `added` at its end over it.
    QString BindCopy(const QString &real, const QByteArray &added, const QList<QByteArray> &names)
    {
        QFile original(real);
        if (!original.open(QIODevice::ReadOnly))
            return real + QStringLiteral(" cannot be read");
        QByteArray lines;
        for (const QByteArray &line : original.readAll().split('\n')) {
            if (!line.isEmpty() && !names.contains(line.left(line.indexOf(':'))))
                lines += line + '\n';
        }
        return Bind(real, lines + added);
    }

    // Binds a file of `lines` over `real`.
    QString Bind(const QString &real, const QByteArray &lines)
    {
        const QString copy = mCopies.filePath(QFileInfo(real).fileName());
        QFile made(copy);
        if (!made.open(QIODevice::WriteOnly) || made.write(lines) != lines.size() || !made.flush()
            || chmod(QFile::encodeName(copy).constData(), 0644) != 0)
            return copy + QStringLiteral(" cannot be written");
        made.close();
        if (mount(QFile::encodeName(copy).constData(), QFile::encodeName(real).constData(), nullptr,
                MS_BIND, nullptr)
            != 0)
            return "a copy cannot be bound over " + real + ": " + Reason();
        mMounted.append(real);
        return QString();
    }

    QTemporaryDir mCopies;
    QStringList mMounted; // in the order mounted
    QString mProblem;
};
