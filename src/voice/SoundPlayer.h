#pragma once

#include "voice/SoundFile.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>

class SoundOutput;

// One WAV file played at a volume of 0 to 100 on the default audio output:
// the one player of the voice player, the sound window and the motion window.
// The file's header is read when it is opened, so a file that cannot be
// played is refused at once; its samples are decoded off the window thread,
// and a play asked for meanwhile starts when they are ready. Every play gets
// a fresh output fed on the sound thread (SoundOutput), so a busy window
// thread cuts no hole into it, and the sound counts as playing until its last
// sample has been heard: each question reads the output anew. Destroying it
// stops it and abandons a decoding under way.
class SoundPlayer : public QObject
{
    Q_OBJECT

public:
    // How often the sound thread feeds the output and reads how much was heard.
    static constexpr int kPollMs = 5;
    // Samples the output holds ahead: enough to ride out a busy moment of the
    // thread that feeds it, little enough for a volume change to be heard soon.
    static constexpr int kBufferMs = 300;
    // An output whose clock stands still this long past the sound's end is given up.
    static constexpr int kStallMs = 3000;
    // The output is kept this long past the sound's end on its own clock, since
    // closing the output drops what it still holds.
    static constexpr int kLingerMs = 300;

    explicit SoundPlayer(const QString &path, QObject *parent = nullptr);
    // The file as a check has already loaded it, so it is not decoded again.
    SoundPlayer(const QString &path, const SoundFile::Pcm &pcm, QObject *parent = nullptr);
    ~SoundPlayer() override;

    QString FilePath() const { return mPath; }
    // False when the file cannot be decoded; Problem() says why.
    bool IsOpen() const { return mOpen; }
    // The samples are still being decoded.
    bool IsLoading() const { return mLoading; }
    // How much of the file has been decoded, 0 to 100.
    int LoadPercent() const;
    // What a window shows while the samples are decoded.
    QString LoadingText() const;
    // Playing until the last sample has been heard, read now; also while a
    // play waits for the samples to be decoded.
    bool IsPlaying() const;
    qint64 DurationMs() const { return DurationUs() / 1000; }
    qint64 DurationUs() const;
    // How much of the sound had been heard, in microseconds, as IsPlaying() or
    // the end of the play last read it; 0 before a play.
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
    // The sound started, ended or was stopped, or a play failed (also for want
    // of samples that turned out undecodable).
    void StateChanged();
    // The decoding has ended, the samples ready or not.
    void Decoded();

private:
    void Loaded();
    void StartOutput();
    void OutputChanged(int play);
    void Release();
    void SetFileProblem(const QString &clause);

    QString mPath;
    SoundFile::Pcm mPcm;
    // The header's length, until the samples are decoded.
    qint64 mHeaderUs = 0;
    bool mOpen = false;
    bool mLoading = false;
    QFutureWatcher<SoundFile::Pcm> mLoad;
    QString mProblem;
    int mVolume = 0;
    // A play was asked for while the samples were being decoded.
    bool mPlayWhenLoaded = false;
    // The output of the play under way, on the sound thread; null between plays.
    SoundOutput *mOutput = nullptr;
    // Counts plays, so that news from an output already let go is not taken
    // for the current one's.
    int mPlays = 0;
    mutable qint64 mClockUs = 0;
    // The play under way has been reported heard to its end; its output lingers.
    bool mEnded = false;
};
