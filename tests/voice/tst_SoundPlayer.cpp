#include "voice/SoundFile.h"
#include "voice/SoundOutput.h"
#include "voice/SoundPlayer.h"
#include "voice/SoundSeam.h"
#include "voice/VoiceCard.h"

#include "VoiceTestKit.h"
#include "app/TestFiles.h"
#include "support/AudioRecorder.h"
#include "support/AudioServer.h"
#include "support/StallCheck.h"
#include "support/ToneFiles.h"

#include <QtEndian>
#include <QtTest>

#include <QScopeGuard>

#include <atomic>
#include <memory>

#include <sys/stat.h>

using ToneFiles::Form;

Q_DECLARE_METATYPE(ToneFiles::Form)

namespace {

constexpr qint64 kMsNs = 1000000;
// What a tone played at full volume reaches in the recording: half of full scale.
constexpr int kFullPeak = 16384;
// Recorded past the reported end of a sound before it is measured.
constexpr qint64 kTailMs = 500;

// A 16-bit or 8-bit mono WAV header at 8 kHz followed by `dataBytes` of
// silence, laid down sparsely: a long sound without the time to write it.
bool WriteLongWav(const QString &path, int bits, qint64 dataBytes)
{
    const auto le32 = [](quint32 v) {
        QByteArray b(4, 0);
        qToLittleEndian(v, b.data());
        return b;
    };
    const auto le16 = [](quint16 v) {
        QByteArray b(2, 0);
        qToLittleEndian(v, b.data());
        return b;
    };
    const quint16 align = quint16(bits / 8);
    QByteArray head = "RIFF" + le32(quint32(36 + dataBytes)) + "WAVE";
    head += "fmt " + le32(16) + le16(1) + le16(1) + le32(8000) + le32(8000 * align) + le16(align)
        + le16(quint16(bits));
    head += "data" + le32(quint32(dataBytes));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(head) == head.size()
        && file.resize(head.size() + dataBytes);
}

// What the owner of a sound does at the moment its output's sink is deleted.
enum class Owner {
    PlaysAgain,
    Stops,
    ChangesTheVolume,
    LetsGo, // the window closes
};

// Returns once the sound thread has handled everything posted to it before.
bool SoundThreadCaughtUp()
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto *probe = new QObject;
    probe->moveToThread(SoundOutput::Thread());
    QMetaObject::invokeMethod(
        probe,
        [probe, done] {
            delete probe;
            *done = true;
        },
        Qt::QueuedConnection);
    return QTest::qWaitFor([done] { return done->load(); }, 60000);
}

} // namespace

Q_DECLARE_METATYPE(Owner)

// The one sound player on a private audio server whose output is recorded:
// every sample form a card's WAV file may hold is heard whole at its pitch or
// refused up front with the reason.
class tst_SoundPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void playsAFileFoundOnTheCard();
    void forms_data();
    void forms();
    void refused_data();
    void refused();
    void failedLoadDoesNotStick();
    void playingExactlyWhileItSounds();
    void stopSilencesAtOnce();
    void volumeScalesTheLevel_data();
    void volumeScalesTheLevel();
    void busyWindowThreadCutsNoHole_data();
    void busyWindowThreadCutsNoHole();
    void playAskedForWhileReading_data();
    void playAskedForWhileReading();
    void ownerActsWhileTheSinkIsDeleted_data();
    void ownerActsWhileTheSinkIsDeleted();

private:
    // Plays `player` to its end; what was heard of a 1 kHz tone.
    AudioRecorder::Heard PlayThrough(SoundPlayer &player, int volume);

    QTemporaryDir mCard;
    AudioServer mServer;
    std::unique_ptr<AudioRecorder> mRecorder;
};

void tst_SoundPlayer::initTestCase()
{
    QVERIFY(mCard.isValid());
    QVERIFY2(mServer.Start(), qPrintable(mServer.Error()));
    mRecorder = std::make_unique<AudioRecorder>(mServer);
    QVERIFY2(mRecorder->Start(), qPrintable(mRecorder->Error()));
    QVERIFY(SoundPlayer::HasAudioOutput());
}

