#pragma once

#include <cstdlib>
#include <string_view>

// A smoke run (RORU_BENCH_SMOKE=1, as ./test runs every benchmark) shows that
// each benchmark still builds, runs and ends without error, in the least time:
// a count that a measurement needs many of is one, and a span measured over is
// short. The figures of such a run mean nothing.
namespace BenchSmoke {

inline bool On()
{
    static const bool on = [] {
        const char *value = std::getenv("RORU_BENCH_SMOKE");
        return value != nullptr && *value != '\0' && std::string_view(value) != "0";
    }();
    return on;
}

// `measured` in a measuring run, 1 in a smoke run.
inline int Count(int measured)
{
    return On() ? 1 : measured;
}

// `measuredMs` in a measuring run, a few event-loop passes' worth in a smoke run.
inline int SpanMs(int measuredMs)
{
    return On() ? 50 : measuredMs;
}

} // namespace BenchSmoke
