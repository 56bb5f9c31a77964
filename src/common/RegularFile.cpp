#include "common/RegularFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

namespace {

constexpr qint64 kChunk = 64 * 1024;

Result Failed(Problem problem, const QString &reason)
{
    return {QByteArray(), problem, reason};
}

Result SystemFailure(Problem problem, int error)
{
    return Failed(problem, QString::fromLocal8Bit(std::strerror(error)));
}

Result NotRegular()
{
    return Failed(Problem::NotRegular, QStringLiteral("it is not a regular file"));
}

Result TooLarge(qint64 limit)
{
    return Failed(Problem::TooLarge, QStringLiteral("it is larger than %1 bytes").arg(limit));
}

// Up to `wanted` bytes, read in chunks so that a file that grows while it is
// read is still bounded; the reason of a refused read, or "".
QString ReadUpTo(int fd, qint64 wanted, QByteArray &bytes)
{
    while (bytes.size() < wanted) {
        const qint64 room = std::min(kChunk, wanted - bytes.size());
        const qsizetype before = bytes.size();
        bytes.resize(before + room);
        const ssize_t got = ::read(fd, bytes.data() + before, size_t(room));
        if (got < 0) {
            const int error = errno;
            bytes.resize(before);
            if (error == EINTR)
                continue;
            return QString::fromLocal8Bit(std::strerror(error));
        }
        bytes.resize(before + got);
        if (got == 0)
            break;
    }
    return QString();
}

} // namespace

Result Read(const QString &path, qint64 limit, Beyond beyond)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat status = {};
    if (::stat(native.constData(), &status) != 0)
        return SystemFailure(Problem::Open, errno);
    if (!S_ISREG(status.st_mode))
        return NotRegular();
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return SystemFailure(Problem::Open, errno);
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return NotRegular();
    }
    // The size seen now spares reading a file already known to be too large;
    // the bounded read below still holds if it grows.
    if (beyond == Beyond::Refuse && status.st_size > limit) {
        ::close(fd);
        return TooLarge(limit);
    }
    Result result;
    const QString refused = ReadUpTo(fd, beyond == Beyond::Cut ? limit : limit + 1, result.bytes);
    ::close(fd);
    if (!refused.isEmpty())
        return Failed(Problem::Read, refused);
    if (result.bytes.size() > limit)
        return TooLarge(limit);
    return result;
}

} // namespace RegularFile
