/*
 * Finds the folder a file dialog opens in. FolderOf turns a path into a folder. Pick takes the
 * first path in `near` that gives a folder, else the card root, else the documents folder. Start
 * supplies those fallbacks, with the home folder used when there is no Documents folder.
 */
#include "shell/DialogFolder.h"

#include "common/Common.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString FolderOf(const QString &path)
{
    // A relative path would be taken against the working folder.
    if (path.isEmpty() || !QFileInfo(path).isAbsolute())
        return {};
    const QFileInfo info(path);
    if (info.isDir())
        return info.absoluteFilePath();
    const QString parent = info.absolutePath();
    // A file whose parent folder does not exist gives nothing. For example, /a/b.txt gives nothing
    // when /a is missing, and Pick goes on to the next path.
    return QFileInfo(parent).isDir() ? parent : QString();
}

} // namespace

namespace DialogFolder {

QString Pick(const QStringList &near, const QString &cardRoot, const QString &documents)
{
    for (const QString &path : near) {
        const QString folder = FolderOf(path);
        if (!folder.isEmpty())
            return folder;
    }
    if (!cardRoot.isEmpty() && QFileInfo(cardRoot).isAbsolute() && QFileInfo(cardRoot).isDir())
        return QFileInfo(cardRoot).absoluteFilePath();
    return documents;
}

QString Start(const QStringList &near)
{
    QString documents = Common::DocumentsFolder();
    if (documents.isEmpty() || !QFileInfo(documents).isDir())
        documents = QDir::homePath();
    // The card root is whatever Common::G().HartFolder holds. An empty or relative value makes
    // Pick fall through to `documents`.
    return Pick(near, Common::G().HartFolder, documents);
}

QString StartFile(const QStringList &near, const QString &fileName)
{
    return QDir(Start(near)).filePath(fileName);
}

} // namespace DialogFolder
