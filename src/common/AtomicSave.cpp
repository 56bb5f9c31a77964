#include "common/AtomicSave.h"

#include "common/FileAccess.h"
#include "common/FileAcl.h"
#include "common/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using namespace FileAcl;

constexpr int kNameTries = 64;
// A short temporary name leaves room for every name the folder allows (255
// bytes): the target's own name is not part of it.
constexpr QLatin1StringView kTemporaryPrefix(".rs");
constexpr int kTemporaryLetters = 6;

QString TemporaryName()
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    constexpr int kLetterCount = int(sizeof kLetters) - 1;
    QString name = kTemporaryPrefix;
    for (int i = 0; i < kTemporaryLetters; ++i)
        name += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(kLetterCount)]);
    return name;
}

AtomicSave::StepSeam &Seam()
{
    static AtomicSave::StepSeam seam;
    return seam;
}

// The test's answer before a step: 0 to take it, else the error it fails with.
int Step(const QString &file, const char *step)
{
    return Seam() ? Seam()(file, step) : 0;
}

// Takes a step of the save on `file` by `call` (a system call): 0 when taken,
// else the error it failed with (or the one the test made it fail with).
template <typename Call>
int Attempt(const QString &file, const char *step, Call call)
{
    const int error = Step(file, step);
    if (error != 0)
        return error;
    return call() == 0 ? 0 : errno;
}

// Gives the replacement the owner and group of `existing` as far as the
// system permits, and says in `made` which it has. Only the super-user may
// give a file away; anyone else may still keep a group they belong to. Where
// both are refused, the saver's own stay, as on a new file. True when both
// are kept.
bool KeepOwner(int fd, const struct stat &existing, struct stat &made)
{
    if (::fchown(fd, existing.st_uid, existing.st_gid) != 0)
        ::fchown(fd, uid_t(-1), existing.st_gid);
    if (::fstat(fd, &made) != 0) {
        made.st_uid = ::geteuid();
        made.st_gid = ::getegid();
    }
    return made.st_uid == existing.st_uid && made.st_gid == existing.st_gid;
}

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray Native(const QString &path)
{
    return QFile::encodeName(path);
}

// The names of the file's extended attributes; none where the file system keeps none.
QList<QByteArray> AttributeNames(const QByteArray &file)
{
    for (int tries = 0; tries < kAttributeTries; ++tries) {
        const ssize_t size = ::listxattr(file.constData(), nullptr, 0);
        if (size <= 0)
            return {};
        QByteArray list(size, '\0');
        const ssize_t listed = ::listxattr(file.constData(), list.data(), size_t(list.size()));
        if (listed < 0 && errno == ERANGE)
            continue;
        if (listed < 0)
            return {};
        list.truncate(listed);
        QList<QByteArray> names = list.split('\0');
        names.removeAll(QByteArray());
        return names;
    }
    return {};
}

// The folder's ACL that new files made in it inherit, in the stored form.
constexpr char kDefaultAcl[] = "system.posix_acl_default";

QString UserName(uid_t user)
{
    struct passwd entry = {};
    struct passwd *found = nullptr;
    QByteArray buffer(1 << 14, '\0');
    if (::getpwuid_r(user, &entry, buffer.data(), size_t(buffer.size()), &found) == 0 && found)
        return QStringLiteral("the user ") + QString::fromLocal8Bit(found->pw_name);
    return QStringLiteral("the user %1").arg(user);
}

bool Unsupported(int error)
{
    return error == ENOTSUP || error == EOPNOTSUPP;
}

// Takes off the access ACL a new file was given by its folder's default ACL.
// "" when it has none now, else the reason.
QString TakeInheritedAcl(int fd, const QString &temporary)
{
    const int error = Attempt(temporary, "acl", [fd] { return ::fremovexattr(fd, kAccessAcl); });
    if (error == 0 || error == ENODATA || Unsupported(error))
        return QString();
    return QStringLiteral("the access ACL the folder gives new files could not be taken off "
                          "the new file (%1)")
        .arg(SystemReason(error));
}

