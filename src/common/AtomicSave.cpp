#include "common/AtomicSave.h"

#include "common/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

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

// Gives the replacement the target's owner and group; true when at least the
// group was kept. Only the super-user may give a file away; anyone else may
// still keep a group they belong to. Where both are refused, the saver's own
// stay, as on a new file.
bool KeepOwner(int fd, const struct stat &existing)
{
    return ::fchown(fd, existing.st_uid, existing.st_gid) == 0
        || ::fchown(fd, uid_t(-1), existing.st_gid) == 0;
}

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray Native(const QString &path)
{
    return QFile::encodeName(path);
}

// The access ACL is kept by the file system as this extended attribute: a
// copy of the attributes copies the users and groups it names as well.
constexpr char kAccessAcl[] = "system.posix_acl_access";
constexpr int kAttributeTries = 4; // an attribute that keeps growing while read is left out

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

bool AttributeValue(const QByteArray &file, const QByteArray &name, QByteArray &value)
{
    for (int tries = 0; tries < kAttributeTries; ++tries) {
        const ssize_t size = ::getxattr(file.constData(), name.constData(), nullptr, 0);
        if (size < 0)
            return false;
        value.resize(size);
        const ssize_t read
            = ::getxattr(file.constData(), name.constData(), value.data(), size_t(value.size()));
        if (read < 0 && errno == ERANGE)
            continue;
        if (read < 0)
            return false;
        value.truncate(read);
        return true;
    }
    return false;
}

// What the owning group may do under an access ACL in its stored form (a
// version, then entries of tag, permissions and ID): its own entry within the mask.
mode_t GroupUnderAcl(const QByteArray &acl)
{
    constexpr quint16 kGroupEntry = 0x04;
    constexpr quint16 kMaskEntry = 0x10;
    constexpr qsizetype kHeader = 4;
    constexpr qsizetype kEntry = 8;
    mode_t group = 0;
    mode_t mask = 07;
    for (qsizetype at = kHeader; at + kEntry <= acl.size(); at += kEntry) {
        const auto tag = qFromLittleEndian<quint16>(acl.constData() + at);
        const auto permissions = mode_t(qFromLittleEndian<quint16>(acl.constData() + at + 2) & 07);
        if (tag == kGroupEntry)
            group = permissions;
        else if (tag == kMaskEntry)
            mask = permissions;
    }
    return group & mask;
}

// Gives the replacement, whose mode is already `mode`, the extended
// attributes of `file`, its access ACL among them. The ACL comes after the
// mode, as a change of mode rewrites an ACL's mask; set on its own it leaves
// the mode as it was on `file`. An attribute the system refuses is left out,
// but a refused ACL takes from the owning group what the ACL did not give it
// (the mode's group bits were its mask). One the replacement was given by its
// folder's default ACL goes when `file` has none, as it would open the file
// to users `file` was closed to.
void KeepAttributes(int fd, const QByteArray &file, mode_t mode)
{
    bool acl = false;
    for (const QByteArray &name : AttributeNames(file)) {
        QByteArray value;
        if (!AttributeValue(file, name, value))
            continue;
        const bool set
            = ::fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0) == 0;
        if (name != kAccessAcl)
            continue;
        acl = true;
        if (!set)
            ::fchmod(fd, (mode & ~mode_t(070)) | (GroupUnderAcl(value) << 3));
    }
    if (!acl)
        ::fremovexattr(fd, kAccessAcl);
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

// The permissions the process's file-creation mask leaves a new file. The
// mask is read where the system shows it, as setting it to learn it (even
// back at once) would hold for every other thread meanwhile.
mode_t NewFileMode()
{
    constexpr mode_t kNewFile = 0666;
    const RegularFile::Result status
        = RegularFile::Read(QStringLiteral("/proc/self/status"), 1 << 16, RegularFile::Beyond::Cut);
    for (const QByteArray &line : status.bytes.split('\n')) {
        bool read = false;
        const uint mask = line.startsWith("Umask:") ? line.mid(6).trimmed().toUInt(&read, 8) : 0;
        if (read)
            return kNewFile & ~mode_t(mask);
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return kNewFile & ~mask;
}

// Writes all of `bytes`, going on after a short write until the system
// refuses; the reason of the refusal, or "".
QString WriteAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return SystemReason(errno);
        if (written == 0)
            return SystemReason(ENOSPC);
        data += written;
        left -= written;
    }
    return QString();
}

void SyncFolder(const QString &folder)
{
    // Makes the renames themselves durable; a file system that cannot sync a
    // folder has still renamed the files, so a refusal here is no failure.
    const int fd = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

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

void AtomicSave::RemoveStaged()
{
    for (const Staged &staged : std::as_const(mStaged))
        RemoveTemporary(staged.temporary);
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

bool AtomicSave::Stage(const QString &path, const QByteArray &bytes, Name name,
    const struct stat *protection, const QString &protectionFile)
{
    if (!ok())
        return false;
    QString target;
    struct stat existing = {};
    bool exists = false;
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
    if (exists && !protection && ::access(Native(target).constData(), W_OK) != 0)
        return Fail(path, SystemReason(errno));
    const QDir folder = QFileInfo(target).dir();
    int fd = -1;
    QString temporary;
    // Open to its owner alone: another user who opened it before its mode is
    // set would keep reading what it holds whatever that mode becomes.
    for (int tries = 0; fd < 0 && tries < kNameTries; ++tries) {
        temporary = folder.filePath(TemporaryName());
        fd = ::open(Native(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return Fail(path, SystemReason(errno));
    }
    if (fd < 0)
        return Fail(path, SystemReason(EEXIST));
    // The replacement keeps the file's owner, group, permissions, ACL and
    // extended attributes; a card file system that keeps none refuses, which
    // changes nothing. The mode comes after the owner, as a change of owner
    // clears the set-ID bits.
    QString keptFrom = protectionFile;
    if (!protection && exists) {
        protection = &existing;
        keptFrom = target;
    }
    if (protection) {
        KeepOwner(fd, *protection);
        ::fchmod(fd, protection->st_mode & 07777);
        KeepAttributes(fd, Native(keptFrom), protection->st_mode & 07777);
    } else {
        ::fchmod(fd, NewFileMode());
    }
    QString reason = WriteAll(fd, bytes);
    if (reason.isEmpty() && ::fsync(fd) != 0)
        reason = SystemReason(errno);
    if (::close(fd) != 0 && reason.isEmpty())
        reason = SystemReason(errno);
    if (!reason.isEmpty()) {
        RemoveTemporary(temporary);
        return Fail(path, reason);
    }
    mStaged.append({path, target, temporary});
    return true;
}

bool AtomicSave::AddCopy(const QString &source, const QString &target, qint64 limit)
{
    return StageCopy(source, target, limit, false);
}

bool AtomicSave::AddBackup(const QString &source, const QString &target, qint64 limit)
{
    return StageCopy(source, target, limit, true);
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
        const Staged staged = mStaged.first();
        if (::rename(Native(staged.temporary).constData(), Native(staged.target).constData()) != 0)
            return Fail(staged.path, SystemReason(errno));
        mStaged.removeFirst();
        mWritten.append(staged.path);
        const QString folder = QFileInfo(staged.target).absolutePath();
        if (!folders.contains(folder))
            folders.append(folder);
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

QString AtomicSave::Write(const QString &path, const QByteArray &bytes)
{
    AtomicSave save;
    if (save.Add(path, bytes))
        save.Commit();
    return save.Message();
}
