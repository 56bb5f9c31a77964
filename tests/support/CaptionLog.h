#pragma once

#include "support/AudioRecorder.h"

#include <QAbstractButton>
#include <QList>
#include <QObject>
#include <QTimer>

// The caption a window's timer leaves on its button at every tick, with the
// time on the test clock. Made after the window, so its handler runs after
// the window's own and sees the caption that tick set.
class CaptionLog : public QObject
{
public:
    struct Tick
    {
        qint64 ns = 0;
        QString caption;
    };

    CaptionLog(QTimer *timer, QAbstractButton *button)
    {
        connect(timer, &QTimer::timeout, this, [this, button] {
            mTicks.append({AudioRecorder::NowNs(), button->text()});
        });
    }

    // The first tick at or after `ns` that showed `caption`; 0 for none.
    qint64 FirstAt(qint64 ns, const QString &caption) const
    {
        for (const Tick &tick : mTicks) {
            if (tick.ns >= ns && tick.caption == caption)
                return tick.ns;
        }
        return 0;
    }

    // The tick before the one at `ns`; 0 for none.
    qint64 Before(qint64 ns) const
    {
        qint64 before = 0;
        for (const Tick &tick : mTicks) {
            if (tick.ns < ns)
                before = tick.ns;
        }
        return before;
    }

    // The first tick in [from, to) that did not show `caption`; 0 for none.
    qint64 OtherBetween(qint64 from, qint64 to, const QString &caption) const
    {
        for (const Tick &tick : mTicks) {
            if (tick.ns >= from && tick.ns < to && tick.caption != caption)
                return tick.ns;
        }
        return 0;
    }

private:
    QList<Tick> mTicks;
};
