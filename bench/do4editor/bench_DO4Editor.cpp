// Opening a large program in the editor window, against the document model's
// own reading and laying out of the same file: time until the block list has
// been painted, and the heap the open document holds.
#include "BenchApplication.h"
#include "common/Common.h"
#include "do4/editor/DO4Editor.h"
#include "do4/model/Do4Document.h"
#include "do4/model/NewDocTemplate.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>

#include <malloc.h>

#include <map>
#include <memory>

namespace {

// A laid-out program of `blocks` pose, compare, calc... blocks in a chain,
// every third one named in Japanese.
QByteArray Program(int blocks)
{
    // Built once per block count and kept: a later call finds the bytes non-empty and returns them
    // without building the program again.
    static std::map<int, QByteArray> made;
    QByteArray &bytes = made[blocks];
    if (!bytes.isEmpty())
        return bytes;
    Do4Document doc;
    doc.ShowData(QString(), NewDocumentText());
    // The new-document text already holds blocks, so the added blocks take IDs after them and each
    // jumps to the ID after its own.
    const int first = static_cast<int>(doc.mBlock.size());
    for (int i = 0; i < blocks; ++i) {
        const int id = first + i;
        const QString name
            = i % 3 == 0 ? QString::fromUtf8("歩く %1").arg(i) : QStringLiteral("Step %1").arg(i);
        // The type cycles through the values 0 to 10: block 12, for one, gets type 1.
        auto block = std::make_shared<MEditClass>(name, i % 11, id, id + 1);
        for (int s = 1; s < MEditClass::kServoSlots; ++s)
            block->mServo[s] = static_cast<qint16>((i + s * 37) % 600 - 300);
        doc.mBlock.append(block);
    }
    // Laying out writes the whole program into mDataNowSJIS, the bytes every benchmark then opens.
    doc.ApplyBlockPos();
    bytes = doc.mDataNowSJIS;
    return bytes;
}

size_t HeapInUse()
{
    // Bytes malloc has handed out and not freed; the benchmarks read it only as a difference
    // before and after an open.
    return mallinfo2().uordblks;
}

double ModelOpenMs(const QByteArray &bytes)
{
    QElapsedTimer clock;
    clock.start();
    Do4Document doc;
    doc.ShowData(QString(), bytes);
    benchmark::DoNotOptimize(doc.mDataNowSJIS.constData());
    return clock.nsecsElapsed() / 1e6;
}

void ModelOpen(benchmark::State &state)
{
    const QByteArray bytes = Program(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Do4Document doc;
        doc.ShowData(QString(), bytes);
        benchmark::DoNotOptimize(doc.mDataNowSJIS.constData());
    }
    // One document opened after the timed loop and still alive when the heap is read, so the
    // counter is what an open program holds.
    const size_t before = HeapInUse();
    auto doc = std::make_unique<Do4Document>();
    doc->ShowData(QString(), bytes);
    state.counters["heap_MB"] = double(HeapInUse() - before) / 1e6;
}

// From a new window to its block list painted on the screen.
void EditorOpen(benchmark::State &state)
{
    const QByteArray bytes = Program(static_cast<int>(state.range(0)));
    double editorMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto *w = new DO4Editor;
        w->ShowData(QString(), bytes);
        // The repaint paints the list at once, and the events pass runs the window's deferred
        // work, so the time ends with the list on screen.
        w->lb()->viewport()->repaint();
        QCoreApplication::processEvents();
        editorMs += clock.nsecsElapsed() / 1e6;
        // Deleting the window and its deferred deletions stay out of the timing.
        state.PauseTiming();
        delete w;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    double modelMs = 0;
    constexpr int kModelRuns = 5;
    for (int i = 0; i < kModelRuns; ++i)
        modelMs += ModelOpenMs(bytes);
    modelMs /= kModelRuns;

    size_t before = HeapInUse();
    auto doc = std::make_unique<Do4Document>();
    doc->ShowData(QString(), bytes);
    const double modelHeap = double(HeapInUse() - before);
    // The model's document is freed first, so the editor's heap figure holds only what the window
    // and its document take.
    doc.reset();
    before = HeapInUse();
    auto *w = new DO4Editor;
    w->ShowData(QString(), bytes);
    QCoreApplication::processEvents();
    const double editorHeap = double(HeapInUse() - before);
    delete w;
    QCoreApplication::processEvents();

    // The mean per iteration: with 120 ms per window open against a 40 ms model open, ratio is 3.
    const double mean = state.iterations() ? editorMs / double(state.iterations()) : 0;
    state.counters["model_ms"] = modelMs;
    state.counters["ratio"] = mean / modelMs;
    state.counters["heap_MB"] = editorHeap / 1e6;
    state.counters["heap_ratio"] = editorHeap / modelHeap;
}

// The window's own share: built and shown with an empty list.
void EditorBuild(benchmark::State &state)
{
    // No program is given, so this is the window's cost alone, to set beside EditorOpen.
    for (auto _ : state) {
        auto *w = new DO4Editor;
        w->show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        delete w;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(EditorBuild)->Unit(benchmark::kMillisecond);
// The argument is the block count handed to Program.
BENCHMARK(ModelOpen)->Arg(5000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(EditorOpen)->Arg(5000)->Arg(40000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return BenchApplication::RunBenchmarks(argc, argv);
}