// Gives the replacement its permissions; "" or the reason.
QString GiveMode(int fd, const QString &temporary, mode_t mode)
{
    const int error = Attempt(temporary, "mode", [fd, mode] { return ::fchmod(fd, mode); });
    if (error == 0)
        return QString();
    return QStringLiteral("the new file could not be given its permissions (%1)")
        .arg(SystemReason(error));
}

QString AclRefused(int error)
{
    return QStringLiteral("the new file could not be given its access ACL (%1)")
        .arg(SystemReason(error));
}

// A file the saver makes that stands for the file read, `read` (a backup of
// a program, or a file made anew for one moved away), whose owner or group
// the saver could not give it (`made` says what it has), takes the access
// FileAccess::StandIn makes: its ACL, or where the file system keeps none,
// its mode alone.
QString ProtectStandIn(
    int fd, const QString &temporary, const Access &read, const struct stat &made, mode_t &mode)
{
    const Access standIn = FileAccess::StandIn(read, made.st_uid, made.st_gid, true);
    const QByteArray stored = StoredAcl(standIn.entries);
    const int error = Attempt(temporary, "acl", [fd, &stored] {
        return ::fsetxattr(fd, kAccessAcl, stored.constData(), size_t(stored.size()), 0);
    });
    mode = FileAccess::ModeOf(standIn);
    if (error == 0)
        return QString();
    if (!Unsupported(error))
        return AclRefused(error);
    mode = FileAccess::ModeOf(FileAccess::StandIn(read, made.st_uid, made.st_gid, false));
    return TakeInheritedAcl(fd, temporary);
}

QString UnknownAcl()
{
    return QStringLiteral("its access ACL could not be read (it is of an unknown form)");
}

// Gives the new file the access of a file of status `source` and stored
// access ACL `acl` ("" for none): that ACL (or none, taking off the one the
// folder's default ACL gave it) and, in `mode`, that file's permissions; the
// access ProtectStandIn gives where its owner or group is not that file's
// (`made`). "" when all is set, else the reason; a file system that keeps
// no ACL narrows the mode instead, as ProtectStandIn does.
QString GiveAccess(int fd, const QString &temporary, const struct stat &source,
    const QByteArray &acl, const struct stat &made, mode_t &mode)
{
    Access read;
    const bool same = made.st_uid == source.st_uid && made.st_gid == source.st_gid;
    if (!same)
        return FileAccess::Of(source, acl, read) ? ProtectStandIn(fd, temporary, read, made, mode)
                                                 : UnknownAcl();
    mode = source.st_mode & 07777;
    if (acl.isEmpty())
        return TakeInheritedAcl(fd, temporary);
    const int error = Attempt(temporary, "acl",
        [fd, &acl] { return ::fsetxattr(fd, kAccessAcl, acl.constData(), size_t(acl.size()), 0); });
    if (error == 0)
        return QString();
    if (!Unsupported(error))
        return AclRefused(error);
    if (!FileAccess::Of(source, acl, read))
        return UnknownAcl();
    mode = (mode & 07000)
        | FileAccess::ModeOf(FileAccess::StandIn(read, made.st_uid, made.st_gid, false));
    return QString();
}

// Gives the replacement, still open to its owner alone, the protection of
// `file` (the file it replaces, or the program a backup copies), whose status
// is `source`: its extended attributes, and its access as GiveAccess gives
// it. So at no moment may anyone open it whom `file` keeps out. Its mode, in
// `mode`, is given once its bytes are written, as a write clears the set-ID
// bits; once the ACL is on, the mode only repeats what the ACL says. An
// attribute other than the ACL that the system refuses is left out.
QString Protect(int fd, const QString &temporary, const QByteArray &file, const struct stat &source,
    const struct stat &made, mode_t &mode)
{
    QByteArray acl;
    for (const QByteArray &name : AttributeNames(file)) {
        QByteArray value;
        const bool read = AttributeValue(file, name, value);
        if (name != kAccessAcl) {
            if (read)
                ::fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0);
            continue;
        }
        if (!read && errno == ENODATA)
            continue;
        if (!read)
            return QStringLiteral("its access ACL could not be read (%1)").arg(SystemReason(errno));
        acl = value;
    }
    return GiveAccess(fd, temporary, source, acl, made, mode);
}

