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

Result NotRegular()
{
    return Failed(Problem::NotRegular, QStringLiteral("it is not a regular file"));
}

Result TooLarge(qint64 limit)
{
    return Failed(Problem::TooLarge, QStringLiteral("it is larger than %1 bytes").arg(limit));
}

} // namespace

// In chunks, so that a file that grows while it is read is still bounded.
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

namespace {

Opened OpenNative(const QByteArray &native)
{
    const auto failed = [](Problem problem, int error) {
        return Opened {-1, 0, problem, QString::fromLocal8Bit(std::strerror(error))};
    };
    const Opened notRegular {-1, 0, Problem::NotRegular, NotRegular().reason};
    // The system stops a name at its first NUL, so such a name would open
    // another file than the one asked for.
    if (native.contains('\0'))
        return failed(Problem::Open, ENOENT);
    struct stat status = {};
    if (::stat(native.constData(), &status) != 0)
        return failed(Problem::Open, errno);
    if (!S_ISREG(status.st_mode))
        return notRegular;
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failed(Problem::Open, errno);
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return notRegular;
    }
    return {fd, qint64(status.st_size), Problem::None, QString()};
}

} // namespace

Opened Open(const QString &path)
{
    return OpenNative(QFile::encodeName(path));
}

Result ReadNative(const QByteArray &path, qint64 limit, Beyond beyond)
{
    const Opened opened = OpenNative(path);
    if (!opened.ok())
        return Failed(opened.problem, opened.reason);
    // The size seen now spares reading a file already known to be too large;
    // the bounded read below still holds if it grows.
    if (beyond == Beyond::Refuse && opened.size > limit) {
        ::close(opened.fd);
        return TooLarge(limit);
    }
    Result result;
    const QString refused
        = ReadUpTo(opened.fd, beyond == Beyond::Cut ? limit : limit + 1, result.bytes);
    ::close(opened.fd);
    if (!refused.isEmpty())
        return Failed(Problem::Read, refused);
    if (result.bytes.size() > limit)
        return TooLarge(limit);
    return result;
}

Result Read(const QString &path, qint64 limit, Beyond beyond)
{
    return ReadNative(QFile::encodeName(path), limit, beyond);
}

} // namespace RegularFile
