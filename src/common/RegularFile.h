#pragma once

#include <QByteArray>
#include <QString>

// The one bounded reader of files on the card and of preference files. Only a
// regular file is read: opening a FIFO waits for a writer, opening a device
// can act on it (a serial port's control lines) and reading one may never end.
// The type is checked before opening and again on what was opened (without
// waiting), in case the name was swapped in between; links are followed, the
// system bounding their chains.
namespace RegularFile {

enum class Problem {
    None,
    Open, // the name could not be looked up or opened; `reason` is the system's
    NotRegular, // a folder, FIFO, device or socket
    Read, // the system refused a read; `reason` is the system's
    TooLarge, // more than `limit` bytes
};

// What to do with the bytes past `limit`.
enum class Beyond {
    Refuse, // the file is refused (Problem::TooLarge)
    Cut, // the first `limit` bytes are taken
};

struct Result
{
    QByteArray bytes; // empty unless ok()
    Problem problem = Problem::None;
    // "it is not a regular file", "it is larger than <limit> bytes" or the
    // system's reason ("No such file or directory"); empty when ok().
    QString reason;
    bool ok() const { return problem == Problem::None; }
};

Result Read(const QString &path, qint64 limit, Beyond beyond = Beyond::Refuse);
// The same for a path in the system's own bytes, which need not be UTF-8 (a
// name in the card's Shift_JIS, kept by a copy tool), so no text holds it.
Result ReadNative(const QByteArray &path, qint64 limit, Beyond beyond = Beyond::Refuse);

// For a reader that streams the file itself (a decoder): the file opened
// read-only, or -1 with the problem (Open or NotRegular) and its reason. The
// caller closes `fd`.
struct Opened
{
    int fd = -1;
    qint64 size = 0;
    Problem problem = Problem::None;
    QString reason;
    bool ok() const { return fd >= 0; }
};

Opened Open(const QString &path);

// Reads from `fd` onto `bytes` until they hold `wanted` bytes, fewer only at
// the file's end; the system's reason for a refused read, or "".
QString ReadUpTo(int fd, qint64 wanted, QByteArray &bytes);

} // namespace RegularFile
