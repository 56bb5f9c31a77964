#include "common/AtomicSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kNameTries = 64;

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray Native(const QString &path)
{
    return QFile::encodeName(path);
}

// The file a save replaces: a link's target, as a link stays a link.
QString FinalTarget(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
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
        ::unlink(Native(staged.temporary).constData());
    mStaged.clear();
}

bool AtomicSave::Add(const QString &path, const QByteArray &bytes)
{
    if (!ok())
        return false;
    const QString target = FinalTarget(path);
    struct stat existing = {};
    const bool exists = ::stat(Native(target).constData(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        return Fail(path, QStringLiteral("it is not a regular file"));
    // A rename would replace a read-only file as well; its protection holds.
    if (exists && ::access(Native(target).constData(), W_OK) != 0)
        return Fail(path, SystemReason(errno));
    const QFileInfo info(target);
    int fd = -1;
    QString temporary;
    for (int tries = 0; fd < 0 && tries < kNameTries; ++tries) {
        temporary = info.dir().filePath(
            QStringLiteral(".%1.%2.tmp")
                .arg(info.fileName())
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        fd = ::open(Native(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return Fail(path, SystemReason(errno));
    }
    if (fd < 0)
        return Fail(path, SystemReason(EEXIST));
    // The replacement keeps the file's permissions; a card file system that
    // keeps none refuses, which changes nothing.
    if (exists)
        ::fchmod(fd, existing.st_mode & 07777);
    QString reason = WriteAll(fd, bytes);
    if (reason.isEmpty() && ::fsync(fd) != 0)
        reason = SystemReason(errno);
    if (::close(fd) != 0 && reason.isEmpty())
        reason = SystemReason(errno);
    if (!reason.isEmpty()) {
        ::unlink(Native(temporary).constData());
        return Fail(path, reason);
    }
    mStaged.append({path, target, temporary});
    return true;
}

bool AtomicSave::AddCopy(const QString &source, const QString &target, qint64 limit)
{
    if (!ok())
        return false;
    const QFileInfo info(source);
    if (!info.exists())
        return Fail(source, SystemReason(ENOENT));
    // Only a regular file is read: opening a pipe or a device would block or never end.
    if (!info.isFile())
        return Fail(source, QStringLiteral("it is not a regular file"));
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(source, file.errorString());
    const QByteArray bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError)
        return Fail(source, file.errorString());
    if (bytes.size() > limit)
        return Fail(source, QStringLiteral("it is larger than %1 bytes").arg(limit));
    return Add(target, bytes);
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
    return QStringLiteral("Cannot write %1: %2")
        .arg(QDir::toNativeSeparators(mFailedFile), mReason);
}

QString AtomicSave::Write(const QString &path, const QByteArray &bytes)
{
    AtomicSave save;
    if (save.Add(path, bytes))
        save.Commit();
    return save.Message();
}