AudioRecorder::Heard tst_SoundPlayer::PlayThrough(SoundPlayer &player, int volume)
{
    const qint64 from = AudioRecorder::NowNs();
    if (!player.Play(volume))
        return {};
    if (!QTest::qWaitFor([&] { return !player.IsPlaying(); },
            int(player.DurationMs()) + SoundPlayer::kStallMs + 60000))
        return {};
    const qint64 to = AudioRecorder::NowNs() + kTailMs * kMsNs;
    mRecorder->WaitUntilRecorded(to);
    return mRecorder->HeardBetween(from, to, 1000);
}

void tst_SoundPlayer::playsAFileFoundOnTheCard()
{
    WriteTestFile(mCard, "voice/english/roru_selif_05.wav", {});
    QVERIFY(ToneFiles::Write(mCard.filePath("voice/english/roru_selif_05.wav"), Form::Pcm16, {}));
    QVERIFY(QDir(mCard.path()).mkpath("voice/Ninshiki"));
    VoiceCard card;
    card.SetUpFromRoot(mCard.path());
    const QString path = card.FindRowFile(1, "english\\roru_selif_05.wav");
    QVERIFY(!path.isEmpty());
    SoundPlayer sound(path);
    QCOMPARE(sound.FilePath(), path);
    QVERIFY(sound.IsOpen());
    QVERIFY(!sound.IsPlaying());
    QSignalSpy changes(&sound, &SoundPlayer::StateChanged);
    const AudioRecorder::Heard heard = PlayThrough(sound, 100);
    QCOMPARE(sound.Volume(), 100);
    QVERIFY2(heard.ms >= 0.95 * 300, heard.Text().constData());
    QCOMPARE(changes.count(), 2); // started, ended
    QVERIFY(sound.Problem().isEmpty());
}

void tst_SoundPlayer::forms_data()
{
    QTest::addColumn<Form>("form");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::newRow("8-bit unsigned") << Form::Pcm8 << 8000 << 1;
    QTest::newRow("16-bit stereo at 44.1 kHz") << Form::Pcm16 << 44100 << 2;
    QTest::newRow("four channels mixed to one") << Form::Pcm16 << 8000 << 4;
    QTest::newRow("24-bit at 22.05 kHz") << Form::Pcm24 << 22050 << 1;
    QTest::newRow("32-bit integer") << Form::Pcm32 << 16000 << 1;
    QTest::newRow("32-bit float") << Form::Float32 << 11025 << 1;
    QTest::newRow("64-bit float") << Form::Float64 << 8000 << 2;
    QTest::newRow("extensible header") << Form::Extensible16 << 22050 << 1;
    QTest::newRow("IMA ADPCM") << Form::ImaAdpcm << 8000 << 1;
    QTest::newRow("MS ADPCM") << Form::MsAdpcm << 22050 << 1;
    QTest::newRow("mu-law") << Form::MuLaw << 8000 << 1;
    QTest::newRow("A-law") << Form::ALaw << 8000 << 1;
}

void tst_SoundPlayer::forms()
{
    QFETCH(Form, form);
    QFETCH(int, rate);
    QFETCH(int, channels);
    const QString path = mCard.filePath(QStringLiteral("%1.wav").arg(QTest::currentDataTag()));
    QVERIFY(ToneFiles::Write(path, form, {300, 1000, rate, channels}));
    QVERIFY(SoundFile::Check(path).isEmpty());
    SoundPlayer sound(path);
    QVERIFY2(sound.IsOpen(), qPrintable(sound.Problem()));
    // Encoders may pad the last block with silence, never shorten the sound.
    QVERIFY(sound.DurationMs() >= 299);
    const AudioRecorder::Heard heard = PlayThrough(sound, 100);
    qInfo("%s: %.0f of 300 ms heard at 1 kHz, peak %d", QTest::currentDataTag(), heard.ms,
        heard.peak);
    QVERIFY2(heard.ms >= 0.95 * 300, heard.Text().constData());
    QVERIFY2(heard.otherMs < 5, qPrintable(QString::number(heard.otherMs)));
    // Lossy codecs overshoot a little; a misread sample width would be far off.
    QVERIFY(std::abs(heard.peak - kFullPeak) < kFullPeak / 5);
}

