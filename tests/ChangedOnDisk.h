#pragma once

// What another program (or a second start of this one) does to a file behind
// a window's back, and the answer to the question the window's save then asks.

#include "shell/MessageText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMessageBox>
#include <QMetaType>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>

namespace ChangedOnDisk {

enum class Change {
    Longer, // other bytes, more of them
    SameSizeAndTime, // other bytes as many, at the time the window saw
    Touched, // the same bytes with a new time: nothing a save would lose
    ReplacedByLink, // the name made a link to another file
    LinkRepointed, // the window read through a link, now pointed at another file
    LinkReplacedByFile, // the window read through a link, now a file of its own in its place
};

// Whether a save after the change asks before it writes.
inline bool Asks(Change change)
{
    return change != Change::Touched;
}

inline bool StartsFromALink(Change change)
{
    return change == Change::LinkRepointed || change == Change::LinkReplacedByFile;
}

// Beside the file: the one a link the window reads through leads to, and the
// other file a name is made to lead to.
inline QString Beside(const QString &path, const char *prefix)
{
    const QFileInfo info(path);
    return info.dir().filePath(QLatin1String(prefix) + info.fileName());
}

inline const QByteArray kOtherText("another program's own text\r\n");

inline QByteArray Contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline void Put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

inline void Link(const QString &target, const QString &link)
{
    QFile::remove(link);
    if (!QFile::link(QFileInfo(target).fileName(), link))
        qFatal("cannot link %s", qPrintable(link));
}

// Sets the scene before the window reads `path`, written already: where the
// change starts from a link, the file moves beside it and `path` becomes a
// link to it.
inline void Prepare(const QString &path, Change change)
{
    if (!StartsFromALink(change))
        return;
    const QString read = Beside(path, "read-");
    if (!QFile::rename(path, read))
        qFatal("cannot move %s", qPrintable(path));
    Link(read, path);
}

inline void Make(const QString &path, Change change)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat status = {};
    if (::stat(native.constData(), &status) != 0)
        qFatal("no %s", native.constData());
    timespec times[2] = {status.st_mtim, status.st_mtim};
    switch (change) {
    case Change::Longer:
        Put(path, Contents(path) + "\r\n");
        return;
    case Change::SameSizeAndTime: {
        QByteArray bytes = Contents(path);
        bytes.back() = char(bytes.back() ^ 0x01);
        Put(path, bytes);
        break;
    }
    case Change::Touched:
        // An hour later than the window saw, whatever the file system's resolution.
        times[0].tv_sec += 3600;
        times[1].tv_sec += 3600;
        break;
    case Change::ReplacedByLink:
    case Change::LinkRepointed:
        Put(Beside(path, "other-"), kOtherText);
        Link(Beside(path, "other-"), path);
        return;
    case Change::LinkReplacedByFile:
        QFile::remove(path);
        Put(path, kOtherText);
        return;
    }
    if (::utimensat(AT_FDCWD, native.constData(), times, 0) != 0)
        qFatal("cannot set the time of %s", native.constData());
}

// Every entry of a folder: a file's bytes, a link's target.
inline QMap<QString, QByteArray> Snapshot(const QString &folder)
{
    QMap<QString, QByteArray> entries;
    const QFileInfoList infos = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : infos)
        entries.insert(info.fileName(),
            info.isSymLink() ? "-> " + QFile::encodeName(info.symLinkTarget())
                             : Contents(info.filePath()));
    return entries;
}

// Whether a question names the file and, where the name now leads to
// another file, that one too.
inline bool Names(const QString &question, const QString &path)
{
    return question.contains(path) && question.contains(QFileInfo(path).canonicalFilePath());
}

// Answers the question a save asks about a changed file with `button` once it
// is up (while this lives), keeping its text; any other modal box is left alone.
class Answer
{
public:
    explicit Answer(QMessageBox::StandardButton button)
    {
        mPoll.setInterval(5);
        QObject::connect(&mPoll, &QTimer::timeout, [this, button] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box->objectName() != QLatin1String("ChangedOnDiskQuestion"))
                return;
            mPoll.stop();
            mAsked = MessageText::Whole(box);
            box->button(button)->click();
        });
        mPoll.start();
    }
    bool Asked() const { return !mAsked.isEmpty(); }
    const QString &Text() const { return mAsked; }

private:
    QTimer mPoll;
    QString mAsked;
};

} // namespace ChangedOnDisk

Q_DECLARE_METATYPE(ChangedOnDisk::Change)

namespace ChangedOnDisk {

// The changes every window's save is tried with, as a test's data table.
inline void AddChangeRows()
{
    QTest::addColumn<Change>("change");
    QTest::newRow("longer file overwritten silently") << Change::Longer;
    QTest::newRow("other bytes of the same size and time overwritten silently")
        << Change::SameSizeAndTime;
    QTest::newRow("same bytes with a new time asked about") << Change::Touched;
    QTest::newRow("file replaced by a link saved into the other file silently")
        << Change::ReplacedByLink;
    QTest::newRow("link re-pointed saved into the other file silently") << Change::LinkRepointed;
    QTest::newRow("link replaced by a file overwritten silently") << Change::LinkReplacedByFile;
}

} // namespace ChangedOnDisk
