#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sys/types.h>
#include <unistd.h>

// A file its program may not write while the guard lives. Permissions do not
// bind the super-user, so a test run as root acts as an unprivileged user for
// the guard's life (the saved user ID keeps the way back); the file is never
// made immutable, so nothing a failed run leaves behind resists deletion.
// Its folder stays open to that user, so what the program may still write
// beside the file (a backup) is written, and the refusal is the file's own.
class UnwritableFile
{
public:
    explicit UnwritableFile(const QString &path)
        : mPath(path)
        , mFolder(QFileInfo(path).absolutePath())
        , mFolderPermissions(QFile::permissions(mFolder))
    {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        if (geteuid() == 0) {
            // The process keeps root's groups, so the group bits decide too.
            QFile::setPermissions(mFolder,
                mFolderPermissions | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                    | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
            mDropped = setresuid(kNobody, kNobody, 0) == 0;
        }
    }
    ~UnwritableFile()
    {
        if (mDropped && setresuid(0, 0, 0) != 0)
            qFatal("could not become the super-user again");
        if (mDropped)
            QFile::setPermissions(mFolder, mFolderPermissions);
        QFile::setPermissions(mPath, QFile::ReadOwner | QFile::WriteOwner);
    }
    UnwritableFile(const UnwritableFile &) = delete;
    UnwritableFile &operator=(const UnwritableFile &) = delete;

    bool holds() const { return !QFileInfo(mPath).isWritable(); }

private:
    static constexpr uid_t kNobody = 65534;
    QString mPath;
    QString mFolder;
    QFile::Permissions mFolderPermissions;
    bool mDropped = false;
};

// A folder nothing may be added to or removed from while the guard lives, as
// a card turned read-only: its write bits are removed, and a super-user acts
// as an unprivileged user (as above), so files already in it stay and cannot
// be renamed or removed.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &folder)
        : mFolder(folder)
        , mPermissions(QFile::permissions(folder))
    {
        QFile::Permissions readOnly = mPermissions
            & ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther);
        // The unprivileged user may still look in: the refusal is the missing write bit.
        if (geteuid() == 0)
            readOnly |= QFile::ReadOther | QFile::ExeOther;
        QFile::setPermissions(folder, readOnly);
        if (geteuid() == 0)
            mDropped = setresuid(kNobody, kNobody, 0) == 0;
    }
    ~ReadOnlyFolder()
    {
        if (mDropped && setresuid(0, 0, 0) != 0)
            qFatal("could not become the super-user again");
        QFile::setPermissions(mFolder, mPermissions);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    bool holds() const { return geteuid() != 0 && !QFileInfo(mFolder).isWritable(); }

private:
    static constexpr uid_t kNobody = 65534;
    QString mFolder;
    QFile::Permissions mPermissions;
    bool mDropped = false;
};