void tst_SoundPlayer::refused_data()
{
    QTest::addColumn<QByteArray>("bytes"); // written as is, unless a form is given
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("problem");
    QTest::newRow("empty file") << QByteArray() << -1 << "is not a WAV sound file";
    QTest::newRow("broken header")
        << QByteArray("RIFF....WAVEjunk") << -1 << "samples that cannot be decoded";
    QTest::newRow("text") << QByteArray("not a sound at all") << -1 << "is not a WAV sound file";
    QTest::newRow("no samples") << QByteArray() << int(Form::NoSamples) << "holds no samples";
    QTest::newRow("codec no decoder knows")
        << QByteArray() << int(Form::UnknownCodec) << "samples that cannot be decoded";
    QTest::newRow("MPEG audio") << QByteArray() << int(Form::Mpeg)
                                << "cannot be decoded (MPEG audio, format 0x0055)";
    QTest::newRow("missing") << QByteArray() << -2 << "does not exist";
    QTest::newRow("folder") << QByteArray() << -3 << "is not a file but a folder";
    QTest::newRow("pipe") << QByteArray() << -4 << "is not a file but a pipe";
    // The limit counts decoded samples: an 8-bit file under it takes twice its size.
    QTest::newRow("8-bit, 40 MiB, past the limit once decoded")
        << QByteArray() << -5 << "its samples take 80 MiB, more than the 64 MiB a sound may take";
    QTest::newRow("16-bit, a little past the limit")
        << QByteArray() << -6 << "its samples take 65 MiB, more than the 64 MiB a sound may take";
}

void tst_SoundPlayer::refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, form);
    QFETCH(QString, problem);
    QString path = mCard.filePath(QStringLiteral("refused/%1.wav").arg(QTest::currentDataTag()));
    if (form == -1)
        WriteTestFile(mCard, "refused/" + QString(QTest::currentDataTag()) + ".wav", bytes);
    else if (form == -3)
        QVERIFY(QDir(mCard.path()).mkpath(QFileInfo(path).filePath()));
    else if (form == -4)
        QVERIFY(QDir(mCard.path()).mkpath("refused")
            && ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    else if (form == -5)
        QVERIFY(QDir(mCard.path()).mkpath("refused") && WriteLongWav(path, 8, 40 << 20));
    else if (form == -6)
        QVERIFY(QDir(mCard.path()).mkpath("refused")
            && WriteLongWav(path, 16, (qint64(64) << 20) + 2000));
    else if (form >= 0)
        QVERIFY(QDir(mCard.path()).mkpath("refused") && ToneFiles::Write(path, Form(form), {}));
    QVERIFY2(SoundFile::Check(path).contains(problem), qPrintable(SoundFile::Check(path)));
    SoundPlayer sound(path);
    QVERIFY(!sound.IsOpen());
    QVERIFY2(sound.Problem().contains(problem), qPrintable(sound.Problem()));
    QSignalSpy changes(&sound, &SoundPlayer::StateChanged);
    QVERIFY(!sound.Play(100));
    QVERIFY(!sound.IsPlaying());
    QVERIFY(sound.Problem().contains(problem));
}

void tst_SoundPlayer::failedLoadDoesNotStick()
{
    const QString path = mCard.filePath("again.wav");
    QVERIFY(ToneFiles::Write(path, Form::UnknownCodec, {}));
    QVERIFY(!SoundPlayer(path).IsOpen());
    QVERIFY(ToneFiles::Write(path, Form::Pcm16, {}));
    SoundPlayer sound(path);
    QVERIFY2(sound.IsOpen(), qPrintable(sound.Problem()));
    QVERIFY(PlayThrough(sound, 100).ms >= 0.95 * 300);
}

