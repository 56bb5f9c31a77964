/*
 * Keeps the Back/Fore history as a list of block IDs and a position in it, -1 when the list is
 * empty. Visit cuts off what lies ahead of the position and appends. Back and Fore only move the
 * position. Remap and Drop rewrite the list through Filter, which also merges neighbouring equal
 * IDs.
 */
#include "do4/editor/EditHistory.h"

void EditHistory::Visit(qint32 id)
{
    if (mNum >= 0 && mList[mNum] == id)
        return;
    // With mNum at -1 this empties the list; otherwise it drops the entries ahead of the position,
    // e.g. [4,6,9] at 0 visiting 8 becomes [4,8] at 1.
    mList.resize(mNum + 1);
    mList.append(id);
    mNum = static_cast<int>(mList.size()) - 1;
}

bool EditHistory::CanBack() const
{
    return mNum >= 1 && mNum <= mList.size() - 1;
}

bool EditHistory::CanFore() const
{
    return mNum < mList.size() - 1;
}

std::optional<qint32> EditHistory::Back()
{
    if (!CanBack())
        return std::nullopt;
    return mList[--mNum];
}

std::optional<qint32> EditHistory::Fore()
{
    if (!CanFore())
        return std::nullopt;
    return mList[++mNum];
}

template <typename Keep>
void EditHistory::Filter(Keep keep)
{
    QList<qint32> kept;
    int num = -1;
    for (qsizetype i = 0; i < mList.size(); ++i) {
        const std::optional<qint32> id = keep(mList[i]);
        if (id && (kept.isEmpty() || kept.last() != *id))
            kept.append(*id);
        if (i == mNum)
            num = static_cast<int>(kept.size()) - 1;
    }
    mList = kept;
    // If every entry up to the old position was dropped, num stays -1 and the position goes to the
    // first kept entry; e.g. [5,7,5] at 2 with 7 dropped becomes [5] at 0.
    mNum = kept.isEmpty() ? -1 : std::max(num, 0);
}

void EditHistory::Remap(const QHash<qint32, qint32> &newIDOf)
{
    Filter([&newIDOf](qint32 id) -> std::optional<qint32> {
        const auto found = newIDOf.constFind(id);
        return found == newIDOf.constEnd() ? std::nullopt : std::optional<qint32>(*found);
    });
}

void EditHistory::Drop(qint32 id)
{
    Filter([id](qint32 entry) -> std::optional<qint32> {
        return entry == id ? std::nullopt : std::optional<qint32>(entry);
    });
}
