#include "support/BusReplyTime.h"

#include <QMetaObject>
#include <QMutexLocker>

BusReplyTime &BusReplyTime::Get()
{
    static BusReplyTime *const seam = new BusReplyTime;
    return *seam;
}

void BusReplyTime::BusAdded()
{
    const QMutexLocker lock(&mMutex);
    if (mBuses++ == 0)
        LineArbiter::SetWaitSeam(this);
}

void BusReplyTime::BusRemoved()
{
    const QMutexLocker lock(&mMutex);
    if (--mBuses > 0)
        return;
    LineArbiter::SetWaitSeam(nullptr);
    QList<Waiter> waiters;
    for (const auto &[line, watch] : mWatches)
        waiters.append({line, mLines[line], watch.exchange});
    mWatches.clear();
    EndLocked(waiters);
}

QList<BusReplyTime::Waiter> BusReplyTime::Take(const QByteArray &packet)
{
    const QMutexLocker lock(&mMutex);
    QList<Waiter> waiters;
    for (auto it = mWatches.begin(); it != mWatches.end();) {
        if (it->second.request != packet) {
            ++it;
            continue;
        }
        waiters.append({it->first, mLines[it->first], it->second.exchange});
        it = mWatches.erase(it);
    }
    return waiters;
}

void BusReplyTime::End(const QList<Waiter> &waiters)
{
    const QMutexLocker lock(&mMutex);
    EndLocked(waiters);
}

void BusReplyTime::EndLocked(const QList<Waiter> &waiters)
{
    for (const Waiter &waiter : waiters) {
        // A line gone (or another at its address) hears nothing; a live one
        // cannot go before the call is posted, as it forgets itself under the lock.
        const auto line = mLines.find(waiter.line);
        if (line == mLines.end() || line->second != waiter.lineKey)
            continue;
        // From the event loop: the bus may be in the middle of reading, and
        // the line's result handlers may ask it again at once.
        QMetaObject::invokeMethod(
            waiter.line,
            [target = waiter.line, exchange = waiter.exchange] { target->EndWait(exchange); },
            Qt::QueuedConnection);
    }
}

void BusReplyTime::Awaiting(LineArbiter *line, quint64 exchange, const QByteArray &request)
{
    const QMutexLocker lock(&mMutex);
    mLines.try_emplace(line, ++mLastKey);
    mWatches[line] = {exchange, request};
}

void BusReplyTime::Forget(LineArbiter *line)
{
    const QMutexLocker lock(&mMutex);
    mLines.erase(line);
    mWatches.erase(line);
}
