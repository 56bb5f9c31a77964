/*
 * Records a running AudioServer's sink through a parec child process and keeps every sample it
 * played, with an estimate of when sample 0 sounded on a process-wide monotonic clock. Start
 * launches parec and spins the event loop until data flows. From then on Take runs on each
 * readyReadStandardOutput, appending samples and refining that start time. TimeOfNs and IndexAt
 * convert between sample indexes and clock times. The waits and the Heard queries build on them,
 * spinning the event loop in 10 ms steps so Take keeps running while they wait, and stopping early
 * if parec exits.
 */
#include "support/AudioRecorder.h"

#include "support/AudioServer.h"
#include "support/ToneAnalysis.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <cstring>

#include <signal.h>
#include <sys/prctl.h>

namespace {

// The child goes with this process, also when a test crashes before its
// destructors run.
void EndWithParent()
{
    // Runs in the child between fork and exec; the kernel then sends SIGTERM when the thread that
    // started it ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
}

constexpr int kLimitMs = 15000;
// How long a sound may take to be heard out on a busy machine.
constexpr int kPatienceMs = 60000;

// Started on the first call and shared by every recorder, so all nanosecond times are measured
// from one zero.
const QElapsedTimer &Clock()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    return clock;
}

} // namespace

AudioRecorder::AudioRecorder(const AudioServer &server, QObject *parent)
    : QObject(parent)
    , mServer(server)
{
    // Touching the clock here starts it no later than the recorder, before any sample time is
    // computed.
    Clock();
    connect(&mParec, &QProcess::readyReadStandardOutput, this, &AudioRecorder::Take);
}

// Asks parec to end, and kills it if it has not gone within 5 s.
AudioRecorder::~AudioRecorder()
{
    if (mParec.state() == QProcess::NotRunning)
        return;
    mParec.terminate();
    if (!mParec.waitForFinished(5000)) {
        mParec.kill();
        mParec.waitForFinished(5000);
    }
}

qint64 AudioRecorder::NowNs()
{
    return Clock().nsecsElapsed();
}

bool AudioRecorder::Start()
{
    mParec.setProcessEnvironment(mServer.ClientEnvironment());
    mParec.setChildProcessModifier(EndWithParent);
    // stderr stays apart from stdout, so parec's messages never mix into the sample bytes and can
    // be quoted when Start fails.
    mParec.setProcessChannelMode(QProcess::SeparateChannels);
    mParec.start(QStringLiteral("parec"),
        {QStringLiteral("--device=") + AudioServer::MonitorName(), QStringLiteral("--raw"),
            QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
            QStringLiteral("--rate=%1").arg(AudioServer::kRate),
            QStringLiteral("--latency-msec=5")});
    if (!mParec.waitForStarted(kLimitMs)) {
        mError = QStringLiteral("the recorder did not start: ") + mParec.errorString();
        return false;
    }
    QSignalSpy finished(&mParec, &QProcess::finished);
    const QElapsedTimer waited = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // finished.wait both sleeps and runs the event loop, which is what lets Take fill mSamples;
    // the loop also stops if parec exits.
    while (mSamples.isEmpty() && finished.isEmpty() && waited.elapsed() < kLimitMs)
        finished.wait(10);
    if (mSamples.isEmpty()) {
        mError = QStringLiteral("the recorder got no sound from the server: ")
            + QString::fromLocal8Bit(mParec.readAllStandardError());
        return false;
    }
    return true;
}

void AudioRecorder::Take()
{
    const qint64 now = NowNs();
    // A read may end inside a sample: whole samples are moved out and an odd last byte waits in
    // mPartial. With 4801 bytes buffered, 2400 samples are copied and one byte stays.
    mPartial += mParec.readAllStandardOutput();
    const qsizetype whole = mPartial.size() / 2;
    const qsizetype at = mSamples.size();
    mSamples.resize(at + whole);
    std::memcpy(mSamples.data() + at, mPartial.constData(), size_t(whole) * 2);
    mPartial.remove(0, whole * 2);
    // Each read implies a start time: its arrival less the length of everything recorded so far.
    // At 48000 Hz, 48000 samples arriving at 1.2 s imply 0.2 s; keeping the minimum keeps the
    // reading least delayed by the pipe.
    mStartNs = std::min(mStartNs, now - mSamples.size() * 1000000000LL / AudioServer::kRate);
}

