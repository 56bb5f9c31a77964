#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The search for DO4 programs without an END block: a walk of the card tree
// queues every file whose name ends in ".DO4", then each tick reads one queued
// program and lists it by name when it lacks the END block's header. The walk
// is iterative, enters no linked folder and no folder twice; a link named like
// a program is read as the file it names. Names are taken as the system's
// bytes, so a name that is not UTF-8 (the card's Shift_JIS, kept by a copy
// tool) is walked and read like any other. What the search passes over is
// said, with the reason and its path from the root: a folder it cannot read,
// a link to a folder, a program it cannot read (a pipe, device or socket by
// that name, a link that loops or names a folder or nothing) or one too large
// for the editor.
class EndBlockSearch
{
public:
    // A program the walk found.
    struct Program
    {
        QByteArray path; // the system's bytes
        QString name; // the file name as the result list shows it
        QString shownPath; // its path from the root, as a line passing it over names it
        bool link = false; // the name is a link to what is read
    };

    struct Found
    {
        QList<Program> programs; // in walk order
        // "MOTION/old: a folder that cannot be read (Permission denied)": one
        // line per folder not searched, named from the root, in walk order.
        QStringList passedOver;
    };

    // Whether a program text holds the header of an END block (` type="4" `,
    // letter case ignored). The marker is ASCII and begins with a blank, which
    // no double-byte character contains, so the card bytes are searched as
    // they are.
    static bool HasEndBlock(QByteArrayView program);

    // The programs below `root` in walk order: each folder's entries by name,
    // a sub-folder's programs at the sub-folder's place. A root that is no
    // folder is taken by its own name.
    static Found FindPrograms(const QString &root);

    // How a name in the system's bytes is shown: as UTF-8 where it is UTF-8,
    // else as card text, a byte neither can read written as "\xNN". A control
    // character (a line break, TAB, ...) or a format character (a right-to-left
    // override, a zero-width space) is written the same way, its bytes in the
    // name one by one ("\xE2\x80\xAE" for U+202E), so that no name can end a
    // result line and forge another, turn one round or hide part of itself.
    static QString ShownName(const QByteArray &name);

    // Clears the queue, the result and the counts, then walks `root`; the
    // folders passed over open the result.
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
    // The folders passed over and the listed programs, one per line, then the
    // progress text on its own line.
    QString ResultText() const;
    // Whether the result has lines above the progress text.
    bool HasLines() const { return !mFndRes.isEmpty(); }
    // The queued programs still to read.
    const QList<Program> &Queue() const { return mFndFile; }

private:
    QString mFndRes; // one line per folder passed over, then per listed program
    bool mFndStp = false;
    QList<Program> mFndFile; // head first
    int mFndCnt = 0; // programs listed as lacking an END block
    int mTtlCnt = 0; // programs taken from the queue since Start
};
