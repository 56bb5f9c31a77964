#pragma once

#include "voice/SoundFile.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class QAudioSink;
class QIODevice;

// One WAV file, decoded when it is opened, played at a volume of 0 to 100 on
// the default audio output: the one player of the voice player, the sound
// window and the motion window. Every play gets a fresh output that is fed the
// samples and then silence, and the sound counts as playing until the output's
// clock has passed its last sample, so even the shortest sound is heard whole
// and "playing" is reported exactly while it sounds: each question reads the
// clock anew. Destroying it stops it.
class SoundPlayer : public QObject
{
    Q_OBJECT

public:
    // How often the output's clock is read while the sound plays.
    static constexpr int kPollMs = 5;
    // Samples the output holds ahead: enough to ride out a busy moment of the
    // event loop that feeds it, little enough for a volume change to be heard soon.
    static constexpr int kBufferMs = 300;
    // An output whose clock stands still this long past the sound's end is given up.
    static constexpr int kStallMs = 3000;
    // The output is kept this long past the sound's end on its own clock: the
    // clock is interpolated between the audio server's reports and may run
    // ahead of what was heard, and closing the output drops what it still holds.
    static constexpr int kLingerMs = 300;

    explicit SoundPlayer(const QString &path, QObject *parent = nullptr);
    // The file as a check has already loaded it, so it is not decoded again.
    SoundPlayer(const QString &path, const SoundFile::Pcm &pcm, QObject *parent = nullptr);
    ~SoundPlayer() override;

    QString FilePath() const { return mPath; }
    // False when the file cannot be decoded; Problem() says why.
    bool IsOpen() const { return mPcm.ok(); }
    // Playing until the output's clock, read now, has passed the last sample.
    bool IsPlaying() const;
    qint64 DurationMs() const { return mPcm.DurationUs() / 1000; }
    qint64 DurationUs() const { return mPcm.DurationUs(); }
    // The output's clock as IsPlaying() or the end of the play last read it:
    // how much of the sound had been heard, in microseconds; 0 before a play.
    qint64 ClockUs() const { return mClockUs; }
    // Why the file cannot be played, or why its last play did not start or
    // broke off, as a sentence for the window; empty otherwise.
    QString Problem() const { return mProblem; }

    // Plays from the first sample, also when the sound is playing already.
    // False when nothing plays (no audio output, no sound); Problem() says why.
    bool Play(int volume);
    void Stop();
    void SetVolume(int volume);
    int Volume() const { return mVolume; }

    // The output level (0.0 to 1.0) for a volume of 0 to 100.
    static float OutputVolume(int volume);
    // Whether the machine has an audio output to play on.
    static bool HasAudioOutput();
    static QString NoOutputText();

signals:
    // The sound started, ended or was stopped, or a play failed.
    void StateChanged();

private:
    void Poll();
    void Release();

    QString mPath;
    SoundFile::Pcm mPcm;
    QString mProblem;
    int mVolume = 0;
    // The output of the play under way and the samples it reads; null between plays.
    QAudioSink *mSink = nullptr;
    QTimer mPoll;
    QElapsedTimer mSince;
    mutable qint64 mClockUs = 0;
    // The play under way has been heard to its end; its output lingers.
    bool mEnded = false;
};
