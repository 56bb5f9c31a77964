#include "voice/SoundFile.h"
#include "voice/SoundPlayer.h"
#include "voice/VoiceCard.h"

#include "VoiceTestKit.h"
#include "app/TestFiles.h"
#include "support/AudioRecorder.h"
#include "support/AudioServer.h"
#include "support/ToneFiles.h"

#include <QtTest>

#include <memory>

using ToneFiles::Form;

Q_DECLARE_METATYPE(ToneFiles::Form)

namespace {

constexpr qint64 kMsNs = 1000000;
// What a tone played at full volume reaches in the recording: half of full scale.
constexpr int kFullPeak = 16384;

} // namespace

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
            int(player.DurationMs()) + SoundPlayer::kStallMs + 2000))
        return {};
    const qint64 to = AudioRecorder::NowNs() + 100 * kMsNs;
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
    QTest::newRow("missing") << QByteArray() << -2 << "does not exist";
    QTest::newRow("folder") << QByteArray() << -3 << "is not a file";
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
    qint64 endedNs = 0;
    connect(&sound, &SoundPlayer::StateChanged, this, [&] {
        if (!sound.IsPlaying())
            endedNs = AudioRecorder::NowNs();
    });
    const qint64 from = AudioRecorder::NowNs();
    QVERIFY(sound.Play(100));
    QVERIFY(sound.IsPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(endedNs != 0, 1000 + SoundPlayer::kStallMs + 2000);
    QVERIFY(mRecorder->WaitUntilRecorded(endedNs + 100 * kMsNs));
    const AudioRecorder::Heard heard = mRecorder->HeardBetween(from, endedNs + 100 * kMsNs, 1000);
    QVERIFY2(heard.ms >= 950, heard.Text().constData());
    // The end is reported once the last sample was heard, and soon after.
    const qint64 lateMs = (endedNs - heard.endNs) / kMsNs;
    qInfo("the end was reported %lld ms after the last sample was heard", lateMs);
    QVERIFY2(lateMs >= -20 && lateMs <= 100, qPrintable(QString::number(lateMs)));
}

void tst_SoundPlayer::stopSilencesAtOnce()
{
    const QString path = mCard.filePath("long.wav");
    QVERIFY(ToneFiles::Write(path, Form::Pcm16, {2000}));
    SoundPlayer sound(path);
    const qint64 from = AudioRecorder::NowNs();
    QVERIFY(sound.Play(100));
    // Once the tone is heard, Stop ends it.
    QTRY_VERIFY_WITH_TIMEOUT(
        mRecorder->HeardBetween(from, AudioRecorder::NowNs(), 1000).ms > 100, 3000);
    QSignalSpy changes(&sound, &SoundPlayer::StateChanged);
    const qint64 stopped = AudioRecorder::NowNs();
    sound.Stop();
    QVERIFY(!sound.IsPlaying());
    QCOMPARE(changes.count(), 1);
    QVERIFY(mRecorder->WaitUntilRecorded(stopped + 1000 * kMsNs));
    const AudioRecorder::Heard after
        = mRecorder->HeardBetween(stopped + 100 * kMsNs, stopped + 1000 * kMsNs, 1000);
    QCOMPARE(after.ms, 0.0);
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

QTEST_GUILESS_MAIN(tst_SoundPlayer)
#include "tst_SoundPlayer.moc"
