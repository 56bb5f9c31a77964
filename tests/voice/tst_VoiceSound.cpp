/*
 * Writes a set of sound and non-sound files into one temporary card in initTestCase, shared by
 * every test, and checks VoiceSound against them: whether a file counts as PCM WAV, whether a
 * sound opens it, what Play does with and without an audio output, and how volumes are clamped and
 * scaled. A file that fails IsPcmWav must also leave its sound closed and never playing.
 */
#include "voice/VoiceCard.h"
#include "voice/VoiceSound.h"

#include "VoiceTestKit.h"
#include "app/TestFiles.h"

#include <QtTest>

// Playing a WAV file found on a card tree. Where the machine has no audio
// output, the sound still has to open the file and report that it does not play.
class tst_VoiceSound : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void playsAFileFoundOnTheCard();
    void noSoundIsNotOpen_data();
    void noSoundIsNotOpen();
    void pcmHeaders();
    void volume();

private:
    // Kept for the whole run so the files from initTestCase stay on disk for every test;
    // pcmHeaders adds one more.
    QTemporaryDir mCard;
};

void tst_VoiceSound::initTestCase()
{
    QVERIFY(mCard.isValid());
    // An empty byte array writes a zero-length file.
    WriteTestFile(mCard, "voice/Ninshiki/NF01.wav", {});
    WriteTestFile(mCard, "voice/english/roru_selif_05.wav", VoiceTestKit::ToneWav(300));
    // Only the RIFF and WAVE tags are right; no valid chunks follow them.
    WriteTestFile(mCard, "voice/670.wav", "RIFF....WAVEjunk");
    WriteTestFile(mCard, "voice/671.wav", "not a sound at all");
    // A header without samples, and one whose samples are compressed (format 2).
    WriteTestFile(mCard, "voice/672.wav", VoiceTestKit::ToneWav(0));
    QByteArray adpcm = VoiceTestKit::ToneWav(20);
    // In the canonical WAV layout the format code sits at offset 20; the tests take ToneWav to
    // write that layout.
    adpcm[20] = 2;
    WriteTestFile(mCard, "voice/673.wav", adpcm);
}

void tst_VoiceSound::playsAFileFoundOnTheCard()
{
    VoiceCard card;
    card.SetUpFromRoot(mCard.path());
    // The file is reached through the card with a backslash file text, as a table row would give
    // it.
    const QString path = card.FindRowFile(1, "english\\roru_selif_05.wav");
    QVERIFY(!path.isEmpty());

    VoiceSound sound(path);
    QCOMPARE(sound.FilePath(), path);
    QVERIFY(sound.IsOpen());
    QVERIFY(!sound.IsPlaying());
    // Play takes the volume and keeps it, even when nothing plays.
    sound.Play(50);
    QCOMPARE(sound.Volume(), 50);
    if (!VoiceSound::HasAudioOutput()) {
        qInfo("no audio output on this machine: the sound opens but must not claim to play");
        QVERIFY(!sound.IsPlaying());
        QVERIFY(sound.IsOpen());
        return;
    }
    // The spy sees only state changes from this point on; waiting for playing to start and then
    // end needs at least two of them.
    QSignalSpy changes(&sound, &VoiceSound::StateChanged);
    QTRY_VERIFY_WITH_TIMEOUT(sound.IsPlaying(), 5000);
    // The 300 ms tone plays to its end.
    QTRY_VERIFY_WITH_TIMEOUT(!sound.IsPlaying(), 5000);
    QVERIFY(sound.IsOpen());
    QVERIFY(changes.count() >= 2);
}

void tst_VoiceSound::noSoundIsNotOpen_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::newRow("empty file") << "voice/Ninshiki/NF01.wav";
    QTest::newRow("broken header") << "voice/670.wav";
    QTest::newRow("text") << "voice/671.wav";
    QTest::newRow("no samples") << "voice/672.wav";
    QTest::newRow("compressed") << "voice/673.wav";
    // No file of this name is written.
    QTest::newRow("missing") << "voice/674.wav";
}

void tst_VoiceSound::noSoundIsNotOpen()
{
    QFETCH(QString, relativePath);
    const QString path = QDir(mCard.path()).filePath(relativePath);
    QVERIFY(!VoiceSound::IsPcmWav(path));
    VoiceSound sound(path);
    QVERIFY(!sound.IsOpen());
    sound.Play(50);
    QVERIFY(!sound.IsPlaying());
}

void tst_VoiceSound::pcmHeaders()
{
    // An extra chunk before the samples and an odd-sized chunk are read past.
    QByteArray wav = VoiceTestKit::ToneWav(20);
    // At offset 36, right after the canonical format chunk, go 12 bytes: "LIST", a size of 3,
    // three data bytes and one pad byte, since RIFF pads odd chunks to an even length; the
    // explicit length is needed because the literal holds NUL bytes.
    wav.insert(36,
        QByteArray("LIST\x03\x00\x00\x00"
                   "abc"
                   "\x00",
            12));
    WriteTestFile(mCard, "voice/675.wav", wav);
    QVERIFY(VoiceSound::IsPcmWav(QDir(mCard.path()).filePath("voice/675.wav")));
    QVERIFY(VoiceSound::IsPcmWav(QDir(mCard.path()).filePath("voice/english/roru_selif_05.wav")));
}

void tst_VoiceSound::volume()
{
    VoiceSound sound(QDir(mCard.path()).filePath("voice/english/roru_selif_05.wav"));
    sound.SetVolume(73);
    QCOMPARE(sound.Volume(), 73);
    // Volumes are clamped to 0..100: 150 gives 100 and -5 gives 0.
    sound.SetVolume(150);
    QCOMPARE(sound.Volume(), 100);
    sound.SetVolume(-5);
    QCOMPARE(sound.Volume(), 0);
    // OutputVolume scales a percent to the 0.0..1.0 range, so 73 gives 0.73.
    QCOMPARE(VoiceSound::OutputVolume(0), 0.0f);
    QCOMPARE(VoiceSound::OutputVolume(73), 0.73f);
    QCOMPARE(VoiceSound::OutputVolume(100), 1.0f);
}

QTEST_GUILESS_MAIN(tst_VoiceSound)
#include "tst_VoiceSound.moc"
