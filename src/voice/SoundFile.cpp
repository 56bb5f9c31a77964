#include "voice/SoundFile.h"

#include "common/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kChunkFrames = 4096;

std::atomic<SoundFile::ChunkHook> gChunkHook {nullptr};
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

// What stands at a path that exists but is no regular file, as a clause.
QString NotAFile(const QString &path)
{
    if (QFileInfo(path).isDir())
        return QStringLiteral("is not a file but a folder");
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        if (S_ISFIFO(st.st_mode))
            return QStringLiteral("is not a file but a pipe");
        if (S_ISSOCK(st.st_mode))
            return QStringLiteral("is not a file but a socket");
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
            return QStringLiteral("is not a file but a device");
    }
    return QStringLiteral("is not a regular file");
}

constexpr quint16 kExtensibleTag = 0xFFFE;
// Chunks looked through for the format before giving up on naming it.
constexpr int kChunksSearched = 64;

// The sample format tag of a WAV file's "fmt " chunk (the sub-format of an
// extensible one); 0 when the chunk cannot be found.
quint16 FormatTag(QFile &file)
{
    qint64 at = 12;
    for (int chunk = 0; chunk < kChunksSearched && file.seek(at); ++chunk) {
        const QByteArray head = file.read(8);
        if (head.size() < 8)
            return 0;
        const quint32 size = qFromLittleEndian<quint32>(head.constData() + 4);
        if (head.startsWith("fmt ")) {
            const QByteArray fmt = file.read(std::min<quint32>(size, 26));
            if (fmt.size() < 2)
                return 0;
            const quint16 tag = qFromLittleEndian<quint16>(fmt.constData());
            // The extensible header names the real format in its sub-format GUID.
            return tag == kExtensibleTag && fmt.size() >= 26
                ? qFromLittleEndian<quint16>(fmt.constData() + 24)
                : tag;
        }
        at += 8 + qint64(size) + (size & 1);
    }
    return 0;
}

