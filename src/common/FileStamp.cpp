#include "common/FileStamp.h"

#include "common/RegularFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

struct Status
{
    bool exists = false;
    qint64 size = -1;
    qint64 modifiedNs = 0;
};

Status StatusOf(const QString &path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return {true, qint64(status.st_size),
        qint64(status.st_mtim.tv_sec) * 1000000000 + qint64(status.st_mtim.tv_nsec)};
}

QByteArray Digest(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

} // namespace

QString FileStamp::Identity(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

FileStamp FileStamp::Take(const QString &path, const QByteArray &bytes)
{
    FileStamp stamp;
    const Status status = StatusOf(path);
    stamp.mIdentity = Identity(path);
    if (!status.exists || stamp.mIdentity.isEmpty())
        return {};
    stamp.mFile = QFileInfo(path).absoluteFilePath();
    stamp.mSize = status.size;
    stamp.mModifiedNs = status.modifiedNs;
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

bool FileStamp::ChangedOnDisk(const QString &path) const
{
    if (mFile.isEmpty() || Identity(path) != mIdentity)
        return false;
    const Status now = StatusOf(path);
    if (!now.exists)
        return false;
    if (now.size != mSize || now.modifiedNs != mModifiedNs)
        return true;
    if (mDigest.isEmpty())
        return false;
    const RegularFile::Result read = RegularFile::Read(path, kContentLimit);
    // A file that can no longer be read is not taken for a changed one: the
    // save itself says what stands in its way.
    return read.ok() && Digest(read.bytes) != mDigest;
}

QString FileStamp::Question(const QString &path)
{
    return QStringLiteral("%1 was changed on disk after this window read or saved it (by another "
                          "program, or another start of this one). Saving replaces those "
                          "changes. Save anyway?")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}
