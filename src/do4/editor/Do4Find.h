#pragma once

#include <QList>
#include <QString>

// One search of a program's text for a literal text, letter case ignored. The
// matches are taken one at a time, each sought on from the end of the one
// before, so a window can list them over several timer ticks and stay
// responsive; nothing is searched twice.
//
// Lines and columns count characters of the text; the block of a match is
// found by bytes of the card encoding, the measure the blocks' offsets use.
class Do4Find
{
public:
    struct Hit
    {
        int line = 0; // from 0
        int column = 0; // from 1, in characters
        int block = 0; // index in the document's blocks; 0 the header
        QString lineText; // the line that holds the match, without its line end
        qsizetype start = 0; // character index of the match in the text
        qsizetype length = 0; // characters the match covers
    };

    // text: the program text in its internal form; blockPos: the byte offset
    // in the card encoding at which each block starts, in block order (the
    // header at 0); needle: what to look for. An empty needle finds nothing.
    Do4Find(const QString &text, const QList<qint32> &blockPos, const QString &needle);

    bool HasNext() const { return mNext >= 0; }
    // The next match; only when HasNext().
    Hit Next();
    // Every remaining match.
    QList<Hit> All();

private:
    void Advance(qsizetype to);
    static bool IsLineEnd(QChar c);
    qsizetype LineEnd(qsizetype from) const;

    QString mText;
    QList<qint32> mBlockPos;
    QString mNeedle;
    qsizetype mNext = -1; // start of the match Next() returns

    // Where the scan has got to: every count below holds up to mAt.
    qsizetype mAt = 0;
    qint64 mBytes = 0; // card bytes of the text before mAt
    int mLine = 0;
    qsizetype mLineStart = 0;
};
