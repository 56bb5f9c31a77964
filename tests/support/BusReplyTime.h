#pragma once

#include "link/LineArbiter.h"

#include <QByteArray>
#include <QList>
#include <QMutex>

#include <map>

// The servo line's reply time while a simulated bus answers. The bus model
// runs in the test's own process, mostly on the very thread the line waits
// on, so a busy machine can hold its answer up past any reply time though
// nothing on the line was late. While a model exists, an exchange's wait
// ends when the model that read its request has said all it will say to it
// (its replies, however late or split, or nothing at all), not by the clock.
class BusReplyTime : public LineArbiter::WaitSeam
{
public:
    // An exchange whose wait a bus ends.
    struct Waiter
    {
        LineArbiter *line = nullptr;
        quint64 lineKey = 0; // tells a line from a later one at the same address
        quint64 exchange = 0;
    };

    // Lives as long as the process: lines may still forget themselves at exit.
    static BusReplyTime &Get();

    // A bus model comes or goes. The seam is set while one exists; when the
    // last goes, every wait still watched ends, as nothing will answer it now.
    void BusAdded();
    void BusRemoved();

    // A bus has read `packet`: the exchanges that wait for a reply to it. A
    // bus takes them before it answers, since an answered line may ask again.
    QList<Waiter> Take(const QByteArray &packet);
    // The bus has said all it will say to them: their waits end, each on its
    // line's own thread.
    void End(const QList<Waiter> &waiters);

    void Awaiting(LineArbiter *line, quint64 exchange, const QByteArray &request) override;
    void Forget(LineArbiter *line) override;

private:
    BusReplyTime() = default;
    void EndLocked(const QList<Waiter> &waiters);

    struct Watch
    {
        quint64 exchange = 0;
        QByteArray request;
    };

    QMutex mMutex;
    std::map<LineArbiter *, quint64> mLines; // each line heard from, by its key
    std::map<LineArbiter *, Watch> mWatches; // a line waits for one reply at a time
    quint64 mLastKey = 0;
    int mBuses = 0;
};
