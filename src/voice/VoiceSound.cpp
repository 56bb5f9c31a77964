/*
 * Plays one WAV file through a QSoundEffect. IsPcmWav first checks the RIFF structure by hand, and
 * only a file that passes is given to the effect. mReadable is fixed at construction. IsOpen
 * additionally turns false once the effect reports an error, and IsPlaying and Play rely on
 * IsOpen. The effect's playing and status changes are both forwarded as StateChanged.
 */
#include "voice/VoiceSound.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QUrl>
#include <QtEndian>

#include <algorithm>

namespace {

constexpr quint16 kPcm = 1;
constexpr quint16 kFloat = 3;
constexpr quint16 kExtensible = 0xFFFE;
// Chunks looked at before giving up on finding the samples.
constexpr int kMaxChunks = 64;

quint32 Le32(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint16 Le16(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

// Chunks are padded to an even length.
bool Skip(QFile &file, qint64 bytes)
{
    return bytes == 0 || file.skip(bytes) == bytes;
}

} // namespace

VoiceSound::VoiceSound(const QString &path, QObject *parent)
    : QObject(parent)
    , mPath(path)
    , mReadable(IsPcmWav(path))
{
    connect(&mEffect, &QSoundEffect::playingChanged, this, &VoiceSound::StateChanged);
    connect(&mEffect, &QSoundEffect::statusChanged, this, &VoiceSound::StateChanged);
    if (mReadable)
        mEffect.setSource(QUrl::fromLocalFile(path));
}

VoiceSound::~VoiceSound()
{
    mEffect.stop();
}

bool VoiceSound::IsOpen() const
{
    return mReadable && mEffect.status() != QSoundEffect::Error;
}

bool VoiceSound::IsPlaying() const
{
    return IsOpen() && mEffect.isPlaying();
}

void VoiceSound::Play(int volume)
{
    // The volume is stored even when nothing plays, so Volume() reports the last request. Playing
    // is skipped when there is no default audio output.
    SetVolume(volume);
    if (IsOpen() && HasAudioOutput())
        mEffect.play();
}

void VoiceSound::Stop()
{
    mEffect.stop();
}

void VoiceSound::SetVolume(int volume)
{
    // Example: 150 is stored as 100 (level 1.0), and -5 as 0.
    mVolume = std::clamp(volume, 0, 100);
    mEffect.setVolume(OutputVolume(mVolume));
}

float VoiceSound::OutputVolume(int volume)
{
    return std::clamp(volume, 0, 100) / 100.0f;
}

bool VoiceSound::IsPcmWav(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // 12 bytes: "RIFF", a size that is not checked, and "WAVE".
    const QByteArray riff = file.read(12);
    if (riff.size() != 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE")
        return false;
    bool formatOk = false;
    // After at most kMaxChunks chunk headers without a data chunk, the file is rejected at the end
    // of the loop.
    for (int chunk = 0; chunk < kMaxChunks; ++chunk) {
        const QByteArray header = file.read(8);
        if (header.size() != 8)
            return false;
        const QByteArray id = header.left(4);
        const quint32 size = Le32(header, 4);
        if (id == "fmt ") {
            if (size < 16)
                return false;
            const QByteArray format = file.read(16);
            if (format.size() != 16)
                return false;
            // The fmt fields used are the format tag at offset 0, the channel count at 2 and the
            // bits per sample at 14.
            const quint16 tag = Le16(format, 0);
            const quint16 channels = Le16(format, 2);
            const quint16 bits = Le16(format, 14);
            formatOk = (tag == kPcm || tag == kFloat || tag == kExtensible) && channels > 0
                && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            // The rest of the fmt chunk is skipped along with its pad byte. Example: a size of 18
            // skips 2 bytes, and a size of 17 skips 1 + 1.
            if (!Skip(file, qint64(size) - 16 + (size & 1)))
                return false;
        } else if (id == "data") {
            // A data chunk that comes before any fmt chunk fails, because formatOk is still false.
            // The data size is not compared with the bytes left; at least one byte must follow.
            return formatOk && size > 0 && file.size() - file.pos() > 0;
        } else if (!Skip(file, qint64(size) + (size & 1))) {
            return false;
        }
    }
    return false;
}

bool VoiceSound::HasAudioOutput()
{
    // A null default device means no audio output exists.
    return !QMediaDevices::defaultAudioOutput().isNull();
}
