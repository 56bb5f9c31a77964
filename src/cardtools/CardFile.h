#pragma once

#include <QByteArray>
#include <QString>

// Whole-file reads of the card tools, as raw bytes (line ends and card
// encoding untouched); writes go through AtomicSave. Returns an empty text on
// success, else a message naming the file and the reason.
namespace CardFile {

// At most `limit` bytes are read; a longer file is refused.
QString Read(const QString &path, QByteArray &bytes, qint64 limit);

} // namespace CardFile
