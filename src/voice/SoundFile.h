#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QFile;
// libsndfile's handle of an open sound.
struct sf_private_tag;

// A WAV file read into 16-bit samples for the audio output, or the reason it
// cannot be: the one check that every window makes before it offers to play a
// file. Plain, float, extensible, ADPCM and G.711 WAV files are decoded; a WAV
// whose samples no decoder here knows is refused, naming its sample format.
namespace SoundFile {

// The most a sound may take once decoded to 16-bit samples: about 6 minutes
// 20 seconds of 44.1 kHz stereo, 70 minutes of 8 kHz mono, far beyond any
// voice or song of the robot. A longer sound is refused before it is decoded.
inline constexpr qint64 kMaxSampleBytes = qint64(64) * 1024 * 1024;

// The layout of decoded samples: signed 16-bit, native byte order, the
// channels of a frame side by side.
struct PcmFormat
{
    int sampleRate = 0;
    int channelCount = 0;

    bool IsValid() const { return sampleRate > 0 && channelCount > 0; }
    int BytesPerFrame() const { return channelCount * int(sizeof(qint16)); }
    // The length of whole frames in `bytes`, in microseconds.
    qint64 DurationForBytes(qint64 bytes) const;
};

struct Pcm
{
    // The file's rate; one or two channels (more are mixed to one).
    PcmFormat format;
    QByteArray samples;
    // Why the file cannot be played, as a clause that follows the file's name
    // ("does not exist"); empty when it can.
    QString problem;

    bool ok() const { return problem.isEmpty(); }
    qint64 DurationUs() const;
};

// A file opened and its header read, its samples not yet decoded: what a
// window checks at once, while the decoding of a long sound can go on off the
// window thread. It keeps the file open, so what is decoded is the file that
// was checked.
class Reader
{
public:
    explicit Reader(const QString &path);
    ~Reader();
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    // Why the file cannot be played as far as its header tells, as a clause
    // ("does not exist"); empty when its samples are to be decoded.
    QString Problem() const { return mProblem; }
    PcmFormat Format() const { return mFormat; }
    // The length the header gives.
    qint64 DurationUs() const;

    // Asked between chunks of decoding with the share done so far (0 to 100);
    // false abandons the decoding.
    using GoOn = std::function<bool(int percent)>;
    // Decodes every sample, once; a decoding abandoned or refused leaves a Pcm
    // with its problem.
    Pcm Decode(const GoOn &goOn = {});

private:
    QString mProblem;
    PcmFormat mFormat;
    qint64 mFrames = 0;
    int mFileChannels = 0;
    std::unique_ptr<QFile> mFile;
    sf_private_tag *mSound = nullptr;
};

// Called on the decoding thread after each chunk of samples is decoded: the
// seam through which the suites see which thread decodes a sound, or hold a
// decoding back. None unless set.
using ChunkHook = void (*)();
void SetChunkHook(ChunkHook hook);

// Reads and decodes the whole file; nothing of it is kept elsewhere, so a file
// that failed once is read afresh the next time.
Pcm Load(const QString &path);

// The whole reason a file cannot be played, naming the file ("" when it can).
QString Check(const QString &path);
// The same for a file already loaded, so that a check and the play that follows
// it decode the file once.
QString CheckLoaded(const QString &path, const Pcm &pcm);

} // namespace SoundFile
