#pragma once

#include "voice/SoundFile.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QByteArray>
#include <QElapsedTimer>
#include <QMutex>
#include <QObject>

class QAudioSink;
class QIODevice;
class QThread;
class QTimer;

// One play of decoded samples on an audio output, fed from the sound thread
// so that however long the window thread is busy, the output never runs dry:
// the samples, then silence until the last of them has been heard. It reads
// how much has been heard from the samples the output has taken and still
// holds, since the output's own clock runs on through a dropout. Made on the
// window thread, moved to Thread(), started there with Start(); Read() may be
// called from any thread. Its audio sink is deleted after the call that let it
// go, since Qt's sink runs the thread's pending events as it is deleted: no
// output is deleted while a call into it is under way.
class SoundOutput : public QObject
{
    Q_OBJECT

public:
    enum class Phase {
        Starting, // not yet on the output
        Playing,
        Ended, // heard to its end, or given up on a clock that stood still
        Refused, // the output would not take it
        Unreachable, // the audio server could not be reached
        Broken, // the output failed while it played
    };
    struct Reading
    {
        Phase phase = Phase::Starting;
        // Heard so far, in microseconds of the sound.
        qint64 clockUs = 0;
    };

    SoundOutput(const QAudioDevice &device, const SoundFile::Pcm &pcm, float volume);
    ~SoundOutput() override;

    // The thread every output is fed on, started when first asked for and
    // ended with the application.
    static QThread *Thread();
    // Ends an output from the window thread: on the sound thread, or at once
    // once that thread has ended.
    static void Dispose(SoundOutput *output);

    Reading Read() const;

    // On the sound thread.
    void Start();
    void SetVolume(float volume);

signals:
    // The phase changed; emitted on the sound thread.
    void PhaseChanged();

private:
    void Tick();
    void Feed();
    qint64 HeardUs() const;
    void Publish(Phase phase, qint64 clockUs);
    void CloseSink();

    const QAudioDevice mDevice;
    const QByteArray mSamples;
    const SoundFile::PcmFormat mFormat;
    const qint64 mDurationUs;
    float mVolume;

    QAudioSink *mSink = nullptr;
    QIODevice *mInput = nullptr;
    QTimer *mTick = nullptr;
    QByteArray mSilence;
    // Bytes the output has taken: samples first, then silence.
    qint64 mWritten = 0;
    QElapsedTimer mSince;

    mutable QMutex mMutex;
    Reading mReading;
};
