#pragma once

#include <QHash>
#include <QList>

#include <optional>

// The Back/Fore history of selected blocks, by block ID, oldest first.
class EditHistory
{
public:
    // A block was selected: unless it is the current entry, the entries ahead
    // of the position are dropped and the block becomes the newest entry.
    void Visit(qint32 id);
    bool CanBack() const;
    bool CanFore() const;
    // Moves the position one entry back (or forward) and gives that entry's
    // ID; nothing when the position would leave the history.
    std::optional<qint32> Back();
    std::optional<qint32> Fore();

    // The blocks were renumbered: entries follow their blocks to the new IDs;
    // entries of blocks that no longer exist are dropped.
    void Remap(const QHash<qint32, qint32> &newIDOf);
    // A block was deleted: its entries go, so a later block that takes its ID
    // is not mistaken for it.
    void Drop(qint32 id);

    const QList<qint32> &mForeBackList() const { return mList; }
    int mForeBackNum() const { return mNum; }

private:
    // Removes entries refused by keep, then neighbours that became equal,
    // keeping the position on the entry it was on (or the nearest older one).
    template <typename Keep>
    void Filter(Keep keep);

    QList<qint32> mList;
    int mNum = -1;
};
