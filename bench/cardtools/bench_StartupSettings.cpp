#include "cardtools/StartupSettings.h"
#include "cardtools/StartupTemplate.h"
#include "common/CardText.h"
#include "common/Common.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <map>

namespace {

constexpr qsizetype kMiB = 1024 * 1024;

const QByteArray kCycle = "<mem_w size=\"4\" adr=\"0x0040\">16667</mem_w>";
const QByteArray kOffsetTag = "<mem_w size=\"2\" adr=\"0x1040\">";
const QByteArray kEnd = "</mem_w>";

// The built-in text with copies of the control cycle and of servo ID 2's
// motor block after the cycle, spelled as the first and another way (an
// address without leading zeros, a blank in the address), until the file
// holds `size` bytes.
struct Startup
{
    QByteArray bytes;
    int copies = 0;
};

const Startup &StartupWithCopies(qsizetype size)
{
    static std::map<qsizetype, Startup> made;
    Startup &startup = made[size];
    if (!startup.bytes.isEmpty())
        return startup;
    const QByteArray base = CardText::Encode(StartupTemplate()).bytes;
    const qsizetype block = base.indexOf(kOffsetTag);
    const QByteArray offsetBlock = base.mid(block, base.indexOf(kEnd, block) + kEnd.size() - block);
    const QByteArray offsetSpelledOtherwise = QByteArray(offsetBlock).replace("0x1040", "0x1040 ");
    const QByteArray cycleSpelledOtherwise = QByteArray(kCycle).replace("0x0040", "0x40");
    QByteArray copies;
    copies.reserve(size);
    int n = 0;
    for (; base.size() + copies.size() < size; ++n) {
        switch (n % 16) {
        case 14:
            copies += "\r" + offsetBlock;
            break;
        case 15:
            copies += "\r" + offsetSpelledOtherwise;
            break;
        default:
            copies += "\r" + (n % 2 == 0 ? kCycle : cycleSpelledOtherwise);
            break;
        }
    }
    const qsizetype at = base.indexOf(kCycle) + kCycle.size();
    startup = {base.left(at) + copies + base.mid(at), n};
    return startup;
}

void StartupRead(benchmark::State &state)
{
    const Startup &startup = StartupWithCopies(state.range(0) * kMiB);
    for (auto _ : state)
        benchmark::DoNotOptimize(StartupSettings::Read(startup.bytes));
    state.SetBytesProcessed(state.iterations() * startup.bytes.size());
    state.counters["copies"] = startup.copies;
}

// A save that changes the cycle and servo ID 2's offset, so every copy of
// both is rewritten with content of another length.
void StartupSave(benchmark::State &state)
{
    const Startup &startup = StartupWithCopies(state.range(0) * kMiB);
    StartupSettings::Fields fields = StartupSettings::Read(startup.bytes).fields;
    fields.cycle = QStringLiteral("8000");
    fields.offsets[1] = QStringLiteral("-300");
    for (auto _ : state) {
        const StartupSettings::Written written = StartupSettings::Write(startup.bytes, fields);
        if (!written.ok())
            state.SkipWithError(qPrintable(written.problem));
        benchmark::DoNotOptimize(written.bytes);
    }
    state.SetBytesProcessed(state.iterations() * startup.bytes.size());
    state.counters["copies"] = startup.copies;
}

BENCHMARK(StartupRead)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(StartupSave)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // As the program itself runs.
    Common::KeepLargeBuffersInHeap();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
