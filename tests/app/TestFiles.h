#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

// Writes `bytes` to `relative` below `dir`, making the folders on the way;
// returns the file's path.
inline QString WriteTestFile(
    const QTemporaryDir &dir, const QString &relative, const QByteArray &bytes)
{
    const QString path = dir.filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

namespace TestFiles {

// The bytes of the file at `path`; "<missing>" where it cannot be read.
inline QByteArray Contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

#ifdef RORU_DO4_FIXTURES
// The bytes of a DO4 program of the model's fixtures; the suite stops where
// one is missing.
inline QByteArray Fixture(const QString &name)
{
    QFile file(QStringLiteral(RORU_DO4_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}
#endif

} // namespace TestFiles
