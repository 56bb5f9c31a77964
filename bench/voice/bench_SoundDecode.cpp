// A sound of about six minutes of 44.1 kHz stereo (a 60 MiB WAV, near the
// most a sound may take), as a Play block may name: the time to decode it
// into samples, and the longest the window thread stands still while a player
// opens it and its samples are decoded, from the largest gap between the
// ticks of a 1 ms timer on that thread.
#include "BenchApplication.h"
#include "support/ToneFiles.h"
#include "voice/SoundFile.h"
#include "voice/SoundPlayer.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

namespace {

constexpr qint64 kLongBytes = qint64(60) << 20;

// Written once: a second of tone, then silence laid down sparsely.
QString LongWav()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString at = dir.filePath(QStringLiteral("long.wav"));
        return ToneFiles::WriteLong(at, {1000, 1000, 44100, 2}, kLongBytes) ? at : QString();
    }();
    return path;
}

void DecodeLongWav(benchmark::State &state)
{
    for (auto _ : state) {
        const SoundFile::Pcm pcm = SoundFile::Load(LongWav());
        if (!pcm.ok()) {
            state.SkipWithError(qPrintable(pcm.problem));
            return;
        }
        benchmark::DoNotOptimize(pcm.samples.constData());
    }
    state.SetBytesProcessed(state.iterations() * kLongBytes);
}

void WindowThreadWhileDecoding(benchmark::State &state)
{
    qint64 longestMs = 0;
    for (auto _ : state) {
        QElapsedTimer since;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QObject::connect(
            &tick, &QTimer::timeout, [&] { longestMs = std::max(longestMs, since.restart()); });
        since.start();
        tick.start();
        SoundPlayer player(LongWav());
        if (!player.IsOpen()) {
            state.SkipWithError(qPrintable(player.Problem()));
            return;
        }
        QEventLoop loop;
        QObject::connect(&player, &SoundPlayer::Decoded, &loop, &QEventLoop::quit);
        if (player.IsLoading())
            loop.exec();
        longestMs = std::max(longestMs, since.elapsed());
    }
    state.counters["longest_stall_ms"] = double(longestMs);
}

} // namespace

BENCHMARK(DecodeLongWav)->Unit(benchmark::kMillisecond);
BENCHMARK(WindowThreadWhileDecoding)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    return BenchApplication::RunBenchmarks(argc, argv);
}
