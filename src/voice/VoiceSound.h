#pragma once

#include <QObject>
#include <QSoundEffect>
#include <QString>

// One WAV file opened for playing, at a volume of 0 to 100. A file that is no
// PCM WAV is not open from the start; one that fails to decode later reports
// itself as not open then. Destroying the sound stops it.
//
// Played through the audio output directly rather than a media pipeline, so no
// codec plugins of the desktop are needed; the card's voice files are PCM WAV.
class VoiceSound : public QObject
{
    Q_OBJECT

public:
    explicit VoiceSound(const QString &path, QObject *parent = nullptr);
    ~VoiceSound() override;

    QString FilePath() const { return mPath; }
    // False once the file proved unreadable or not a sound.
    bool IsOpen() const;
    bool IsPlaying() const;
    void Play(int volume);
    void Stop();
    void SetVolume(int volume);
    int Volume() const { return mVolume; }

    // The output level (0.0 to 1.0) for a volume of 0 to 100.
    static float OutputVolume(int volume);

    // Whether the file holds a RIFF WAVE header with PCM or float samples and a
    // non-empty data chunk: the sounds this player can decode.
    static bool IsPcmWav(const QString &path);

    // Whether the machine has an audio output. Without one nothing plays, and a
    // sound must not claim to.
    static bool HasAudioOutput();

signals:
    // The sound started, stopped or ended, or failed to open.
    void StateChanged();

private:
    QString mPath;
    bool mReadable = false;
    int mVolume = 0;
    QSoundEffect mEffect;
};