void tst_SoundPlayer::playingExactlyWhileItSounds()
{
    const QString path = mCard.filePath("second.wav");
    QVERIFY(ToneFiles::Write(path, Form::Pcm16, {1000}));
    SoundPlayer sound(path);
    QCOMPARE(sound.DurationUs(), 1000000);
    // Every answer to "playing?" with the clock it was read from; and the
    // clock when the end was reported.
    QList<QPair<bool, qint64>> answers;
    qint64 endedClockUs = -1;
    qint64 endedNs = 0;
    connect(&sound, &SoundPlayer::StateChanged, this, [&] {
        if (sound.IsPlaying())
            return;
        endedClockUs = sound.ClockUs();
        endedNs = AudioRecorder::NowNs();
    });
    const qint64 from = AudioRecorder::NowNs();
    QVERIFY(sound.Play(100));
    QVERIFY(QTest::qWaitFor(
        [&] {
            const bool playing = sound.IsPlaying();
            answers.append({playing, sound.ClockUs()});
            return endedNs != 0;
        },
        1000 + SoundPlayer::kStallMs + 60000));
    // Playing exactly while the output's clock is before the last sample.
    for (const auto &[playing, clockUs] : std::as_const(answers)) {
        QVERIFY2(playing == (clockUs < sound.DurationUs()),
            qPrintable(QStringLiteral("playing: %1 at %2 us").arg(playing).arg(clockUs)));
    }
    QVERIFY(answers.size() > 1 && answers.first().first);
    // The end is reported once the clock has passed the last sample, not
    // when the samples were merely handed over.
    QVERIFY2(endedClockUs >= sound.DurationUs(), qPrintable(QString::number(endedClockUs)));
    QVERIFY(mRecorder->WaitUntilRecorded(endedNs + kTailMs * kMsNs));
    const AudioRecorder::Heard heard
        = mRecorder->HeardBetween(from, endedNs + kTailMs * kMsNs, 1000);
    QVERIFY2(heard.ms >= 950 && heard.ms <= 1005, heard.Text().constData());
}

void tst_SoundPlayer::stopSilencesAtOnce()
{
    const QString path = mCard.filePath("long.wav");
    QVERIFY(ToneFiles::Write(path, Form::Pcm16, {10000}));
    SoundPlayer sound(path);
    const qint64 from = AudioRecorder::NowNs();
    QVERIFY(sound.Play(100));
    // Once the tone is heard, Stop ends it.
    QTRY_VERIFY_WITH_TIMEOUT(
        mRecorder->HeardBetween(from, AudioRecorder::NowNs(), 1000).ms > 100, 60000);
    QSignalSpy changes(&sound, &SoundPlayer::StateChanged);
    const qint64 stopped = AudioRecorder::NowNs();
    sound.Stop();
    QVERIFY(!sound.IsPlaying());
    QCOMPARE(changes.count(), 1);
    const qint64 stoppedAtMs = sound.ClockUs() / 1000;
    QVERIFY(stoppedAtMs > 0 && stoppedAtMs < 10000);
    // Measured from where the stop took effect in the recording: what the
    // output still held was heard, nothing after it.
    const AudioRecorder::Stopped after = mRecorder->HeardUntilStopped(from, stopped, 1000, 1000);
    qInfo("stopped at %lld ms of the sound, %.0f ms heard", stoppedAtMs, after.heard.ms);
    QCOMPARE(after.afterMs, 0.0);
    QCOMPARE(after.heard.runs, 1);
    QVERIFY2(after.heard.ms <= stoppedAtMs + SoundPlayer::kBufferMs + 100,
        after.heard.Text().constData());
}

void tst_SoundPlayer::volumeScalesTheLevel_data()
{
    QTest::addColumn<int>("volume");
    QTest::newRow("half") << 50;
    QTest::newRow("a quarter") << 25;
    QTest::newRow("beyond the scale") << 150;
}

