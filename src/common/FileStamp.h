#pragma once

#include "common/FileAccess.h"

#include <QByteArray>
#include <QString>

// What a file held when a window last read or wrote it, so that a save can
// tell whether something else changed the file since (another program, or a
// second start of this one) and would lose that work by replacing it.
class FileStamp
{
public:
    // A file up to this size is compared by its content too, since a card's
    // file system keeps modification times only to the second or two; a
    // larger one by its size and modification time alone.
    static constexpr qint64 kContentLimit = 16 * 1024 * 1024;

    // Stamps no file: a save to any file asks nothing.
    FileStamp() = default;

    // The file at `path` as it stands now, holding `bytes`: what was just read
    // from it or written to it. No file is stamped when `path` does not exist.
    static FileStamp Take(const QString &path, const QByteArray &bytes);
    // The same, with the content read from the file here.
    static FileStamp Take(const QString &path);

    // Whether a save to `path` would replace something this stamp did not
    // see. For the stamped file (however its path is spelt), while it exists:
    // when its size or content differ, or, where the content is not compared,
    // its modification time (the same bytes written again lose nothing). For
    // the stamped name: when it now leads to another file than the one
    // stamped (a link put there, re-pointed or replaced by a file), as the
    // save would write into a file the window never read; and when nothing
    // stands there any more (the file moved or deleted), as the save would
    // make it anew where its owner may have meant it gone.
    bool ChangedOnDisk(const QString &path) const;

    // How open a file a save makes anew at `path` may be: at the stamped name,
    // it stands for the stamped file (its owner, group, mode and access ACL as
    // they were), so that a file moved away is not made again open to users
    // it kept out; no limit at any other name.
    FileAccess::Limit NewFileLimit(const QString &path) const;

    // The stamped file's name, absolute; empty when none is.
    const QString &File() const { return mFile; }

    // What a window asks before a save replaces `path`, which ChangedOnDisk
    // found changed: it names the file, and where the name now leads when
    // that is another file, or that nothing stands there now.
    QString Question(const QString &path) const;

private:
    // The file's identity as a save would reach it, links followed; empty
    // when it does not exist.
    static QString Identity(const QString &path);
    // Whether `path` is the stamped name, now leading to another file.
    bool LeadsElsewhere(const QString &path) const;
    // Whether `path` is the stamped name, and nothing stands there now (not
    // even a link).
    bool Gone(const QString &path) const;

    QString mFile;
    QString mIdentity;
    qint64 mSize = -1;
    qint64 mModifiedNs = 0;
    unsigned mMode = 07777;
    uint mOwner = 0;
    uint mGroup = 0;
    QByteArray mAcl; // the access ACL, stored; "" for none
    QByteArray mDigest; // of the content; empty when it is not compared
};
