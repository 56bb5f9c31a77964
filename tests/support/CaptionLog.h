#pragma once

#include "support/AudioRecorder.h"

#include <QAbstractButton>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

// The caption a window's timer leaves on its button at every tick, with the
// sound's clock as that tick saw it and the time on the test clock. Made after
// the window, so its handler runs after the window's own, in the same tick:
// it sees the caption that tick set and the clock reading it was set from.
class CaptionLog : public QObject
{
public:
    struct Tick
    {
        qint64 ns = 0;
        QString caption;
        qint64 clockUs = -1; // -1: no sound
    };

    // `clockUs` gives the window's sound's clock as last read (-1 for no sound).
    CaptionLog(QTimer *timer, QAbstractButton *button, std::function<qint64()> clockUs = {})
    {
        connect(timer, &QTimer::timeout, this, [this, button, clockUs] {
            mTicks.append({AudioRecorder::NowNs(), button->text(), clockUs ? clockUs() : -1});
        });
    }

    const QList<Tick> &Ticks() const { return mTicks; }

    // The ticks at or after `ns`.
    QList<Tick> From(qint64 ns) const
    {
        QList<Tick> from;
        for (const Tick &tick : mTicks) {
            if (tick.ns >= ns)
                from.append(tick);
        }
        return from;
    }

private:
    QList<Tick> mTicks;
};
