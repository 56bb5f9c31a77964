#pragma once

#include <QList>

// Reads a recording of the test sink: where something sounds, and at what pitch.
namespace ToneAnalysis {

// A sample above this (of 32767) sounds; the null sink is silent otherwise.
inline constexpr int kThreshold = 800;

struct Run
{
    qint64 first = 0; // sample index
    qint64 end = 0; // one past the last sample
    double hz = 0; // from the zero crossings
    int peak = 0;
    double Ms(int rate) const { return double(end - first) * 1000.0 / rate; }
};

// The stretches of [from, to) that sound, from their first to their last
// sample past the threshold; a millisecond without one ends a stretch.
QList<Run> Runs(const QList<qint16> &samples, qint64 from, qint64 to, int rate);

// Milliseconds of the runs that sound at `hz` (within 3 %).
double HeardMs(const QList<Run> &runs, double hz, int rate);

} // namespace ToneAnalysis
