#include "do4/model/CardRoot.h"

#include "common/Common.h"

#include <QDir>
#include <QFileInfo>

QString FindHartFolder(const QString &file)
{
    QString folder = QFileInfo(file).absolutePath();
    for (;;) {
        // A folder that cannot be looked into counts as one without the file:
        // the search goes on upward instead of taking it as the root.
        if (QFileInfo::exists(QDir(folder).filePath(QStringLiteral("STARTUP.XML")))) {
            Common::G().HartFolder = folder;
            return folder;
        }
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder || QDir(folder).isRoot())
            return QString();
        folder = parent;
    }
}

QString RelativePath(const QString &file, const QString &root)
{
    const QString path = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
    if (root.isEmpty())
        return path;
    QString rootPath = QDir::toNativeSeparators(QDir::cleanPath(root));
    // A root at the top of the file system ("/") ends in the separator; taking
    // it off keeps the separator at the front of the result.
    while (rootPath.endsWith(QDir::separator()))
        rootPath.chop(1);
    if (rootPath.isEmpty())
        return path;
    QString result = path;
    const qsizetype at = result.indexOf(rootPath, 0, Qt::CaseInsensitive);
    if (at >= 0)
        result.remove(at, rootPath.size());
    return result;
}

QString DocumentIdentity(const QString &file)
{
    const QFileInfo info(file);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}
