#include "voice/SoundPlayer.h"
#include "voice/SoundSeam.h"

#include "support/AudioServer.h"
#include "support/ToneFiles.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// Waits for what the code controls, never for how soon the event loop runs.
constexpr int kPatienceMs = 60000;
const QString kUnreachable = QStringLiteral(
    "The audio server cannot be reached; once it runs again, restart the program to hear sounds.");

} // namespace

// The one sound player when its private audio server stops under it, and
// starts again: each play says what to do, and no output is deleted while a
// call into it is still under way. The functions run in order: the server
// stops in the first and starts again in the last, since Qt's audio output
// does not take up a server it has lost for good.
class tst_SoundServerLost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void brokenOffAsTheServerStops();
    void refusedWhileTheServerIsGone();
    void serverStartedAgain();

private:
    // Plays again at the first sink deleted from now on, while the sound
    // thread waits in that deletion; `played` is set once it has.
    void PlayAgainAsTheSinkIsDeleted(SoundPlayer *sound, bool *played);

    AudioServer mServer;
    QTemporaryDir mDir;
    QString mTone;
    std::atomic<int> mDeletions {0};
};

void tst_SoundServerLost::initTestCase()
{
    QVERIFY2(mServer.Start(), qPrintable(mServer.Error()));
    QVERIFY(mDir.isValid());
    mTone = mDir.filePath(QStringLiteral("tone.wav"));
    QVERIFY(ToneFiles::Write(mTone, ToneFiles::Form::Pcm16, {10000}));
    QVERIFY(SoundPlayer::HasAudioOutput());
}

void tst_SoundServerLost::cleanup()
{
    SoundSeam::SetBeforeSinkDeleted({});
}

void tst_SoundServerLost::PlayAgainAsTheSinkIsDeleted(SoundPlayer *sound, bool *played)
{
    mDeletions = 0;
    SoundSeam::SetBeforeSinkDeleted([this, sound, played] {
        if (mDeletions++ > 0)
            return;
        QMetaObject::invokeMethod(
            this,
            [sound, played] {
                sound->Play(100);
                *played = true;
            },
            Qt::BlockingQueuedConnection);
    });
}

void tst_SoundServerLost::brokenOffAsTheServerStops()
{
    SoundPlayer sound(mTone);
    QVERIFY(sound.Play(100));
    QTRY_VERIFY_WITH_TIMEOUT(sound.IsPlaying() && sound.ClockUs() > 0, kPatienceMs);
    bool played = false;
    PlayAgainAsTheSinkIsDeleted(&sound, &played);
    QVERIFY2(mServer.Stop(), qPrintable(mServer.Error()));
    // The broken output's sink is deleted with the play asked for meanwhile
    // pending; that play finds no server.
    QTRY_VERIFY_WITH_TIMEOUT(played, kPatienceMs);
    QTRY_VERIFY_WITH_TIMEOUT(mDeletions >= 2, kPatienceMs);
    QTRY_COMPARE_WITH_TIMEOUT(sound.Problem(), kUnreachable, kPatienceMs);
    QVERIFY(!sound.IsPlaying());
}

void tst_SoundServerLost::refusedWhileTheServerIsGone()
{
    QVERIFY2(mServer.Stop(), qPrintable(mServer.Error()));
    SoundPlayer sound(mTone);
    bool played = false;
    PlayAgainAsTheSinkIsDeleted(&sound, &played);
    // Refused as it starts; while the refused sink is deleted the sound is
    // played again, and refused again.
    QVERIFY(sound.Play(100));
    QTRY_VERIFY_WITH_TIMEOUT(played, kPatienceMs);
    QTRY_VERIFY_WITH_TIMEOUT(mDeletions >= 2, kPatienceMs);
    QTRY_COMPARE_WITH_TIMEOUT(sound.Problem(), kUnreachable, kPatienceMs);
    QVERIFY(!sound.IsPlaying());
    // Every later play says the same, not merely that it was refused.
    QSignalSpy changes(&sound, &SoundPlayer::StateChanged);
    QVERIFY(sound.Play(100));
    QVERIFY(sound.Problem().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(changes.count(), 2, kPatienceMs); // started, refused
    QCOMPARE(sound.Problem(), kUnreachable);
    QVERIFY(!sound.IsPlaying());
}

void tst_SoundServerLost::serverStartedAgain()
{
    QVERIFY2(mServer.Start(), qPrintable(mServer.Error()));
    QVERIFY(SoundPlayer::HasAudioOutput());
    // Qt's audio output gives up on a server it has lost unless it is back
    // within moments: the play is heard, or says that the program must be
    // restarted, never merely that it was refused.
    const QString path = mDir.filePath(QStringLiteral("short.wav"));
    QVERIFY(ToneFiles::Write(path, ToneFiles::Form::Pcm16, {300}));
    SoundPlayer sound(path);
    QSignalSpy changes(&sound, &SoundPlayer::StateChanged);
    QVERIFY(sound.Play(100));
    QTRY_COMPARE_WITH_TIMEOUT(changes.count(), 2, kPatienceMs); // started, ended or refused
    QVERIFY(!sound.IsPlaying());
    qInfo("after the server started again: \"%s\"", qPrintable(sound.Problem()));
    QVERIFY2(
        sound.Problem().isEmpty() || sound.Problem() == kUnreachable, qPrintable(sound.Problem()));
}

QTEST_MAIN(tst_SoundServerLost)
#include "tst_SoundServerLost.moc"
