/*
 * Turns a RegularFile read into the card tools' convention: the bytes on success, otherwise a
 * message naming the path with native separators.
 */
#include "cardtools/CardFile.h"

#include "common/RegularFile.h"

#include <QDir>

namespace CardFile {

QString Read(const QString &path, QByteArray &bytes, qint64 limit)
{
    const RegularFile::Result read = RegularFile::Read(path, limit);
    if (!read.ok())
        return QStringLiteral("Cannot read %1: %2.")
            .arg(QDir::toNativeSeparators(path), read.reason);
    // Only reached on success, so a failed read leaves the caller's bytes untouched.
    bytes = read.bytes;
    return QString();
}

} // namespace CardFile
