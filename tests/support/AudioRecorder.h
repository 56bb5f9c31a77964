#pragma once

#include <QList>
#include <QObject>
#include <QProcess>

class AudioServer;

// Records the private server's sink as it plays, through its monitor, one
// channel at the server's rate, and knows when each sample was heard on the
// process's test clock, so a window's captions can be set against the sound.
class AudioRecorder : public QObject
{
    Q_OBJECT

public:
    explicit AudioRecorder(const AudioServer &server, QObject *parent = nullptr);
    ~AudioRecorder() override;

    // The process's test clock, in nanoseconds.
    static qint64 NowNs();

    // Starts recording and waits until the first samples arrive; false with Error().
    bool Start();
    QString Error() const { return mError; }

    const QList<qint16> &Samples() const { return mSamples; }
    qint64 Count() const { return mSamples.size(); }
    // When sample `index` was played, on the test clock.
    qint64 TimeOfNs(qint64 index) const;
    // The first sample played at or after `ns` on the test clock.
    qint64 IndexAt(qint64 ns) const;
    // Runs the event loop until the recording reaches what was played at `ns`.
    bool WaitUntilRecorded(qint64 ns);

    struct Heard
    {
        double ms = 0; // of sound at the pitch asked for
        qint64 firstNs = 0; // where the first of it was heard
        qint64 endNs = 0; // where the last of it ended
        int peak = 0;
        double otherMs = 0; // of sound at any other pitch
        int runs = 0; // stretches at the pitch: more than one means gaps

        // For a failure message.
        QByteArray Text() const;
    };
    // What sounded at `hz` between two times of the test clock.
    Heard HeardBetween(qint64 fromNs, qint64 toNs, double hz) const;

    // What sounded at `hz` from `fromNs` on, once the recording holds
    // `silenceMs` after the last of it: a sound is measured whole however late
    // the machine let it start or end.
    Heard HeardToTheEnd(qint64 fromNs, double hz, int silenceMs);

    struct Stopped
    {
        Heard heard; // at the pitch, from the play to where the stop took effect
        double afterMs = 0; // of sound at any pitch in the silence that should follow
    };
    // For a sound started at `fromNs` and stopped at `stoppedNs`: what was heard
    // of it, up to the end of its last stretch in the recording (where the stop
    // took effect, however late the server acted on it), and what sounded in the
    // `silenceMs` after that end.
    Stopped HeardUntilStopped(qint64 fromNs, qint64 stoppedNs, double hz, int silenceMs);

private:
    void Take();

    const AudioServer &mServer;
    QProcess mParec;
    QByteArray mPartial;
    QList<qint16> mSamples;
    // The test clock time of sample 0: the earliest arrival seen, less the
    // samples before it, so the pipe's delays do not shift the sound later.
    qint64 mStartNs = std::numeric_limits<qint64>::max();
    QString mError;
};