// The file a save under a name the user chose replaces: a link's target, as
// a link stays a link. "" with the reason in `problem` for a link to nothing:
// writing the missing file could create it anywhere the link points, and
// replacing the link would undo what its maker meant, so neither is done.
QString ChosenTarget(const QString &path, QString &problem)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty() || !info.isSymLink())
        return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
    struct stat followed = {};
    if (::stat(Native(path).constData(), &followed) != 0 && errno != ENOENT)
        problem = SystemReason(errno); // a loop of links
    else
        problem = QStringLiteral("it is a link to %1, which does not exist")
                      .arg(QDir::toNativeSeparators(info.symLinkTarget()));
    return QString();
}

// The process's mask of creation. It is read where the system shows it, as
// setting it to learn it (even back at once) would hold for every other
// thread meanwhile.
mode_t CreationMask()
{
    const RegularFile::Result status
        = RegularFile::Read(QStringLiteral("/proc/self/status"), 1 << 16, RegularFile::Beyond::Cut);
    for (const QByteArray &line : status.bytes.split('\n')) {
        bool read = false;
        const uint mask = line.startsWith("Umask:") ? line.mid(6).trimmed().toUInt(&read, 8) : 0;
        if (read)
            return mode_t(mask);
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// What a new file in `folder` is given (FileAccess::NewFileAccess); "" in
// `reason`, else why that cannot be told.
FileAccess::NewFile FolderNewFile(const QString &folder, QString &reason)
{
    QByteArray stored;
    if (!AttributeValue(Native(folder), kDefaultAcl, stored)) {
        if (errno != ENODATA && !Unsupported(errno))
            reason = QStringLiteral("the ACL its folder gives new files could not be read (%1)")
                         .arg(SystemReason(errno));
        stored.clear();
    }
    const FileAccess::NewFile given = FileAccess::NewFileAccess(stored, CreationMask());
    if (!given.known)
        reason = QStringLiteral("the ACL its folder gives new files is of an unknown form");
    return given;
}

// Gives a new file the access ACL its folder gives new files (`acl`), or
// none where its mode says all; "" or the reason.
QString GiveNewFileAcl(int fd, const QString &temporary, const QList<AclEntry> &acl)
{
    if (acl.isEmpty())
        return TakeInheritedAcl(fd, temporary);
    const QByteArray stored = StoredAcl(acl);
    const int error = Attempt(temporary, "acl", [fd, &stored] {
        return ::fsetxattr(fd, kAccessAcl, stored.constData(), size_t(stored.size()), 0);
    });
    return error == 0 ? QString() : AclRefused(error);
}

// Writes `size` bytes at `offset`, going on after a short write until the
// system refuses; the reason of the refusal, or "".
QString WriteAllAt(int fd, const char *data, qint64 size, qint64 offset)
{
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, data, size_t(size), off_t(offset));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return SystemReason(errno);
        if (written == 0)
            return SystemReason(ENOSPC);
        data += written;
        size -= written;
        offset += written;
    }
    return QString();
}

// Makes the file at `to` hold what `from` holds, synced; "" or the reason.
QString CopyContent(int from, int to)
{
    constexpr qint64 kChunk = 1 << 20;
    QByteArray chunk(kChunk, Qt::Uninitialized);
    qint64 offset = 0;
    for (;;) {
        const ssize_t read = ::pread(from, chunk.data(), size_t(kChunk), off_t(offset));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return SystemReason(errno);
        if (read == 0)
            break;
        const QString reason = WriteAllAt(to, chunk.constData(), read, offset);
        if (!reason.isEmpty())
            return reason;
        offset += read;
    }
    if (::ftruncate(to, off_t(offset)) != 0 || ::fsync(to) != 0)
        return SystemReason(errno);
    return QString();
}

