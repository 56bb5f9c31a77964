/*
 * Keeps one fixed table of file types, built on first use, and answers lookups by type name for
 * dialogs and drops. Find scans the table in order, ignoring letter case. Filter, Accepts and
 * WithExtension each treat an unknown name like ANYFILE, whose extension is empty.
 */
#include "common/FileTypes.h"

#include <QFileInfo>

const QList<FileTypes::Type> &FileTypes::All()
{
    // Built once, so the pointers Find returns stay valid for the rest of the run.
    static const QList<Type> types = {
        {QStringLiteral("TEXTFILE"), QStringLiteral(".TXT"), QString(), QStringLiteral("TEXT")},
        {QStringLiteral("WAVEFILE"), QStringLiteral(".WAV"), QString(), QStringLiteral("WAVE")},
        {QStringLiteral("XMLFILE"), QStringLiteral(".XML"), QString(), QStringLiteral("TEXT")},
        {QStringLiteral("DO4FILE"), QStringLiteral(".DO4"), QString(), QStringLiteral("TEXT")},
        {QStringLiteral("LOGFILE"), QStringLiteral(".LOG"), QString(), QStringLiteral("TEXT")},
        {QStringLiteral("ANYFILE"), QString(), QString(), QString()},
    };
    return types;
}

const FileTypes::Type *FileTypes::Find(const QString &name)
{
    for (const Type &type : All()) {
        if (type.name.compare(name, Qt::CaseInsensitive) == 0)
            return &type;
    }
    return nullptr;
}

QString FileTypes::Filter(const QString &name)
{
    const Type *type = Find(name);
    if (!type || type->extension.isEmpty())
        return QStringLiteral("All files (*)");
    return QStringLiteral("%1 (*%2 *%3)")
        .arg(type->name, type->extension.toUpper(), type->extension.toLower());
}

bool FileTypes::Accepts(const QString &name, const QString &fileName)
{
    const Type *type = Find(name);
    if (!type || type->extension.isEmpty())
        return true;
    // An empty file name is refused even for a type with an extension.
    return fileName.size() > 0 && fileName.endsWith(type->extension, Qt::CaseInsensitive);
}

QString FileTypes::WithExtension(const QString &name, const QString &path)
{
    const Type *type = Find(name);
    const QString fileName = QFileInfo(path).fileName();
    if (!type || type->extension.isEmpty() || fileName.isEmpty())
        return path;
    // A leading dot hides a file; it starts no extension.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // No dot (-1) or only a leading one (0) gets the extension appended: "notes" under TEXTFILE
    // becomes "notes.TXT".
    if (dot <= 0)
        return path + type->extension;
    // The extension's own dot is dropped here: "song." under WAVEFILE becomes "song.WAV".
    if (dot == fileName.size() - 1)
        return path + type->extension.mid(1);
    return path;
}
