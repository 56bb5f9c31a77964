#include "cardtools/CardFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace CardFile {

QString Read(const QString &path, QByteArray &bytes, qint64 limit)
{
    const QString shown = QDir::toNativeSeparators(path);
    // A pipe or a device named like a card file would block the reader or never end.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return QStringLiteral("Cannot read %1: it is not a regular file.").arg(shown);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Cannot read %1: %2").arg(shown, file.errorString());
    if (file.size() > limit)
        return QStringLiteral("Cannot read %1: it is larger than %2 bytes.").arg(shown).arg(limit);
    QByteArray read = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("Cannot read %1: %2").arg(shown, file.errorString());
    if (read.size() > limit)
        return QStringLiteral("Cannot read %1: it is larger than %2 bytes.").arg(shown).arg(limit);
    bytes = read;
    return QString();
}

} // namespace CardFile
