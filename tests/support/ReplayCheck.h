#pragma once

#include "support/AudioRecorder.h"
#include "support/CaptionLog.h"

#include <QAbstractButton>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace ReplayCheck {

inline constexpr qint64 kMsNs = 1000000;
// Waits for what the code controls, never for how soon the event loop runs:
// on a busy machine its ticks come late, and that is not the code's fault.
inline constexpr int kPatienceMs = 60000;
// Recorded past the end of a sound before it is measured, so a late sample is
// counted, not missed.
inline constexpr qint64 kTailMs = 500;

// Plays one sound of `toneMs` (a 1 kHz tone) `plays` times through a window's
// Play/Stop button, each time once the caption is back at "Play". Every play
// is heard whole and once, and the caption follows the output's clock at every
// tick of the window's timer: "Stop" while the clock is before the last
// sample, "Play" from the first tick after it has passed it. `clockUs` gives
// the sound's clock as the window last read it, `endUs` the sound's length.
inline void Check(AudioRecorder &recorder, QAbstractButton *button, QTimer *timer, int toneMs,
    int plays, const std::function<void()> &click, const std::function<qint64()> &clockUs,
    qint64 endUs)
{
    CaptionLog log(timer, button, clockUs);
    int ticksWhilePlaying = 0;
    for (int play = 1; play <= plays; ++play) {
        const QByteArray which = "play " + QByteArray::number(play) + ": ";
        QTRY_COMPARE_WITH_TIMEOUT(button->text(), QStringLiteral("Play"), kPatienceMs);
        const qint64 from = AudioRecorder::NowNs();
        click();
        // The first tick that saw the clock past the end.
        auto ended = [&] {
            for (const CaptionLog::Tick &tick : log.From(from)) {
                if (tick.clockUs >= endUs)
                    return tick.ns;
            }
            return qint64(0);
        };
        QTRY_VERIFY_WITH_TIMEOUT(ended() != 0, kPatienceMs);
        const qint64 endTick = ended();
        QVERIFY(recorder.WaitUntilRecorded(endTick + kTailMs * kMsNs));
        int ticksToEnd = 0;
        for (const CaptionLog::Tick &tick : log.From(from)) {
            const bool playing = tick.clockUs >= 0 && tick.clockUs < endUs;
            const QString expected = playing ? QStringLiteral("Stop") : QStringLiteral("Play");
            QVERIFY2(tick.caption == expected,
                qPrintable(which + "a tick read \"" + tick.caption.toUtf8()
                    + "\" with the clock at " + QByteArray::number(tick.clockUs) + " of "
                    + QByteArray::number(endUs) + " us"));
            ticksWhilePlaying += playing ? 1 : 0;
            ticksToEnd += tick.ns < endTick ? 1 : 0;
        }
        const AudioRecorder::Heard heard
            = recorder.HeardBetween(from, endTick + kTailMs * kMsNs, 1000);
        QVERIFY2(heard.ms >= 0.95 * toneMs, qPrintable(which + heard.Text()));
        QVERIFY2(
            heard.ms <= toneMs + 5, qPrintable(which + "heard more than once: " + heard.Text()));
        qInfo("%s%.0f of %d ms heard, \"Play\" at tick %d after the click", which.constData(),
            heard.ms, toneMs, ticksToEnd + 1);
    }
    // A sound of a second spans several ticks: the caption was seen reading
    // "Stop" while it sounded, not only checked when it could not.
    QVERIFY(ticksWhilePlaying > 0);
}

} // namespace ReplayCheck
