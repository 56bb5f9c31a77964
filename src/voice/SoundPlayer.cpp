#include "voice/SoundPlayer.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QCoreApplication>
#include <QFileInfo>
#include <QIODevice>
#include <QMediaDevices>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

QAudioFormat OutputFormat(const SoundFile::PcmFormat &pcm)
{
    QAudioFormat format;
    format.setSampleFormat(QAudioFormat::Int16);
    format.setSampleRate(pcm.sampleRate);
    format.setChannelCount(pcm.channelCount);
    return format;
}

// The samples, then silence for as long as the output asks: an output that
// ran dry would stop before the last samples it holds were heard.
class PaddedSource : public QIODevice
{
public:
    explicit PaddedSource(const QByteArray &samples)
        : mSamples(samples)
    { }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override
    {
        return std::numeric_limits<int>::max() + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 left = std::clamp<qint64>(mSamples.size() - mAt, 0, maxSize);
        std::memcpy(data, mSamples.constData() + mAt, size_t(left));
        std::memset(data + left, 0, size_t(maxSize - left));
        mAt += left;
        return maxSize;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray mSamples;
    qint64 mAt = 0;
};

} // namespace

SoundPlayer::SoundPlayer(const QString &path, QObject *parent)
    : SoundPlayer(path, SoundFile::Load(path), parent)
{ }

SoundPlayer::SoundPlayer(const QString &path, const SoundFile::Pcm &pcm, QObject *parent)
    : QObject(parent)
    , mPath(path)
    , mPcm(pcm)
{
    if (!mPcm.ok())
        mProblem = QStringLiteral("\"%1\" %2.").arg(QFileInfo(path).fileName(), mPcm.problem);
    mPoll.setInterval(kPollMs);
    connect(&mPoll, &QTimer::timeout, this, &SoundPlayer::Poll);
}

SoundPlayer::~SoundPlayer()
{
    Release();
}

bool SoundPlayer::Play(int volume)
{
    SetVolume(volume);
    Release();
    if (!IsOpen()) {
        emit StateChanged();
        return false;
    }
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        mProblem = NoOutputText();
        emit StateChanged();
        return false;
    }
    const QAudioFormat format = OutputFormat(mPcm.format);
    mSink = new QAudioSink(device, format);
    auto *source = new PaddedSource(mPcm.samples);
    source->setParent(mSink);
    source->open(QIODevice::ReadOnly);
    mSink->setVolume(OutputVolume(mVolume));
    mSink->setBufferSize(format.bytesForDuration(qint64(kBufferMs) * 1000));
    mSink->start(source);
    if (mSink->state() == QAudio::StoppedState) {
        Release();
        mProblem = QStringLiteral("The audio output refused the sound.");
        emit StateChanged();
        return false;
    }
    mProblem.clear();
    mClockUs = 0;
    mEnded = false;
    mSince.start();
    mPoll.start();
    emit StateChanged();
    return true;
}

void SoundPlayer::Stop()
{
    if (!mSink)
        return;
    // After the end has been reported, only the lingering output goes.
    const bool wasPlaying = !mEnded;
    Release();
    if (wasPlaying)
        emit StateChanged();
}

void SoundPlayer::Release()
{
    mPoll.stop();
    if (!mSink)
        return;
    // Where the sound stood when it ended or was stopped.
    mClockUs = mSink->processedUSecs();
    mSink->stop();
    // An output runs the event loop while it is destroyed, so it must not go
    // inside a window's destructor or a handler: it goes at the loop's next
    // turn, or with the application if the loop does not turn again.
    mSink->setParent(QCoreApplication::instance());
    mSink->deleteLater();
    mSink = nullptr;
}

void SoundPlayer::Poll()
{
    if (!mSink)
        return;
    if (mSink->state() == QAudio::StoppedState && mSink->error() != QAudio::NoError) {
        mProblem = QStringLiteral("The audio output broke off the sound.");
        Stop();
        return;
    }
    if (!mEnded) {
        if (IsPlaying())
            return;
        mEnded = true;
        emit StateChanged();
        return;
    }
    mClockUs = mSink->processedUSecs();
    const bool heardOut = mClockUs >= mPcm.DurationUs() + qint64(kLingerMs) * 1000;
    if (heardOut || mSince.elapsed() > DurationMs() + kLingerMs + kStallMs)
        Release();
}

bool SoundPlayer::IsPlaying() const
{
    if (!mSink || mEnded)
        return false;
    // The output's clock is the time of the sample being heard, so the sound
    // ends when the clock passes its last sample, not when the samples have
    // merely been handed over.
    mClockUs = mSink->processedUSecs();
    const bool heard = mClockUs >= mPcm.DurationUs();
    const bool stalled = mSince.elapsed() > DurationMs() + kStallMs;
    return !heard && !stalled;
}

void SoundPlayer::SetVolume(int volume)
{
    mVolume = std::clamp(volume, 0, 100);
    if (mSink)
        mSink->setVolume(OutputVolume(mVolume));
}

float SoundPlayer::OutputVolume(int volume)
{
    return std::clamp(volume, 0, 100) / 100.0f;
}

bool SoundPlayer::HasAudioOutput()
{
    return !QMediaDevices::defaultAudioOutput().isNull();
}

QString SoundPlayer::NoOutputText()
{
    return QStringLiteral("There is no audio output.");
}
