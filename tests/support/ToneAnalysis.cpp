#include "support/ToneAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ToneAnalysis {

namespace {

// The pitch from the span between the run's first and last zero crossing, so
// the part-cycles at its ends do not lower the pitch of a short run (a piece
// between two dropouts) by more than the tolerance.
void Measure(const QList<qint16> &samples, Run &run, int rate)
{
    int crossings = 0;
    qint64 firstCrossing = -1;
    qint64 lastCrossing = -1;
    for (qint64 i = run.first + 1; i < run.end; ++i) {
        if ((samples[i - 1] < 0) != (samples[i] < 0)) {
            ++crossings;
            if (firstCrossing < 0)
                firstCrossing = i;
            lastCrossing = i;
        }
        run.peak = std::max(run.peak, std::abs(int(samples[i])));
    }
    const double seconds = double(lastCrossing - firstCrossing) / rate;
    run.hz = crossings > 1 && seconds > 0 ? (crossings - 1) / (2.0 * seconds) : 0;
}

} // namespace

QList<Run> Runs(const QList<qint16> &samples, qint64 from, qint64 to, int rate)
{
    // A millisecond below the threshold ends a run: a tone of 1 kHz passes it
    // twice a millisecond, so a run is a stretch of sound to the sample, and a
    // dropout splits it instead of hiding in it.
    const qint64 quiet = rate / 1000;
    from = std::clamp<qint64>(from, 0, samples.size());
    to = std::clamp<qint64>(to, from, samples.size());
    QList<Run> runs;
    qint64 lastLoud = -1;
    for (qint64 i = from; i < to; ++i) {
        if (std::abs(int(samples[i])) <= kThreshold)
            continue;
        if (lastLoud < 0 || i - lastLoud > quiet)
            runs.append(Run {i, i + 1});
        runs.last().end = i + 1;
        lastLoud = i;
    }
    for (Run &run : runs)
        Measure(samples, run, rate);
    return runs;
}

double HeardMs(const QList<Run> &runs, double hz, int rate)
{
    double ms = 0;
    for (const Run &run : runs) {
        if (std::abs(run.hz - hz) <= 0.03 * hz)
            ms += run.Ms(rate);
    }
    return ms;
}

} // namespace ToneAnalysis
