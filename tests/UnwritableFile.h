#pragma once

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>

#include <unistd.h>

// A file that even the super-user cannot write while the guard lives:
// permissions do not bind root, so then the file is also made immutable.
class UnwritableFile
{
public:
    explicit UnwritableFile(const QString &path)
        : mPath(path)
    {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        if (geteuid() == 0)
            mImmutable = QProcess::execute("chattr", {"+i", path}) == 0;
    }
    ~UnwritableFile()
    {
        if (mImmutable)
            QProcess::execute("chattr", {"-i", mPath});
        QFile::setPermissions(mPath, QFile::ReadOwner | QFile::WriteOwner);
    }
    UnwritableFile(const UnwritableFile &) = delete;
    UnwritableFile &operator=(const UnwritableFile &) = delete;

    bool holds() const { return !QFileInfo(mPath).isWritable(); }

private:
    QString mPath;
    bool mImmutable = false;
};
