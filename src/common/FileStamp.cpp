/*
 * Records what a window last read or wrote at a path, and later compares the disk against it. Take
 * stats the file, resolves its canonical identity and reads its access ACL; for content up to
 * kContentLimit it also keeps a SHA-256 digest. ChangedOnDisk, NewFileLimit and Question first
 * compare the path's absolute name with the stamped one, so a default stamp, whose name is empty,
 * reports no change and no limit. ChangedOnDisk checks in order whether the file is gone, whether
 * the name now leads to another file, then its size, its digest and its modification time.
 */
#include "common/FileStamp.h"

#include "common/FileAccess.h"
#include "common/FileAcl.h"
#include "common/RegularFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// All defaults means no file: exists is false and size is -1.
struct Status
{
    bool exists = false;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    unsigned mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
};

Status StatusOf(const QString &path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    // The time is kept in nanoseconds, so 12 s and 500 ns give 12000000500. The mode keeps the
    // permission and set-ID bits.
    return {true, qint64(status.st_size),
        qint64(status.st_mtim.tv_sec) * 1000000000 + qint64(status.st_mtim.tv_nsec),
        unsigned(status.st_mode & 07777), status.st_uid, status.st_gid};
}

QByteArray Digest(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// The name as given, made absolute: a link in it is not followed.
QString Absolute(const QString &path)
{
    // cleanPath folds "." and ".." by text alone, without asking the file system.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

QString FileStamp::Identity(const QString &path)
{
    // Links are followed; the result is empty when the path or its target does not exist.
    return QFileInfo(path).canonicalFilePath();
}

FileStamp FileStamp::Take(const QString &path, const QByteArray &bytes)
{
    FileStamp stamp;
    const Status status = StatusOf(path);
    stamp.mIdentity = Identity(path);
    if (!status.exists || stamp.mIdentity.isEmpty())
        return {};
    stamp.mFile = Absolute(path);
    stamp.mSize = status.size;
    stamp.mModifiedNs = status.modifiedNs;
    stamp.mMode = status.mode;
    // A file with no ACL, or one whose ACL could not be read, is kept as empty, meaning none.
    if (!FileAcl::AttributeValue(QFile::encodeName(path), FileAcl::kAccessAcl, stamp.mAcl))
        stamp.mAcl.clear();
    stamp.mOwner = status.owner;
    stamp.mGroup = status.group;
    // A larger file keeps no digest, so ChangedOnDisk falls back to its size and time.
    if (bytes.size() <= kContentLimit)
        stamp.mDigest = Digest(bytes);
    return stamp;
}

FileStamp FileStamp::Take(const QString &path)
{
    const RegularFile::Result read = RegularFile::Read(path, kContentLimit);
    FileStamp stamp = Take(path, read.bytes);
    // What could not be read is compared by size and time alone.
    if (!read.ok())
        stamp.mDigest.clear();
    return stamp;
}

bool FileStamp::LeadsElsewhere(const QString &path) const
{
    const QString now = Identity(path);
    return !mFile.isEmpty() && !now.isEmpty() && now != mIdentity && Absolute(path) == mFile;
}

bool FileStamp::Gone(const QString &path) const
{
    struct stat status = {};
    // lstat does not follow a link, so a dangling link still counts as standing there. Only ENOENT
    // counts as gone, not a lookup that was refused.
    return !mFile.isEmpty() && Absolute(path) == mFile
        && ::lstat(QFile::encodeName(path).constData(), &status) != 0 && errno == ENOENT;
}

bool FileStamp::ChangedOnDisk(const QString &path) const
{
    if (mFile.isEmpty())
        return false;
    // Gone is checked before the identity, since a missing file's identity is empty and would
    // differ anyway.
    if (Gone(path))
        return true;
    // A different identity counts only at the stamped name, and only where the name still
    // resolves; a dangling link there gives no change.
    if (Identity(path) != mIdentity)
        return LeadsElsewhere(path);
    const Status now = StatusOf(path);
    if (!now.exists)
        return false;
    // A different size needs no reading.
    if (now.size != mSize)
        return true;
    if (!mDigest.isEmpty()) {
        const RegularFile::Result read = RegularFile::Read(path, kContentLimit);
        if (read.ok())
            return Digest(read.bytes) != mDigest;
    }
    // Without the content (too large to compare, or no longer readable) the
    // time tells; a file that cannot be read is no change by itself: the save
    // says what stands in its way.
    return now.modifiedNs != mModifiedNs;
}

FileAccess::Limit FileStamp::NewFileLimit(const QString &path) const
{
    if (mFile.isEmpty() || Absolute(path) != mFile)
        return {};
    return FileAccess::Limit::StandingFor(mOwner, mGroup, mMode, mAcl);
}

QString FileStamp::Question(const QString &path) const
{
    const QString name = Absolute(path);
    if (Gone(path))
        return QStringLiteral("%1 was moved or deleted after this window read or saved it. "
                              "Saving makes it anew. Save anyway?")
            .arg(QDir::toNativeSeparators(name));
    if (LeadsElsewhere(path)) {
        const QString now = Identity(path);
        // The read file's own path is shown only where the stamped name was a link to it.
        const QString read = mIdentity == mFile
            ? QString()
            : QStringLiteral(" (%1)").arg(QDir::toNativeSeparators(mIdentity));
        // The name itself is now the other file, not a link to it.
        if (now == name)
            return QStringLiteral("%1 is now another file than the one this window read or "
                                  "saved%2. Saving replaces it. Save anyway?")
                .arg(QDir::toNativeSeparators(name), read);
        return QStringLiteral("%1 now leads to %2, another file than the one this window read or "
                              "saved%3. Saving writes into %2 and replaces what it holds. Save "
                              "anyway?")
            .arg(QDir::toNativeSeparators(name), QDir::toNativeSeparators(now), read);
    }
    return QStringLiteral("%1 was changed on disk after this window read or saved it (by another "
                          "program, or another start of this one). Saving replaces those "
                          "changes. Save anyway?")
        .arg(QDir::toNativeSeparators(name));
}
