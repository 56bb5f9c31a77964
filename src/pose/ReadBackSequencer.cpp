/*
 * Walks a caller-owned queue of servo IDs: Start fills it, Next names its head without removing
 * it, and TimedOut moves that head into the silent list. mPending 0 means nothing is asked. Stop
 * keeps the silent list and recorded angles; only Start clears them.
 */
#include "pose/ReadBackSequencer.h"

#include "common/Common.h"

void ReadBackSequencer::Start(QList<int> &queue, const QList<int> &ids)
{
    queue = ids;
    mActive = !ids.isEmpty();
    mPending = 0;
    mSilent.clear();
    mRead.fill(std::nullopt);
}

void ReadBackSequencer::Stop(QList<int> &queue)
{
    queue.clear();
    mActive = false;
    mPending = 0;
}

std::optional<int> ReadBackSequencer::Next(const QList<int> &queue)
{
    if (!mActive)
        return std::nullopt;
    if (queue.isEmpty()) {
        mActive = false;
        mPending = 0;
        return std::nullopt;
    }
    mPending = queue.first();
    return mPending;
}

void ReadBackSequencer::TimedOut(QList<int> &queue)
{
    // A timeout with no pending request is ignored.
    if (!mActive || mPending == 0)
        return;
    if (!queue.isEmpty() && queue.first() == mPending)
        queue.removeFirst();
    mSilent.append(mPending);
    mPending = 0;
}

bool ReadBackSequencer::Acceptable(int id, int angle)
{
    return id >= 1 && id <= Common::kServoCount && angle >= -1500 && angle <= 1500;
}

void ReadBackSequencer::Record(int id, int angle)
{
    // IDs outside 1 to kServoCount are dropped.
    if (id >= 1 && id <= Common::kServoCount)
        mRead[id - 1] = angle;
}

std::optional<int> ReadBackSequencer::RecordedAngle(int id) const
{
    if (id < 1 || id > Common::kServoCount)
        return std::nullopt;
    return mRead[id - 1];
}
