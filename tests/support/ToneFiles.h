#pragma once

#include <QString>

// WAV files of one sine tone in the sample forms a robot's card may hold.
namespace ToneFiles {

enum class Form {
    Pcm8,
    Pcm16,
    Pcm24,
    Pcm32,
    Float32,
    Float64,
    Extensible16,
    ImaAdpcm,
    MsAdpcm,
    MuLaw,
    ALaw,
    // A WAV header naming a codec no decoder knows, with bytes after it.
    UnknownCodec,
    // A WAV header naming MPEG audio (format 0x0055), with bytes after it.
    Mpeg,
    // A plain header whose data chunk is empty.
    NoSamples,
};

struct Tone
{
    int ms = 300;
    int hz = 1000;
    int rate = 8000;
    int channels = 1;
    double level = 0.5; // of full scale
};

// Writes the tone to `path` in `form`; false when the file cannot be written.
// Plain, float and extensible files are laid out here byte by byte; the
// compressed ones are encoded by libsndfile.
bool Write(const QString &path, Form form, const Tone &tone);

// Writes a plain 16-bit WAV whose samples take `dataBytes`: the tone first
// (none for a tone of 0 ms), then silence, laid down sparsely, so a sound of
// minutes takes no time to write. False when the file cannot be written.
bool WriteLong(const QString &path, const Tone &tone, qint64 dataBytes);

} // namespace ToneFiles
