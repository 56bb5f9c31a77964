#include "voice/SoundOutput.h"

#include "voice/SoundPlayer.h"
#include "voice/SoundSeam.h"

#include <QAudioSink>
#include <QCoreApplication>
#include <QIODevice>
#include <QList>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// Made and ended on the window thread only.
QThread *gThread = nullptr;
// On the sound thread only: the context of the calls that delete sinks, and
// the sinks stopped and not yet deleted.
QObject *gSinkEnder = nullptr;
QList<QAudioSink *> gEndedSinks;

void DeleteEndedSinks()
{
    while (!gEndedSinks.isEmpty()) {
        QAudioSink *sink = gEndedSinks.takeFirst();
        SoundSeam::BeforeSinkDeleted();
        // Qt's PulseAudio sink runs the thread's pending events in its
        // destructor: an output let go of meanwhile is deleted in there, with
        // no call into it under way.
        delete sink;
    }
}

class SoundThread : public QThread
{
protected:
    void run() override
    {
        QObject ender;
        gSinkEnder = &ender;
        exec();
        // The outputs let go of as the application ends, then their sinks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DeleteEndedSinks();
        gSinkEnder = nullptr;
    }
};

void EndThread()
{
    if (!gThread)
        return;
    gThread->quit();
    gThread->wait();
    delete gThread;
    gThread = nullptr;
}

// A stopped sink is deleted from a call of its own on the sound thread, never
// within a call into its output: its destructor may deliver that output's own
// deletion, which the window thread posts whenever it lets go of a sound.
void EndSink(QAudioSink *sink)
{
    if (QThread::currentThread() != gThread) {
        // The sound thread has ended, and no event of it is left to run.
        delete sink;
        return;
    }
    gEndedSinks.append(sink);
    QMetaObject::invokeMethod(
        gSinkEnder, [] { DeleteEndedSinks(); }, Qt::QueuedConnection);
}

QAudioFormat OutputFormat(const SoundFile::PcmFormat &pcm)
{
    QAudioFormat format;
    format.setSampleFormat(QAudioFormat::Int16);
    format.setSampleRate(pcm.sampleRate);
    format.setChannelCount(pcm.channelCount);
    return format;
}

} // namespace

SoundOutput::SoundOutput(const QAudioDevice &device, const SoundFile::Pcm &pcm, float volume)
    : mDevice(device)
    , mSamples(pcm.samples)
    , mFormat(pcm.format)
    , mDurationUs(pcm.DurationUs())
    , mVolume(volume)
{ }

SoundOutput::~SoundOutput()
{
    CloseSink();
}

QThread *SoundOutput::Thread()
{
    if (!gThread) {
        gThread = new SoundThread;
        gThread->setObjectName(QStringLiteral("Sound output"));
        gThread->start();
        qAddPostRoutine(EndThread);
    }
    return gThread;
}

void SoundOutput::Dispose(SoundOutput *output)
{
    if (!output)
        return;
    if (gThread)
        output->deleteLater();
    else
        delete output;
}

SoundOutput::Reading SoundOutput::Read() const
{
    const QMutexLocker lock(&mMutex);
    return mReading;
}

void SoundOutput::Start()
{
    if (const std::optional<Phase> failed = SoundSeam::FailedStart()) {
        Publish(*failed, 0);
        return;
    }
    const QAudioFormat format = OutputFormat(mFormat);
    // No parent: the sink may outlive its output until it is deleted.
    mSink = new QAudioSink(mDevice, format);
    mSink->setVolume(mVolume);
    mSink->setBufferSize(format.bytesForDuration(qint64(SoundPlayer::kBufferMs) * 1000));
    mInput = mSink->start();
    if (!mInput || mSink->state() == QAudio::StoppedState) {
        // Qt's output gives up on a server it has lost, and does not take it
        // up again when it comes back.
        const Phase phase
            = mSink->error() == QAudio::FatalError ? Phase::Unreachable : Phase::Refused;
        CloseSink();
        Publish(phase, 0);
        return;
    }
    mSince.start();
    mTick = new QTimer(this);
    mTick->setTimerType(Qt::PreciseTimer);
    mTick->setInterval(SoundPlayer::kPollMs);
    connect(mTick, &QTimer::timeout, this, &SoundOutput::Tick);
    Feed();
    Publish(Phase::Playing, 0);
    mTick->start();
}

void SoundOutput::SetVolume(float volume)
{
    mVolume = volume;
    if (mSink)
        mSink->setVolume(mVolume);
}

void SoundOutput::Feed()
{
    const qint64 frame = mFormat.BytesPerFrame();
    qint64 room = mSink->bytesFree();
    room -= room % frame;
    while (room > 0) {
        const qint64 left = mSamples.size() - mWritten;
        const char *from = nullptr;
        qint64 size = 0;
        if (left > 0) {
            from = mSamples.constData() + mWritten;
            size = std::min(room, left);
        } else {
            if (mSilence.size() < room)
                mSilence = QByteArray(qsizetype(room), '\0');
            from = mSilence.constData();
            size = room;
        }
        const qint64 taken = mInput->write(from, size);
        if (taken <= 0)
            break;
        mWritten += taken;
        room -= taken;
    }
}

qint64 SoundOutput::HeardUs() const
{
    // What the output still holds has not been heard; the rest of what it
    // took has. Its own clock also subtracts the delay of the device, but is
    // interpolated and runs on through a dropout: the lesser of the two.
    const qint64 held = std::clamp<qint64>(mSink->bufferSize() - mSink->bytesFree(), 0, mWritten);
    const qint64 takenUs = mFormat.DurationForBytes(mWritten - held);
    return std::min(mSink->processedUSecs(), takenUs);
}

void SoundOutput::Tick()
{
    if (!mSink)
        return;
    const Reading last = Read();
    if (mSink->state() == QAudio::StoppedState && mSink->error() != QAudio::NoError) {
        CloseSink();
        Publish(Phase::Broken, last.clockUs);
        return;
    }
    Feed();
    const qint64 clockUs = std::max(last.clockUs, HeardUs());
    const qint64 durationMs = mDurationUs / 1000;
    const qint64 lingerUs = qint64(SoundPlayer::kLingerMs) * 1000;
    Phase phase = last.phase;
    if (phase == Phase::Playing
        && (clockUs >= mDurationUs || mSince.elapsed() > durationMs + SoundPlayer::kStallMs))
        phase = Phase::Ended;
    Publish(phase, clockUs);
    // Kept past the end, since closing the output drops what it still holds.
    const bool heardOut = clockUs >= mDurationUs + lingerUs;
    const bool givenUp
        = mSince.elapsed() > durationMs + SoundPlayer::kLingerMs + SoundPlayer::kStallMs;
    if (phase == Phase::Ended && (heardOut || givenUp))
        CloseSink();
}

void SoundOutput::Publish(Phase phase, qint64 clockUs)
{
    bool changed = false;
    {
        const QMutexLocker lock(&mMutex);
        changed = mReading.phase != phase;
        mReading = {phase, clockUs};
    }
    if (changed)
        emit PhaseChanged();
}

void SoundOutput::CloseSink()
{
    if (mTick)
        mTick->stop();
    if (!mSink)
        return;
    QAudioSink *sink = std::exchange(mSink, nullptr);
    mInput = nullptr;
    // Silent at once; deleted once this call is over.
    sink->stop();
    EndSink(sink);
}
