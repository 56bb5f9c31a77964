#include "voice/SoundFile.h"

#include <QFile>
#include <QFileInfo>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kChunkFrames = 4096;
// Above this the audio server refuses the stream.
constexpr int kMaxRate = 384000;

// libsndfile reads through the QFile, so any path Qt can open is read alike.
sf_count_t FileLength(void *file)
{
    return static_cast<QFile *>(file)->size();
}

sf_count_t Seek(sf_count_t offset, int whence, void *user)
{
    auto *file = static_cast<QFile *>(user);
    qint64 base = 0;
    if (whence == SEEK_CUR)
        base = file->pos();
    else if (whence == SEEK_END)
        base = file->size();
    return file->seek(base + offset) ? file->pos() : -1;
}

sf_count_t Read(void *into, sf_count_t count, void *file)
{
    return std::max<qint64>(0, static_cast<QFile *>(file)->read(static_cast<char *>(into), count));
}

sf_count_t Write(const void *, sf_count_t, void *)
{
    return 0;
}

sf_count_t Tell(void *file)
{
    return static_cast<QFile *>(file)->pos();
}

bool IsRiffWave(QFile &file)
{
    const QByteArray head = file.read(12);
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE" && file.seek(0);
}

// Floating-point samples beyond full scale are clipped, not wrapped.
qint16 ToInt16(float value)
{
    return qint16(std::lrint(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
}

// Appends one chunk of decoded frames, mixing more than two channels into one.
void Append(QByteArray &into, const std::vector<float> &frames, sf_count_t count, int channels)
{
    const int kept = channels <= 2 ? channels : 1;
    const qsizetype at = into.size();
    into.resize(at + qsizetype(count) * kept * qsizetype(sizeof(qint16)));
    auto *out = reinterpret_cast<qint16 *>(into.data() + at);
    for (sf_count_t f = 0; f < count; ++f) {
        const float *frame = frames.data() + f * channels;
        if (kept == channels) {
            for (int c = 0; c < channels; ++c)
                *out++ = ToInt16(frame[c]);
        } else {
            float sum = 0;
            for (int c = 0; c < channels; ++c)
                sum += frame[c];
            *out++ = ToInt16(sum / float(channels));
        }
    }
}

} // namespace

namespace SoundFile {

qint64 Pcm::DurationUs() const
{
    if (!format.isValid())
        return 0;
    const qint64 frames = samples.size() / format.bytesPerFrame();
    return frames * 1000000 / format.sampleRate();
}

Pcm Load(const QString &path)
{
    Pcm pcm;
    if (path.isEmpty()) {
        pcm.problem = QStringLiteral("no file is named");
        return pcm;
    }
    const QFileInfo info(path);
    if (!info.exists()) {
        pcm.problem = QStringLiteral("does not exist");
        return pcm;
    }
    // A folder or a pipe is no sound, and opening a pipe would block.
    if (!info.isFile()) {
        pcm.problem = QStringLiteral("is not a file");
        return pcm;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        pcm.problem = QStringLiteral("cannot be read: %1").arg(file.errorString());
        return pcm;
    }
    if (!IsRiffWave(file)) {
        pcm.problem = QStringLiteral("is not a WAV sound file");
        return pcm;
    }
    SF_VIRTUAL_IO io {FileLength, Seek, Read, Write, Tell};
    SF_INFO sfInfo {};
    SNDFILE *sound = sf_open_virtual(&io, SFM_READ, &sfInfo, &file);
    if (!sound) {
        pcm.problem = QStringLiteral("holds samples that cannot be decoded (%1)")
                          .arg(QString::fromLocal8Bit(sf_strerror(nullptr)));
        return pcm;
    }
    if (sfInfo.channels < 1 || sfInfo.samplerate < 1 || sfInfo.samplerate > kMaxRate) {
        sf_close(sound);
        pcm.problem = QStringLiteral("has %1 channels at %2 Hz, which cannot be played")
                          .arg(sfInfo.channels)
                          .arg(sfInfo.samplerate);
        return pcm;
    }
    std::vector<float> frames(size_t(kChunkFrames) * size_t(sfInfo.channels));
    for (sf_count_t got; (got = sf_readf_float(sound, frames.data(), kChunkFrames)) > 0;)
        Append(pcm.samples, frames, got, sfInfo.channels);
    const QString readError = QString::fromLocal8Bit(sf_strerror(sound));
    const bool failed = sf_error(sound) != SF_ERR_NO_ERROR;
    sf_close(sound);
    if (pcm.samples.isEmpty()) {
        pcm.problem = failed
            ? QStringLiteral("holds samples that cannot be decoded (%1)").arg(readError)
            : QStringLiteral("holds no samples");
        return pcm;
    }
    pcm.format.setSampleFormat(QAudioFormat::Int16);
    pcm.format.setSampleRate(sfInfo.samplerate);
    pcm.format.setChannelCount(sfInfo.channels <= 2 ? sfInfo.channels : 1);
    return pcm;
}

QString Check(const QString &path)
{
    const Pcm pcm = Load(path);
    if (pcm.ok())
        return {};
    if (path.isEmpty())
        return QStringLiteral("no file is named.");
    return QStringLiteral("\"%1\" %2.").arg(path, pcm.problem);
}

} // namespace SoundFile
