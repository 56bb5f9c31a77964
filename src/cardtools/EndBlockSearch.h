#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The search for DO4 programs without an END block: a walk of the card tree
// queues every file whose name ends in ".DO4", then each tick reads one queued
// program and lists it by name when it lacks the END block's header. The walk
// is iterative, enters no linked folder and no folder twice; a link named like
// a program is read as the file it names. A program that cannot be read (a
// pipe, device or socket by that name, a link that loops or names a folder or
// nothing) is listed with the reason and passed over.
class EndBlockSearch
{
public:
    // Whether a program text holds the header of an END block (` type="4" `,
    // letter case ignored). The marker is ASCII and begins with a blank, which
    // no double-byte character contains, so the card bytes are searched as
    // they are.
    static bool HasEndBlock(QByteArrayView program);

    // The programs below `root` in walk order: each folder's entries by name,
    // a sub-folder's programs at the sub-folder's place. A root that is no
    // folder is taken by its own name.
    static QStringList FindPrograms(const QString &root);

    // Clears the queue, the result and the counts, then walks `root`.
    void Start(const QString &root);
    // Seen at the next tick.
    void Stop() { mFndStp = true; }

    // Reads the program at the head of the queue (unless stopped). True while
    // more remain to read and no stop was asked for: the caller then shows the
    // progress and ticks again; false when the result is due.
    bool Tick();

    bool Pending() const { return !mFndStp && !mFndFile.isEmpty(); }
    // "found/read", e.g. "1/3".
    QString ProgressText() const;
    // The listed programs, one per line, then the progress text on its own line.
    QString ResultText() const;
    // The queued programs still to read.
    const QStringList &Queue() const { return mFndFile; }

private:
    QString mFndRes; // one line per listed program
    bool mFndStp = false;
    QStringList mFndFile; // head first
    int mFndCnt = 0; // programs listed as lacking an END block
    int mTtlCnt = 0; // programs taken from the queue since Start
};
