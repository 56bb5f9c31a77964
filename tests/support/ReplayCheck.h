#pragma once

#include "support/AudioRecorder.h"
#include "support/CaptionLog.h"

#include <QAbstractButton>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace ReplayCheck {

inline constexpr qint64 kMsNs = 1000000;
// The caption follows the sound on the window's 200 ms tick; the end of a
// sound is known a few milliseconds after its last sample was heard.
inline constexpr qint64 kCaptionLateMs = 300;

// Plays one sound of `toneMs` (a 1 kHz tone) `plays` times through a window's
// Play/Stop button, each time once the caption is back at "Play": every play
// is heard whole, the caption reads "Stop" while it sounds and "Play" again
// within 300 ms of its end.
inline void Check(AudioRecorder &recorder, QAbstractButton *button, QTimer *timer, int toneMs,
    int plays, const std::function<void()> &click)
{
    CaptionLog log(timer, button);
    for (int play = 1; play <= plays; ++play) {
        const QByteArray which = "play " + QByteArray::number(play) + ": ";
        QTRY_COMPARE_WITH_TIMEOUT(button->text(), QStringLiteral("Play"), toneMs + 5000);
        const qint64 from = AudioRecorder::NowNs();
        click();
        QTRY_COMPARE_WITH_TIMEOUT(button->text(), QStringLiteral("Stop"), 2000);
        QTRY_COMPARE_WITH_TIMEOUT(button->text(), QStringLiteral("Play"), toneMs + 5000);
        const qint64 captionPlay = log.FirstAt(from, QStringLiteral("Play"));
        QVERIFY(captionPlay != 0);
        QVERIFY(recorder.WaitUntilRecorded(captionPlay + 50 * kMsNs));
        const AudioRecorder::Heard heard
            = recorder.HeardBetween(from, captionPlay + 50 * kMsNs, 1000);
        QVERIFY2(heard.ms >= 0.95 * toneMs, qPrintable(which + heard.Text()));
        const qint64 lateMs = (captionPlay - heard.endNs) / kMsNs;
        // A tick far more than 200 ms after the one before means the event loop stood still.
        const qint64 tickGapMs = (captionPlay - log.Before(captionPlay)) / kMsNs;
        QVERIFY2(lateMs <= kCaptionLateMs,
            qPrintable(which + "\"Play\" came " + QByteArray::number(lateMs) + " ms after the end, "
                + QByteArray::number(tickGapMs) + " ms after the tick before it"));
        QVERIFY2(log.OtherBetween(heard.firstNs + 200 * kMsNs, heard.endNs, "Stop") == 0,
            qPrintable(which + "the caption read \"Play\" while the sound played"));
        qInfo("%s%.0f of %d ms heard, \"Play\" %lld ms after the end", which.constData(), heard.ms,
            toneMs, lateMs);
    }
}

} // namespace ReplayCheck
