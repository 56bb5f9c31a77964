#pragma once

#include "support/AudioRecorder.h"
#include "support/CaptionLog.h"
#include "support/ReplayCheck.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QtTest>

#include <functional>

// The window thread held up while a sound plays, as a long file read, a
// decode or a slow dialog holds it: the sound goes on whole all the same.
namespace StallCheck {

// The tone played, and how much of it is heard before the thread is held up.
inline constexpr int kToneMs = 1000;
inline constexpr int kHeardBeforeMs = 400;
// The recording's times and the window's ticks are each a few milliseconds
// late; a caption that turned to "Play" this much before the last sample is
// still taken to have waited for it.
inline constexpr qint64 kEndSlackNs = 20 * ReplayCheck::kMsNs;

// Generous: the window thread answers its timers while a sound is decoded.
inline constexpr qint64 kLongestStillMs = 250;

// Keeps the calling thread busy for `ms`: a deliberate stall, not a wait.
inline void HoldThread(int ms)
{
    QElapsedTimer held;
    held.start();
    while (held.elapsed() < ms) { }
}

// How long the window thread is held up, column "busyMs".
inline void Rows()
{
    QTest::addColumn<int>("busyMs");
    QTest::newRow("300 ms") << 300;
    QTest::newRow("700 ms") << 700;
    QTest::newRow("3.6 s") << 3600;
}

// Waits until `ms` of the 1 kHz tone started at `fromNs` have been recorded.
inline bool WaitUntilHeard(AudioRecorder &recorder, qint64 fromNs, int ms)
{
    return QTest::qWaitFor(
        [&] { return recorder.HeardBetween(fromNs, AudioRecorder::NowNs(), 1000).ms >= ms; },
        ReplayCheck::kPatienceMs);
}

// Plays a 1 kHz tone of kToneMs through a window's Play button, holds the
// window thread up for `busyMs` once kHeardBeforeMs of it has been heard, and
// checks that the tone was heard in one piece, whole and once, and that the
// window's caption read "Stop" until its last sample had been heard.
inline void Check(AudioRecorder &recorder, QAbstractButton *button, QTimer *timer, int busyMs,
    const std::function<void()> &click)
{
    CaptionLog log(timer, button);
    QTRY_COMPARE_WITH_TIMEOUT(button->text(), QStringLiteral("Play"), ReplayCheck::kPatienceMs);
    const qint64 from = AudioRecorder::NowNs();
    click();
    QVERIFY(WaitUntilHeard(recorder, from, kHeardBeforeMs));
    HoldThread(busyMs);
    auto ended = [&] {
        for (const CaptionLog::Tick &tick : log.From(from)) {
            if (tick.caption == QStringLiteral("Play"))
                return tick.ns;
        }
        return qint64(0);
    };
    QTRY_VERIFY_WITH_TIMEOUT(ended() != 0, ReplayCheck::kPatienceMs);
    const qint64 endTick = ended();
    const qint64 to = endTick + ReplayCheck::kTailMs * ReplayCheck::kMsNs;
    QVERIFY(recorder.WaitUntilRecorded(to));
    const AudioRecorder::Heard heard = recorder.HeardBetween(from, to, 1000);
    qInfo("held up %d ms: %.0f of %d ms heard in %d pieces, \"Play\" %lld ms after the last "
          "sample",
        busyMs, heard.ms, kToneMs, heard.runs, (endTick - heard.endNs) / ReplayCheck::kMsNs);
    QVERIFY2(heard.runs == 1, heard.Text().constData());
    QVERIFY2(heard.ms >= 0.95 * kToneMs && heard.ms <= kToneMs + 5, heard.Text().constData());
    QVERIFY2(endTick >= heard.endNs - kEndSlackNs,
        qPrintable(QStringLiteral("the caption read \"Play\" %1 ms before the last sample")
                       .arg((heard.endNs - endTick) / ReplayCheck::kMsNs)));
}

// The longest the window thread stood still while it ran: the largest gap
// between two ticks of a 50 ms timer.
class Meter : public QObject
{
public:
    static constexpr int kTickMs = 50;

    Meter()
    {
        mTimer.setInterval(kTickMs);
        QObject::connect(&mTimer, &QTimer::timeout, this,
            [this] { mLongestMs = std::max(mLongestMs, mSince.restart()); });
        mSince.start();
        mTimer.start();
    }

    // Counts the gap up to now as well, so a stall that has not yet let a tick
    // through is not missed.
    qint64 LongestMs() const { return std::max(mLongestMs, mSince.elapsed()); }

private:
    QTimer mTimer;
    QElapsedTimer mSince;
    qint64 mLongestMs = 0;
};

} // namespace StallCheck
