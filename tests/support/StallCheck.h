#pragma once

#include "support/AudioRecorder.h"
#include "support/CaptionLog.h"
#include "support/ReplayCheck.h"
#include "voice/SoundFile.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

// The window thread held up while a sound plays, as a long file read, a
// decode or a slow dialog holds it: the sound goes on whole all the same. And
// the thread a sound is decoded on, which no window's may be.
namespace StallCheck {

// The tone played, and how much of it is heard before the thread is held up.
inline constexpr int kToneMs = 1000;
inline constexpr int kHeardBeforeMs = 400;
// The recording's times and the window's ticks are each a few milliseconds
// late; a caption that turned to "Play" this much before the last sample is
// still taken to have waited for it.
inline constexpr qint64 kEndSlackNs = 20 * ReplayCheck::kMsNs;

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

// Where sounds are decoded while it lives: counts the chunks decoded on the
// window thread and on any other. A decoding may be held back before its next
// chunk, so a test sees the window while the sound is still being read; a
// chunk on the window thread is only counted, never held, so a window that
// decodes on its own thread is caught instead of stuck. One at a time.
class DecodeThreads
{
public:
    DecodeThreads()
    {
        Shared &shared = State();
        shared.onWindow = 0;
        shared.elsewhere = 0;
        SoundFile::SetChunkHook(&Chunk);
    }

    ~DecodeThreads()
    {
        SoundFile::SetChunkHook(nullptr);
        Release();
    }

    DecodeThreads(const DecodeThreads &) = delete;
    DecodeThreads &operator=(const DecodeThreads &) = delete;

    int OnWindowThread() const { return State().onWindow; }
    int Elsewhere() const { return State().elsewhere; }

    // From now on a decoding off the window thread waits after its chunk.
    void Hold()
    {
        const std::lock_guard<std::mutex> lock(State().mutex);
        State().held = true;
    }

    void Release()
    {
        Shared &shared = State();
        {
            const std::lock_guard<std::mutex> lock(shared.mutex);
            shared.held = false;
        }
        shared.released.notify_all();
    }

private:
    struct Shared
    {
        std::atomic<int> onWindow {0};
        std::atomic<int> elsewhere {0};
        std::mutex mutex;
        std::condition_variable released;
        bool held = false;
    };

    // Outlives every decoding thread that may still call the hook.
    static Shared &State()
    {
        static Shared shared;
        return shared;
    }

    static void Chunk()
    {
        Shared &shared = State();
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
            ++shared.onWindow;
            return;
        }
        ++shared.elsewhere;
        std::unique_lock<std::mutex> lock(shared.mutex);
        shared.released.wait(lock, [&shared] { return !shared.held; });
    }
};

} // namespace StallCheck