qint64 AudioRecorder::TimeOfNs(qint64 index) const
{
    // At 48000 Hz, index 24000 lies 500,000,000 ns after sample 0.
    return mStartNs + index * 1000000000LL / AudioServer::kRate;
}

qint64 AudioRecorder::IndexAt(qint64 ns) const
{
    // Times before sample 0 give index 0.
    return std::max<qint64>(0, (ns - mStartNs) * AudioServer::kRate / 1000000000LL);
}

bool AudioRecorder::WaitUntilRecorded(qint64 ns)
{
    // The spy exists before the loop, so an exit of parec during the wait is seen; the result is
    // true only once the sample at IndexAt(ns) exists.
    QSignalSpy finished(&mParec, &QProcess::finished);
    const qint64 limit = NowNs() + qint64(kLimitMs) * 1000000;
    while (Count() <= IndexAt(ns) && NowNs() < limit && finished.isEmpty())
        finished.wait(10);
    return Count() > IndexAt(ns);
}

AudioRecorder::Heard AudioRecorder::HeardBetween(qint64 fromNs, qint64 toNs, double hz) const
{
    Heard heard;
    // Runs not at hz add only to otherMs. Matching runs add their length and raise the run count
    // and peak; endNs moves to the latest one, while firstNs comes from the first.
    const QList<ToneAnalysis::Run> runs
        = ToneAnalysis::Runs(mSamples, IndexAt(fromNs), IndexAt(toNs), AudioServer::kRate);
    for (const ToneAnalysis::Run &run : runs) {
        if (ToneAnalysis::HeardMs({run}, hz, AudioServer::kRate) == 0) {
            heard.otherMs += run.Ms(AudioServer::kRate);
            continue;
        }
        if (heard.ms == 0)
            heard.firstNs = TimeOfNs(run.first);
        heard.endNs = TimeOfNs(run.end);
        heard.ms += run.Ms(AudioServer::kRate);
        ++heard.runs;
        heard.peak = std::max(heard.peak, run.peak);
    }
    return heard;
}

AudioRecorder::Heard AudioRecorder::HeardToTheEnd(qint64 fromNs, double hz, int silenceMs)
{
    const qint64 silenceNs = qint64(silenceMs) * 1000000;
    QSignalSpy finished(&mParec, &QProcess::finished);
    const qint64 limit = NowNs() + qint64(kPatienceMs) * 1000000;
    for (;;) {
        // Re-measured over everything recorded so far on each pass. With silenceMs 500, a tone
        // ending at T is returned once the recording reaches T + 500 ms. Otherwise it gives up
        // after kPatienceMs or when parec exits, returning what it has.
        const Heard heard = HeardBetween(fromNs, TimeOfNs(Count()), hz);
        const bool ended = heard.ms > 0 && TimeOfNs(Count()) - heard.endNs >= silenceNs;
        if (ended || NowNs() > limit || !finished.isEmpty())
            return heard;
        finished.wait(10);
    }
}

AudioRecorder::Stopped AudioRecorder::HeardUntilStopped(
    qint64 fromNs, qint64 stoppedNs, double hz, int silenceMs)
{
    const qint64 silenceNs = qint64(silenceMs) * 1000000;
    // Two passes: first find where the last stretch at hz ends within silenceMs of the stop,
    // falling back to stoppedNs when none was heard, then wait for the silence after that end.
    // Stopped at 1.000 s with 300 ms of silence and a tone lasting to 1.050 s, the second wait
    // reaches 1.350 s.
    WaitUntilRecorded(stoppedNs + silenceNs);
    Stopped stopped;
    const Heard sofar = HeardBetween(fromNs, stoppedNs + silenceNs, hz);
    const qint64 endNs = sofar.ms > 0 ? sofar.endNs : stoppedNs;
    WaitUntilRecorded(endNs + silenceNs);
    stopped.heard = HeardBetween(fromNs, endNs, hz);
    // From the millisecond after the end: the end's own slot may sound still,
    // as sample times round to either side of it.
    const qint64 slotNs = 2000000;
    const Heard after = HeardBetween(endNs + slotNs, endNs + silenceNs, hz);
    // Any pitch in that window counts, since nothing should sound there.
    stopped.afterMs = after.ms + after.otherMs;
    return stopped;
}

QByteArray AudioRecorder::Heard::Text() const
{
    return QByteArray::number(ms) + " ms heard in " + QByteArray::number(runs) + " pieces, "
        + QByteArray::number(otherMs) + " ms at other pitches";
}
