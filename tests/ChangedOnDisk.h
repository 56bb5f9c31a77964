#pragma once

// What another program (or a second start of this one) does to a file behind
// a window's back, and the answer to the question the window's save then asks.

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QMetaType>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>

namespace ChangedOnDisk {

enum class Change {
    Longer, // other bytes, more of them
    SameSizeNewTime, // the same bytes written again later
};

inline void Make(const QString &path, Change change)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat status = {};
    if (::stat(native.constData(), &status) != 0)
        qFatal("no %s", native.constData());
    if (change == Change::Longer) {
        QFile file(path);
        if (!file.open(QIODevice::Append) || file.write("\r\n") != 2)
            qFatal("cannot change %s", native.constData());
        return;
    }
    // An hour later than the window saw, whatever the file system's resolution.
    timespec later = status.st_mtim;
    later.tv_sec += 3600;
    const timespec times[2] = {later, later};
    if (::utimensat(AT_FDCWD, native.constData(), times, 0) != 0)
        qFatal("cannot set the time of %s", native.constData());
}

inline QByteArray Contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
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
            mAsked = box->text();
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
    QTest::newRow("same size with a new time overwritten silently") << Change::SameSizeNewTime;
}

} // namespace ChangedOnDisk