void tst_SoundPlayer::volumeScalesTheLevel()
{
    QFETCH(int, volume);
    const QString path = mCard.filePath("level.wav");
    QVERIFY(ToneFiles::Write(path, Form::Pcm16, {}));
    SoundPlayer sound(path);
    const AudioRecorder::Heard heard = PlayThrough(sound, volume);
    QCOMPARE(sound.Volume(), std::clamp(volume, 0, 100));
    const int expected = kFullPeak * sound.Volume() / 100;
    QVERIFY2(
        std::abs(heard.peak - expected) < expected / 10, qPrintable(QString::number(heard.peak)));
    QVERIFY(heard.ms >= 0.95 * 300);
}

void tst_SoundPlayer::busyWindowThreadCutsNoHole_data()
{
    StallCheck::Rows();
}

void tst_SoundPlayer::busyWindowThreadCutsNoHole()
{
    QFETCH(int, busyMs);
    const QString path = mCard.filePath("held.wav");
    QVERIFY(ToneFiles::Write(path, Form::Pcm16, {StallCheck::kToneMs}));
    SoundPlayer sound(path);
    const qint64 from = AudioRecorder::NowNs();
    QVERIFY(sound.Play(100));
    QVERIFY(StallCheck::WaitUntilHeard(*mRecorder, from, StallCheck::kHeardBeforeMs));
    StallCheck::HoldThread(busyMs);
    QVERIFY(QTest::qWaitFor(
        [&] { return !sound.IsPlaying(); }, StallCheck::kToneMs + SoundPlayer::kStallMs + 60000));
    const qint64 endedNs = AudioRecorder::NowNs();
    const qint64 to = endedNs + kTailMs * kMsNs;
    QVERIFY(mRecorder->WaitUntilRecorded(to));
    const AudioRecorder::Heard heard = mRecorder->HeardBetween(from, to, 1000);
    qInfo("held up %d ms: %.0f ms heard in %d pieces, ended %lld ms after the last sample", busyMs,
        heard.ms, heard.runs, (endedNs - heard.endNs) / kMsNs);
    QVERIFY2(heard.runs == 1, heard.Text().constData());
    QVERIFY2(heard.ms >= 0.95 * StallCheck::kToneMs && heard.ms <= StallCheck::kToneMs + 5,
        heard.Text().constData());
    // Playing until the last sample was heard, not while the output's clock
    // ran on through a dropout.
    QVERIFY2(endedNs >= heard.endNs - StallCheck::kEndSlackNs,
        qPrintable(QString::number((heard.endNs - endedNs) / kMsNs)));
}

void tst_SoundPlayer::playAskedForWhileReading_data()
{
    QTest::addColumn<bool>("stopped");
    QTest::newRow("starts once read") << false;
    QTest::newRow("stopped before it was read") << true;
}

void tst_SoundPlayer::playAskedForWhileReading()
{
    QFETCH(bool, stopped);
    // A second of tone, then minutes of silence: seconds of decoding.
    const QString path = mCard.filePath("long.wav");
    QVERIFY(ToneFiles::WriteLong(path, {1000, 1000, 44100, 2}, qint64(60) << 20));
    SoundPlayer sound(path);
    QVERIFY2(sound.IsOpen(), qPrintable(sound.Problem()));
    QVERIFY(sound.IsLoading());
    QCOMPARE(sound.DurationMs(), (qint64(60) << 20) / 4 * 1000 / 44100);
    const qint64 from = AudioRecorder::NowNs();
    QVERIFY(sound.Play(100));
    // Playing as far as the window can tell: its caption offers to stop it.
    QVERIFY(sound.IsPlaying());
    if (stopped) {
        QSignalSpy changes(&sound, &SoundPlayer::StateChanged);
        sound.Stop();
        QCOMPARE(changes.count(), 1);
        QVERIFY(!sound.IsPlaying());
    }
    QTRY_VERIFY_WITH_TIMEOUT(!sound.IsLoading(), 60000);
    QVERIFY(sound.IsOpen());
    QCOMPARE(sound.IsPlaying(), !stopped);
    if (!stopped) {
        QVERIFY(StallCheck::WaitUntilHeard(*mRecorder, from, 950));
        sound.Stop();
        return;
    }
    const qint64 to = AudioRecorder::NowNs() + 1000 * kMsNs;
    QVERIFY(mRecorder->WaitUntilRecorded(to));
    const AudioRecorder::Heard heard = mRecorder->HeardBetween(from, to, 1000);
    QCOMPARE(heard.ms + heard.otherMs, 0.0);
}

