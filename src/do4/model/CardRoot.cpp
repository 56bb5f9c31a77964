#include "do4/model/CardRoot.h"

#include "common/Common.h"
#include "do4/model/CardPath.h"

#include <QDir>
#include <QFileInfo>

QString FindHartFolder(const QString &file)
{
    const QString root = CardPath::FindCardRoot(file);
    if (!root.isEmpty())
        Common::G().HartFolder = root;
    return root;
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
