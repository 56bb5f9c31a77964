#pragma once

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
    // see: only for the stamped file (however its path is spelt), and only
    // while it exists, when its size, modification time or content differ.
    bool ChangedOnDisk(const QString &path) const;

    // The stamped file, absolute; empty when none is.
    const QString &File() const { return mFile; }

    // What a window asks before replacing such a file.
    static QString Question(const QString &path);

private:
    // The file's identity as a save would reach it; empty when it does not exist.
    static QString Identity(const QString &path);

    QString mFile;
    QString mIdentity;
    qint64 mSize = -1;
    qint64 mModifiedNs = 0;
    QByteArray mDigest; // of the content; empty when it is not compared
};