void tst_SoundPlayer::ownerActsWhileTheSinkIsDeleted_data()
{
    QTest::addColumn<Owner>("owner");
    QTest::addColumn<bool>("stopFirst"); // the sink goes because of a Stop, not its end
    QTest::newRow("played again as the linger ends") << Owner::PlaysAgain << false;
    QTest::newRow("stopped as the linger ends") << Owner::Stops << false;
    QTest::newRow("volume changed as the linger ends") << Owner::ChangesTheVolume << false;
    QTest::newRow("let go as the linger ends") << Owner::LetsGo << false;
    QTest::newRow("played again as a stopped sound's sink goes") << Owner::PlaysAgain << true;
}

void tst_SoundPlayer::ownerActsWhileTheSinkIsDeleted()
{
    QFETCH(Owner, owner);
    QFETCH(bool, stopFirst);
    const QString path = mCard.filePath("short.wav");
    const int toneMs = stopFirst ? 10000 : 100;
    QVERIFY(ToneFiles::Write(path, Form::Pcm16, {toneMs}));
    auto sound = std::make_unique<SoundPlayer>(path);
    // The sound thread waits, about to delete the first sink, until the
    // window thread has acted: whatever the owner posted to the sound
    // thread is pending while the sink is deleted.
    std::atomic<int> deletions {0};
    bool acted = false;
    bool played = false;
    qint64 replayedNs = 0;
    SoundSeam::SetBeforeSinkDeleted([&] {
        if (deletions++ > 0)
            return;
        QMetaObject::invokeMethod(
            this,
            [&] {
                switch (owner) {
                case Owner::PlaysAgain:
                    replayedNs = AudioRecorder::NowNs();
                    played = sound->Play(100);
                    break;
                case Owner::Stops:
                    sound->Stop();
                    break;
                case Owner::ChangesTheVolume:
                    sound->SetVolume(30);
                    break;
                case Owner::LetsGo:
                    sound.reset();
                    break;
                }
                acted = true;
            },
            Qt::BlockingQueuedConnection);
    });
    const auto unhook = qScopeGuard([] { SoundSeam::SetBeforeSinkDeleted({}); });
    const qint64 from = AudioRecorder::NowNs();
    QVERIFY(sound->Play(100));
    if (stopFirst) {
        QVERIFY(StallCheck::WaitUntilHeard(*mRecorder, from, 100));
        sound->Stop();
    }
    QTRY_VERIFY_WITH_TIMEOUT(acted, 60000);
    QVERIFY(SoundThreadCaughtUp());
    if (owner == Owner::LetsGo) {
        QVERIFY(!sound);
        return;
    }
    QVERIFY(sound->Problem().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!sound->IsPlaying(), 60000);
    if (owner == Owner::ChangesTheVolume)
        QCOMPARE(sound->Volume(), 30);
    if (owner != Owner::PlaysAgain)
        return;
    QVERIFY(played);
    // The play asked for meanwhile is heard whole, and its own sink goes in turn.
    QTRY_VERIFY_WITH_TIMEOUT(deletions.load() >= 2, 60000);
    QVERIFY(SoundThreadCaughtUp());
    const qint64 to = AudioRecorder::NowNs() + kTailMs * kMsNs;
    QVERIFY(mRecorder->WaitUntilRecorded(to));
    const AudioRecorder::Heard heard = mRecorder->HeardBetween(replayedNs, to, 1000);
    // What a stopped output still held may sound on after the stop.
    QVERIFY2(heard.ms >= 95 && (stopFirst || heard.ms <= 105), heard.Text().constData());
    QVERIFY(sound->Problem().isEmpty());
}

QTEST_MAIN(tst_SoundPlayer)
#include "tst_SoundPlayer.moc"
