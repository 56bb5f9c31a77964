#pragma once

// A file owned by another user than its saver, which the saver may write all
// the same: an entry of its ACL names the saver, or the saver is a member of
// its group. The saves of such a file, run by a test as the super-user.

#include "ActAs.h"
#include "FileProtection.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SharedFile {

inline constexpr uid_t kOwner = 1000;
inline constexpr gid_t kGroup = 1000;

// Gives `file` to kOwner, with another user its ACL names and a user
// attribute, and lets the saver write it: by name (`saver` "acl", mode 0640)
// or through the group (`saver` "group", mode 0664). "" when done, else why
// not (the file system keeps no ACLs or user attributes).
inline QString Share(const QString &file, const QString &saver)
{
    const QByteArray native = QFile::encodeName(file);
    if (chown(native.constData(), kOwner, kGroup) != 0
        || chmod(native.constData(), saver == "acl" ? 0640 : 0664) != 0)
        return QStringLiteral("the file could not be given to its owner");
    const FileProtection::Run set = FileProtection::SetAcl(
        file, saver == "acl" ? QStringLiteral("u:4321:r--,u:65534:rw-") : "u:4321:r--");
    if (!set.problem.isEmpty())
        return set.problem;
    return FileProtection::SetAttribute(file, "user.note", "keep me");
}

// The groups the saver belongs to besides its own.
inline QList<gid_t> SaverGroups(const QString &saver)
{
    return saver == "group" ? QList<gid_t> {kGroup} : QList<gid_t> {};
}

// What `user`, a member of `groups` (the first of them their own), may open
// `path` for, as the kernel answers them: "rw", "r-", "-w" or "--".
inline QString MayOpen(const QString &path, uid_t user, const QList<gid_t> &groups)
{
    const ActAs as(user, groups.value(0, gid_t(user)), groups.mid(1));
    if (!as.holds())
        return QStringLiteral("<could not act as %1>").arg(user);
    const QByteArray native = QFile::encodeName(path);
    const auto opens = [&native](int flags) {
        const int fd = ::open(native.constData(), flags | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        return fd >= 0;
    };
    return QString(QLatin1Char(opens(O_RDONLY) ? 'r' : '-'))
        + QLatin1Char(opens(O_WRONLY) ? 'w' : '-');
}

inline struct stat Status(const QString &path)
{
    struct stat status = {};
    if (stat(QFile::encodeName(path).constData(), &status) != 0)
        status.st_ino = 0;
    return status;
}

// What a save changed of the file `before` described, beyond its bytes:
// which file the name leads to, its owner, group, mode, ACL (`acl` as read
// before) or user attribute; "" when nothing.
inline QString ProtectionChanges(const QString &file, const struct stat &before, const QString &acl)
{
    const struct stat after = Status(file);
    QStringList changed;
    if (after.st_ino != before.st_ino)
        changed.append(QStringLiteral("it is another file"));
    if (after.st_uid != kOwner || after.st_gid != kGroup)
        changed.append(
            QStringLiteral("its owner is now %1:%2").arg(after.st_uid).arg(after.st_gid));
    if ((after.st_mode & 07777) != (before.st_mode & 07777))
        changed.append(QStringLiteral("its mode is now %1").arg(after.st_mode & 07777, 0, 8));
    if (FileProtection::Acl(file) != acl)
        changed.append("its ACL is now " + FileProtection::Acl(file));
    if (FileProtection::Attribute(file, "user.note") != "keep me")
        changed.append(QStringLiteral("its user attribute is gone"));
    return changed.join(QStringLiteral("; "));
}

} // namespace SharedFile
