/*
 * Builds WAV files of one sine tone for the tests. Samples makes the tone as doubles in [-level,
 * level], interleaved over the channels. For the plain, float, extensible, unknown-codec,
 * MPEG-tagged and empty forms, Encode and ByHand lay out the RIFF bytes themselves; for the
 * compressed forms, Encoded passes the same doubles to libsndfile. Write chooses between the two
 * paths. WriteLong writes a 16-bit header that declares more data than it writes, then grows the
 * file to that size.
 */
#include "support/ToneFiles.h"

#include <QByteArray>
#include <QFile>
#include <QtEndian>

#include <sndfile.h>

#include <cmath>
#include <vector>

namespace ToneFiles {

namespace {

// WAVE format tags for the fmt chunk's first field: 1 is integer PCM, 3 is IEEE float and 0xFFFE
// is extensible. TagOf picks one for each form.
constexpr quint16 kPcmTag = 1;
constexpr quint16 kFloatTag = 3;
constexpr quint16 kExtensibleTag = 0xFFFE;
constexpr quint16 kUnknownTag = 0x4A7F;
constexpr quint16 kMpegTag = 0x0055;

// The value's bytes in little-endian order, as RIFF stores every number, sizeof(T) bytes long.
template <typename T>
QByteArray Le(T value)
{
    QByteArray bytes(int(sizeof(T)), 0);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

std::vector<double> Samples(const Tone &tone)
{
    // Frames are truncated: 300 ms at 8000 Hz gives 2400, and at 11025 Hz gives 3307 (3307.5 cut).
    // Each frame repeats the same value on every channel.
    const qint64 frames = qint64(tone.rate) * tone.ms / 1000;
    std::vector<double> out;
    out.reserve(size_t(frames * tone.channels));
    for (qint64 i = 0; i < frames; ++i) {
        const double v = tone.level * std::sin(2 * M_PI * tone.hz * double(i) / tone.rate);
        for (int c = 0; c < tone.channels; ++c)
            out.push_back(v);
    }
    return out;
}

QByteArray Encode(const std::vector<double> &samples, Form form)
{
    QByteArray data;
    for (const double v : samples) {
        switch (form) {
        case Form::Pcm8:
            // 8-bit WAV samples are unsigned around 128: v = 0.5 gives lround(191.5) = 192, and v
            // = -0.5 gives 64.
            data += char(quint8(std::lround(128 + v * 127)));
            break;
        case Form::Pcm24: {
            const auto s = qint32(std::lround(v * 8388607));
            // Keeps the low three bytes of the little-endian int32; two's complement keeps the
            // sign right for negative samples.
            data += Le(s).left(3);
            break;
        }
        case Form::Pcm32:
            data += Le(qint32(std::lround(v * 2147483647.0)));
            break;
        case Form::Float32:
            data += Le(float(v));
            break;
        case Form::Float64:
            data += Le(v);
            break;
        // Pcm16 and every form that shares its layout (Extensible16, UnknownCodec, Mpeg) land
        // here.
        default:
            data += Le(qint16(std::lround(v * 32767)));
            break;
        }
    }
    return data;
}

int BitsOf(Form form)
{
    switch (form) {
    case Form::Pcm8:
        return 8;
    case Form::Pcm24:
        return 24;
    case Form::Pcm32:
    case Form::Float32:
        return 32;
    case Form::Float64:
        return 64;
    default:
        return 16;
    }
}

quint16 TagOf(Form form)
{
    switch (form) {
    case Form::Float32:
    case Form::Float64:
        return kFloatTag;
    case Form::Extensible16:
        return kExtensibleTag;
    case Form::UnknownCodec:
        return kUnknownTag;
    case Form::Mpeg:
        return kMpegTag;
    default:
        return kPcmTag;
    }
}

QByteArray ByHand(Form form, const Tone &tone)
{
    // NoSamples keeps the 16-bit header but gets an empty data chunk.
    const QByteArray data = form == Form::NoSamples ? QByteArray() : Encode(Samples(tone), form);
    const int bits = BitsOf(form);
    // Block align and byte rate: mono 16-bit at 8000 Hz gives an align of 2 and 16000 bytes a
    // second.
    const auto align = quint16(tone.channels * bits / 8);
    QByteArray fmt = Le(TagOf(form)) + Le(quint16(tone.channels)) + Le(quint32(tone.rate))
        + Le(quint32(tone.rate * align)) + Le(align) + Le(quint16(bits));
    // The extra 22 bytes (2 + 4 + 16) follow a size field of 22, so the fmt chunk grows from 16 to
    // 40 bytes.
    if (form == Form::Extensible16) {
        // Valid bits, speaker mask, then the PCM sub-format GUID.
        fmt += Le(quint16(22)) + Le(quint16(bits)) + Le(quint32(tone.channels == 1 ? 4 : 3))
            + QByteArray::fromHex("0100000000001000800000aa00389b71");
    }
    QByteArray wav = "WAVE" + ("fmt " + Le(quint32(fmt.size())) + fmt);
    wav += "data" + Le(quint32(data.size())) + data;
    // RIFF pads an odd chunk to even length, but the data size field written above keeps the odd
    // count; 8-bit mono with 3307 frames is such a case.
    if (data.size() % 2)
        wav += '\0';
    // The RIFF size counts everything after its own field: "WAVE", both chunks and any pad byte.
    return "RIFF" + Le(quint32(wav.size())) + wav;
}

int SubFormatOf(Form form)
{
    switch (form) {
    case Form::ImaAdpcm:
        return SF_FORMAT_IMA_ADPCM;
    case Form::MsAdpcm:
        return SF_FORMAT_MS_ADPCM;
    case Form::MuLaw:
        return SF_FORMAT_ULAW;
    default:
        return SF_FORMAT_ALAW;
    }
}

bool Encoded(const QString &path, Form form, const Tone &tone)
{
    SF_INFO info {};
    info.samplerate = tone.rate;
    info.channels = tone.channels;
    info.format = SF_FORMAT_WAV | SubFormatOf(form);
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    const std::vector<double> samples = Samples(tone);
    const sf_count_t frames = sf_count_t(samples.size()) / tone.channels;
    // The samples are interleaved, so frames are the sample count over the channels.
    const bool written = sf_writef_double(file, samples.data(), frames) == frames;
    // sf_close runs even when the write fell short, because written is computed first; both must
    // succeed.
    return sf_close(file) == 0 && written;
}

} // namespace

bool Write(const QString &path, Form form, const Tone &tone)
{
    switch (form) {
    case Form::ImaAdpcm:
    case Form::MsAdpcm:
    case Form::MuLaw:
    case Form::ALaw:
        return Encoded(path, form, tone);
    default:
        break;
    }
    const QByteArray bytes = ByHand(form, tone);
    QFile file(path);
    // A short write counts as a failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool WriteLong(const QString &path, const Tone &tone, qint64 dataBytes)
{
    const QByteArray data = Encode(Samples(tone), Form::Pcm16);
    const auto align = quint16(tone.channels * 2);
    const QByteArray fmt = Le(kPcmTag) + Le(quint16(tone.channels)) + Le(quint32(tone.rate))
        + Le(quint32(tone.rate * align)) + Le(align) + Le(quint16(16));
    // The sizes declare dataBytes, not what is written: 4 bytes for "WAVE" and 8 for each chunk
    // header.
    const QByteArray head = "RIFF" + Le(quint32(4 + 8 + fmt.size() + 8 + dataBytes)) + "WAVE"
        + "fmt " + Le(quint32(fmt.size())) + fmt + "data" + Le(quint32(dataBytes));
    QFile file(path);
    // The size check comes first, so a tone larger than dataBytes writes no file. resize then
    // extends the file with zero bytes, which read as 16-bit silence.
    return data.size() <= dataBytes && file.open(QIODevice::WriteOnly)
        && file.write(head + data) == head.size() + data.size()
        && file.resize(head.size() + dataBytes);
}

} // namespace ToneFiles
