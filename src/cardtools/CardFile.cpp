#include "cardtools/CardFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace CardFile {

QString Read(const QString &path, QByteArray &bytes, qint64 limit)
{
    const QString shown = QDir::toNativeSeparators(path);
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

QString Write(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("Cannot write %1: %2")
            .arg(QDir::toNativeSeparators(path), file.errorString());
    return QString();
}

} // namespace CardFile