void SyncFolder(const QString &folder)
{
    // Makes the renames themselves durable; a file system that cannot sync a
    // folder has still renamed the files, so a refusal here is no failure.
    Step(folder, "sync-folder");
    const int fd = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void CloseOpen(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

void AtomicSave::SetStepSeam(StepSeam seam)
{
    Seam() = std::move(seam);
}

AtomicSave::~AtomicSave()
{
    RemoveStaged();
}

bool AtomicSave::Fail(const QString &file, const QString &reason)
{
    mFailedFile = file;
    mReason = reason;
    RemoveStaged();
    return false;
}

bool AtomicSave::FailStaging(
    int fd, const QString &temporary, const QString &path, const QString &reason)
{
    ::close(fd);
    RemoveTemporary(temporary);
    return Fail(path, reason);
}

void AtomicSave::Release(Staged &staged)
{
    CloseOpen(staged.fd);
    CloseOpen(staged.copyFd);
}

void AtomicSave::RemoveStaged()
{
    for (Staged &staged : mStaged) {
        Release(staged);
        if (!staged.temporary.isEmpty())
            RemoveTemporary(staged.temporary);
    }
    mStaged.clear();
}

void AtomicSave::RemoveTemporary(const QString &temporary)
{
    // A card turned read-only after the write keeps the temporary file; the
    // user is told its name, as nothing else would ever remove it.
    if (::unlink(Native(temporary).constData()) != 0 && errno != ENOENT) {
        const QString reason = SystemReason(errno);
        mLeftBehind.append(temporary);
        if (mLeftBehindReason.isEmpty())
            mLeftBehindReason = reason;
    }
}

bool AtomicSave::Add(const QString &path, const QByteArray &bytes, Name name)
{
    return Stage(path, bytes, name, nullptr, QString());
}

bool AtomicSave::MakeTemporary(
    const QString &path, const QString &target, int &fd, QString &temporary)
{
    const QDir folder = QFileInfo(target).dir();
    fd = -1;
    // Open to its owner alone: another user who opened it before its mode is
    // set would keep reading what it holds whatever that mode becomes. Read
    // too, as a private copy is read back from it.
    for (int tries = 0; fd < 0 && tries < kNameTries; ++tries) {
        temporary = folder.filePath(TemporaryName());
        fd = ::open(Native(temporary).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno == EEXIST)
            continue;
        // A file the saver may write is no help where its folder takes no new one.
        if (errno == EACCES || errno == EPERM)
            return Fail(path,
                QStringLiteral("the folder %1 does not let a new file be made in it, which a save "
                               "needs beside the file (%2)")
                    .arg(QDir::toNativeSeparators(folder.path()), SystemReason(errno)));
        return Fail(path, SystemReason(errno));
    }
    return fd >= 0 || Fail(path, SystemReason(EEXIST));
}

bool AtomicSave::FindTarget(const QString &path, Name name, bool backup, QString &target,
    struct stat &existing, bool &exists)
{
    exists = false;
    if (name == Name::Own) {
        // The name itself is replaced: a link there is not followed.
        target = QFileInfo(path).absoluteFilePath();
        if (::lstat(Native(target).constData(), &existing) == 0)
            exists = !S_ISLNK(existing.st_mode);
        else if (errno != ENOENT)
            return Fail(path, SystemReason(errno));
    } else {
        QString problem;
        target = ChosenTarget(path, problem);
        if (!problem.isEmpty())
            return Fail(path, problem);
        exists = ::stat(Native(target).constData(), &existing) == 0;
    }
    if (exists && !S_ISREG(existing.st_mode))
        return Fail(path, QStringLiteral("it is not a regular file"));
    // A rename would replace a read-only file as well; its protection holds.
    // A backup, which takes the protection of its source, is the program's
    // own whatever mode an older one was left with.
    if (exists && !backup && ::access(Native(target).constData(), W_OK) != 0)
        return Fail(path, SystemReason(errno));
    return true;
}

bool AtomicSave::Stage(const QString &path, const QByteArray &bytes, Name name,
    const struct stat *protection, const QString &protectionFile)
{
    if (!ok())
        return false;
    QString target;
    struct stat existing = {};
    bool exists = false;
    if (!FindTarget(path, name, protection != nullptr, target, existing, exists))
        return false;
    int fd = -1;
    QString temporary;
    if (!MakeTemporary(path, target, fd, temporary))
        return false;
    Staged staged;
    staged.path = path;
    staged.target = target;
    staged.temporary = temporary;
    if (protection)
        staged.backupOf = QFileInfo(protectionFile).canonicalFilePath();
    // The replacement keeps the file's owner, group, ACL, extended attributes
    // and permissions; a card file system that keeps none refuses, which
    // changes nothing.
    QString keptFrom = protectionFile;
    const bool replacing = !protection && exists;
    if (replacing) {
        protection = &existing;
        keptFrom = target;
    }
    QString reason;
    mode_t mode = 0;
    std::optional<FileAccess::NewFile> newFile; // for a file of its folder's making
    if (protection) {
        Step(temporary, "owner");
        struct stat made = {};
        const bool kept = KeepOwner(fd, *protection, made);
        if (replacing && !kept) {
            staged.bytes = bytes;
            return StageInPlace(staged, existing, fd);
        }
        reason = Protect(fd, temporary, Native(keptFrom), *protection, made, mode);
    } else if (mNewFileLimit.standsFor) {
        // It stands for the file the window read, moved away since, as a
        // backup stands for its program: that file's owner and group as far
        // as the saver may give them, else the access StandIn makes. None of
        // what the folder's default ACL adds is kept.
        struct stat read = {};
        read.st_uid = mNewFileLimit.owner;
        read.st_gid = mNewFileLimit.group;
        read.st_mode = S_IFREG | mode_t(mNewFileLimit.mode);
        Step(temporary, "owner");
        struct stat made = {};
        KeepOwner(fd, read, made);
        reason = GiveAccess(fd, temporary, read, mNewFileLimit.acl, made, mode);
    } else {
        // A new file gets what the kernel gives a file made in its folder,
        // but only once its bytes are written: until then the temporary is
        // its owner's alone, whatever the folder's default ACL names.
        newFile = FolderNewFile(QFileInfo(target).absolutePath(), reason);
        mode = newFile->mode;
    }
    if (reason.isEmpty()) {
        Step(temporary, "write");
        reason = WriteStaged(fd, bytes);
    }
    if (reason.isEmpty() && newFile)
        reason = GiveNewFileAcl(fd, temporary, newFile->acl);
    // The mode comes after the last write, which would clear its set-ID bits
    // (and after the owner, whose change clears them too).
    if (reason.isEmpty())
        reason = GiveMode(fd, temporary, mode);
    if (reason.isEmpty() && ::fsync(fd) != 0)
        reason = SystemReason(errno);
    if (!reason.isEmpty())
        return FailStaging(fd, temporary, path, reason);
    // A backup stays open: a save of its program in place may put it back from it.
    if (!staged.backupOf.isEmpty())
        staged.fd = fd;
    else if (::close(fd) != 0) {
        const QString closed = SystemReason(errno);
        RemoveTemporary(temporary);
        return Fail(path, closed);
    }
    mStaged.append(staged);
    return true;
}

bool AtomicSave::MayReplace(const QString &target, const struct stat &existing)
{
    // A folder with the sticky bit, as shared folders have, lets only the
    // file's owner, the folder's and the super-user replace a file in it.
    const uid_t saver = ::geteuid();
    struct stat folder = {};
    if (saver == 0 || existing.st_uid == saver
        || ::stat(Native(QFileInfo(target).absolutePath()).constData(), &folder) != 0)
        return true;
    return (folder.st_mode & S_ISVTX) == 0 || folder.st_uid == saver;
}

QString AtomicSave::WriteStaged(int fd, const QByteArray &bytes)
{
    constexpr qint64 kPart = 1 << 20;
    for (qint64 at = 0; at < bytes.size(); at += kPart) {
        const qint64 part = qMin(kPart, bytes.size() - at);
        const QString reason = WriteAllAt(fd, bytes.constData() + at, part, at);
        if (!reason.isEmpty())
            return reason;
        if (mProgress && at + part < bytes.size() && !mProgress(part)) {
            mAbandoned = true;
            return QStringLiteral("the save was abandoned");
        }
    }
    return QString();
}

bool AtomicSave::StageInPlace(Staged staged, const struct stat &existing, int temporaryFd)
{
    staged.inPlace = true;
    // The file itself, as it was looked at: its old bytes are read from it
    // and its new ones written into it.
    staged.fd = ::open(Native(staged.target).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    struct stat opened = {};
    QString reason;
    if (staged.fd < 0)
        reason = QStringLiteral("its owner is another user, and it cannot be read to keep its "
                                "content safe while it is written (%1)")
                     .arg(SystemReason(errno));
    else if (::fstat(staged.fd, &opened) != 0)
        reason = SystemReason(errno);
    else if (opened.st_dev != existing.st_dev || opened.st_ino != existing.st_ino)
        reason = QStringLiteral("it was replaced by another file while it was saved");
    // The old bytes are safe in the backup this save makes of the file, when
    // it makes one, else in the temporary, private to the saver.
    for (const Staged &other : std::as_const(mStaged)) {
        if (!reason.isEmpty() || other.backupOf != staged.target || other.fd < 0)
            continue;
        staged.copyFd = ::dup(other.fd);
        staged.copy = other.path;
        break;
    }
    if (reason.isEmpty() && staged.copyFd < 0) {
        reason = TakeInheritedAcl(temporaryFd, staged.temporary);
        if (reason.isEmpty()) {
            Step(staged.temporary, "copy");
            reason = CopyContent(staged.fd, temporaryFd);
        }
        staged.copyFd = temporaryFd;
        staged.copy = staged.temporary;
    } else {
        ::close(temporaryFd);
        RemoveTemporary(staged.temporary);
        staged.temporary.clear();
    }
    if (!reason.isEmpty()) {
        Release(staged);
        if (!staged.temporary.isEmpty())
            RemoveTemporary(staged.temporary);
        return Fail(staged.path, reason);
    }
    mStaged.append(staged);
    return true;
}

bool AtomicSave::WriteInPlace(Staged &staged)
{
    Step(staged.target, "write");
    QString reason = WriteAllAt(staged.fd, staged.bytes.constData(), staged.bytes.size(), 0);
    if (reason.isEmpty()
        && (::ftruncate(staged.fd, off_t(staged.bytes.size())) != 0 || ::fsync(staged.fd) != 0))
        reason = SystemReason(errno);
    if (reason.isEmpty())
        return true;
    // The file may now hold part of the new bytes: the old ones go back, and
    // the copy stays where the message says, whether that worked or not.
    mRestoreReason = CopyContent(staged.copyFd, staged.fd);
    mKeptCopy = staged.copy;
    staged.temporary.clear();
    return Fail(staged.path, reason);
}

bool AtomicSave::AddCopy(const QString &source, const QString &target, qint64 limit)
{
    return StageCopy(source, target, limit, false);
}

bool AtomicSave::AddBackup(const QString &source, const QString &target, qint64 limit, Held held)
{
    if (!ok())
        return false;
    // What stands at the name is looked at, never followed: a link there,
    // of any kind, is held as a file is.
    const QString name = QFileInfo(target).absoluteFilePath();
    struct stat there = {};
    if (::lstat(Native(name).constData(), &there) == 0 && !MayReplace(name, there)) {
        mHeldBackup = target;
        mHeldOwner = there.st_uid;
        return held == Held::Leave
            || Fail(target,
                QStringLiteral("it belongs to %1, and this folder lets only a file's owner "
                               "replace it")
                    .arg(HeldBackupOwner()));
    }
    return StageCopy(source, target, limit, true);
}

QString AtomicSave::HeldBackupOwner() const
{
    return mHeldBackup.isEmpty() ? QString() : UserName(mHeldOwner);
}

bool AtomicSave::StageCopy(
    const QString &source, const QString &target, qint64 limit, bool keepSource)
{
    if (!ok())
        return false;
    const RegularFile::Result read = RegularFile::Read(source, limit);
    struct stat protection = {};
    QString reason = read.reason;
    if (read.ok() && keepSource && ::stat(Native(source).constData(), &protection) != 0)
        reason = SystemReason(errno);
    if (!reason.isEmpty()) {
        mReadFailed = true;
        return Fail(source, reason);
    }
    return Stage(target, read.bytes, Name::Own, keepSource ? &protection : nullptr, source);
}

bool AtomicSave::Commit()
{
    if (!ok())
        return false;
    QStringList folders;
    while (!mStaged.isEmpty()) {
        Staged &staged = mStaged.first();
        if (staged.inPlace) {
            // The copy of the old bytes is durable, its name included, before
            // the file is overwritten: a backup renamed into place before, or
            // the private copy beside the file.
            QStringList durable = folders;
            const QString copyFolder = QFileInfo(staged.copy).absolutePath();
            if (staged.copy == staged.temporary && !durable.contains(copyFolder))
                durable.append(copyFolder);
            for (const QString &folder : std::as_const(durable))
                SyncFolder(folder);
            if (!WriteInPlace(staged))
                return false;
        } else {
            Step(staged.temporary, "rename");
            if (::rename(Native(staged.temporary).constData(), Native(staged.target).constData())
                != 0)
                return Fail(staged.path, SystemReason(errno));
            staged.temporary.clear();
        }
        Release(staged);
        // What is left is the private copy of a write in place, which has
        // done its work once the new bytes are synced.
        if (!staged.temporary.isEmpty())
            RemoveTemporary(staged.temporary);
        mWritten.append(staged.path);
        const QString folder = QFileInfo(staged.target).absolutePath();
        if (!folders.contains(folder))
            folders.append(folder);
        mStaged.removeFirst();
    }
    for (const QString &folder : std::as_const(folders))
        SyncFolder(folder);
    return true;
}

QString AtomicSave::Message() const
{
    if (ok())
        return QString();
    const QString failed = mReadFailed ? QStringLiteral("Cannot read %1: %2")
                                       : QStringLiteral("Cannot write %1: %2");
    QString message = failed.arg(QDir::toNativeSeparators(mFailedFile), mReason);
    const QString copy = QDir::toNativeSeparators(mKeptCopy);
    if (!mKeptCopy.isEmpty() && mRestoreReason.isEmpty())
        message += QStringLiteral(". Its earlier content was put back; a copy of it is kept in %1")
                       .arg(copy);
    else if (!mKeptCopy.isEmpty())
        message += QStringLiteral(". Its earlier content could not be put back (%1); it is kept "
                                  "in %2")
                       .arg(mRestoreReason, copy);
    if (!mLeftBehind.isEmpty()) {
        QStringList shown;
        for (const QString &temporary : mLeftBehind)
            shown.append(QDir::toNativeSeparators(temporary));
        message += QStringLiteral(". The temporary file %1 could not be removed (%2); delete it "
                                  "by hand.")
                       .arg(shown.join(QStringLiteral(", ")), mLeftBehindReason);
    }
    return message;
}

QString AtomicSave::Write(
    const QString &path, const QByteArray &bytes, const FileAccess::Limit &newFileLimit)
{
    AtomicSave save;
    save.LimitNewFiles(newFileLimit);
    if (save.Add(path, bytes))
        save.Commit();
    return save.Message();
}
