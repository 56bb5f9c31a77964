#pragma once

// The committed example card (examples/card) for the suites that check it:
// they read it only through a copy, so no test ever writes into it.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>

namespace ExampleCard {

inline QString CommittedFolder()
{
    return QStringLiteral(RORU_EXAMPLE_CARD);
}

// Every entry below `root` by its path from there, "/" between the parts;
// a folder maps to an empty text and the "folder" mark, so a folder and an
// empty file differ.
struct Entry
{
    bool folder = false;
    QByteArray bytes;
    bool operator==(const Entry &) const = default;
};
inline QMap<QString, Entry> Entries(const QString &root)
{
    QMap<QString, Entry> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        Entry entry;
        entry.folder = info.isDir();
        if (!entry.folder) {
            QFile file(info.filePath());
            entry.bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unread");
        }
        entries.insert(base.relativeFilePath(info.filePath()), entry);
    }
    return entries;
}

// Copies the card into `target` (which exists); false when a file cannot be written.
inline bool CopyTo(const QString &target)
{
    const QMap<QString, Entry> entries = Entries(CommittedFolder());
    const QDir to(target);
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const QString path = to.filePath(it.key());
        if (it->folder) {
            if (!QDir().mkpath(path))
                return false;
            continue;
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(it->bytes) != it->bytes.size())
            return false;
    }
    return !entries.isEmpty();
}

// The files of the card's root folder that match `pattern` ("*.DO4"), any letter case.
inline QStringList RootFiles(const QString &root, const QString &pattern)
{
    QStringList files;
    const QDir dir(root);
    for (const QString &name : dir.entryList({pattern}, QDir::Files, QDir::Name))
        files.append(dir.filePath(name));
    return files;
}

} // namespace ExampleCard
