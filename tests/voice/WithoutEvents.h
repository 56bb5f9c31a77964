#pragma once

#include <QDeadlineTimer>
#include <QThread>

#include <functional>

// Waits for `done` without running the window thread's event loop, so no
// timer of a window can tick meanwhile and a click that follows meets the
// window as the wait left it: the order a user's quick click makes, forced.
// False when it is still not done after `patienceMs`, a guard against a hang.
inline bool WaitWithoutEvents(const std::function<bool()> &done, int patienceMs)
{
    const QDeadlineTimer deadline(patienceMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(1);
    }
    return true;
}
