#pragma once

#include <QByteArray>
#include <QString>

// Whole-file reads and writes of the card tools, as raw bytes (line ends and
// card encoding untouched). Each returns an empty text on success, else a
// message naming the file and the reason.
namespace CardFile {

// At most `limit` bytes are read; a longer file is refused.
QString Read(const QString &path, QByteArray &bytes, qint64 limit);
// Written to a temporary file beside the target and renamed over it, so an
// interrupted write never leaves the card's file half written.
QString Write(const QString &path, const QByteArray &bytes);

} // namespace CardFile