// Why a WAV file's samples cannot be decoded, named by its format tag where
// the tag is one no decoder here reads: the decoder's own words can mislead
// ("File does not exist or is not a regular file" for MPEG audio).
QString UndecodableReason(QFile &file, const QString &decoderSays, int decoderError)
{
    const quint16 tag = FormatTag(file);
    switch (tag) {
    case 0x0050:
    case 0x0055:
        return QStringLiteral("MPEG audio, format 0x%1").arg(tag, 4, 16, QLatin1Char('0'));
    case 0: // no format found: the header itself is at fault
    case 0x0001: // PCM
    case 0x0002: // MS ADPCM
    case 0x0003: // float
    case 0x0006: // A-law
    case 0x0007: // mu-law
    case 0x0011: // IMA ADPCM
        break;
    default:
        return QStringLiteral("format 0x%1").arg(tag, 4, 16, QLatin1Char('0'));
    }
    if (decoderError == SF_ERR_SYSTEM)
        return QStringLiteral("its header cannot be read");
    return decoderSays;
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

qint64 PcmFormat::DurationForBytes(qint64 bytes) const
{
    if (!IsValid())
        return 0;
    return bytes / BytesPerFrame() * 1000000 / sampleRate;
}

qint64 Pcm::DurationUs() const
{
    return format.DurationForBytes(samples.size());
}

Reader::Reader(const QString &path)
{
    if (path.isEmpty()) {
        mProblem = QStringLiteral("no file is named");
        return;
    }
    // A folder or a pipe is no sound, and opening a pipe would block.
    const RegularFile::Opened opened = RegularFile::Open(path);
    if (!opened.ok()) {
        if (opened.problem == RegularFile::Problem::NotRegular)
            mProblem = NotAFile(path);
        else if (!QFileInfo::exists(path))
            mProblem = QStringLiteral("does not exist");
        else
            mProblem = QStringLiteral("cannot be read: %1").arg(opened.reason);
        return;
    }
    mFile = std::make_unique<QFile>();
    if (!mFile->open(
            opened.fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(opened.fd);
        mProblem = QStringLiteral("cannot be read: %1").arg(mFile->errorString());
        return;
    }
    if (!IsRiffWave(*mFile)) {
        mProblem = QStringLiteral("is not a WAV sound file");
        return;
    }
    SF_VIRTUAL_IO io {FileLength, Seek, Read, Write, Tell};
    SF_INFO sfInfo {};
    mSound = sf_open_virtual(&io, SFM_READ, &sfInfo, mFile.get());
    if (!mSound) {
        const QString says = QString::fromLocal8Bit(sf_strerror(nullptr));
        mProblem = QStringLiteral("holds samples that cannot be decoded (%1)")
                       .arg(UndecodableReason(*mFile, says, sf_error(nullptr)));
        return;
    }
    if (sfInfo.channels < 1 || sfInfo.samplerate < 1 || sfInfo.samplerate > kMaxRate) {
        mProblem = QStringLiteral("has %1 channels at %2 Hz, which cannot be played")
                       .arg(sfInfo.channels)
                       .arg(sfInfo.samplerate);
        return;
    }
    mFileChannels = sfInfo.channels;
    mFormat = {sfInfo.samplerate, sfInfo.channels <= 2 ? sfInfo.channels : 1};
    mFrames = std::max<sf_count_t>(sfInfo.frames, 0);
    const qint64 bytes = mFrames * mFormat.BytesPerFrame();
    if (bytes > SoundFile::kMaxSampleBytes) {
        mProblem = QStringLiteral("is too long to play: its samples take %1 MiB, more than "
                                  "the %2 MiB a sound may take")
                       .arg((bytes + (1 << 20) - 1) >> 20)
                       .arg(SoundFile::kMaxSampleBytes >> 20);
        return;
    }
    if (mFrames == 0)
        mProblem = QStringLiteral("holds no samples");
}

Reader::~Reader()
{
    if (mSound)
        sf_close(mSound);
}

qint64 Reader::DurationUs() const
{
    return mFormat.DurationForBytes(mFrames * mFormat.BytesPerFrame());
}

Pcm Reader::Decode(const GoOn &goOn)
{
    Pcm pcm;
    if (!mProblem.isEmpty() || !mSound) {
        pcm.problem = mProblem.isEmpty() ? QStringLiteral("was decoded already") : mProblem;
        return pcm;
    }
    const qint64 bytes = mFrames * mFormat.BytesPerFrame();
    pcm.samples.reserve(qsizetype(bytes));
    std::vector<float> frames(size_t(kChunkFrames) * size_t(mFileChannels));
    // The header's frame count bounds the reading too, whatever the data chunk holds.
    for (sf_count_t got; pcm.samples.size() < bytes
         && (got = sf_readf_float(mSound, frames.data(), kChunkFrames)) > 0;) {
        Append(pcm.samples, frames, got, mFileChannels);
        if (const ChunkHook hook = gChunkHook.load())
            hook();
        if (goOn && !goOn(int(pcm.samples.size() * 100 / bytes))) {
            sf_close(mSound);
            mSound = nullptr;
            pcm.samples.clear();
            pcm.problem = QStringLiteral("was not read to its end");
            return pcm;
        }
    }
    const QString readError = QString::fromLocal8Bit(sf_strerror(mSound));
    const bool failed = sf_error(mSound) != SF_ERR_NO_ERROR;
    sf_close(mSound);
    mSound = nullptr;
    if (pcm.samples.isEmpty()) {
        pcm.problem = failed
            ? QStringLiteral("holds samples that cannot be decoded (%1)").arg(readError)
            : QStringLiteral("holds no samples");
        return pcm;
    }
    pcm.format = mFormat;
    return pcm;
}

void SetChunkHook(ChunkHook hook)
{
    gChunkHook.store(hook);
}

Pcm Load(const QString &path)
{
    return Reader(path).Decode();
}

QString Check(const QString &path)
{
    return CheckLoaded(path, Load(path));
}

QString CheckLoaded(const QString &path, const Pcm &pcm)
{
    if (pcm.ok())
        return {};
    if (path.isEmpty())
        return QStringLiteral("no file is named.");
    return QStringLiteral("\"%1\" %2.").arg(path, pcm.problem);
}

} // namespace SoundFile
