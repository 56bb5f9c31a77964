#include "BenchSmoke.h"
#include "Do4BenchProgram.h"
#include "do4/editor/BlockList.h"
#include "do4/model/Do4Document.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <memory>

namespace {

using Do4BenchProgram::kBlocks;
using Do4BenchProgram::Program;

// Rows a list window shows at once; each command ends with them written.
constexpr int kVisibleRows = 40;
// Each run reopens the 5,000-block program untimed, which takes longer than
// most commands: a fixed count keeps the whole run short.
const int kIterations = BenchSmoke::Count(30);

struct Editor
{
    explicit Editor(bool shuffled = false)
    {
        doc.ShowData(QString(), Program(shuffled));
        list = std::make_unique<BlockList>(doc);
    }
    Do4Document doc;
    std::unique_ptr<BlockList> list;

    // The rows a window shows around the selection.
    void ShowRows()
    {
        const int from = std::max(0, list->SelectedRow() - kVisibleRows / 2);
        for (int r = from; r < std::min(list->RowCount(), from + kVisibleRows); ++r)
            benchmark::DoNotOptimize(list->Row(r).cells[BlockListRow::kColData].size());
    }
};

// Runs command on a freshly opened program each time; only the command and
// the rows it shows are timed.
template <typename Prepare, typename Command>
void Run(benchmark::State &state, bool shuffled, Prepare prepare, Command command)
{
    std::unique_ptr<Editor> e;
    for (auto _ : state) {
        state.PauseTiming();
        e.reset(); // the previous program is freed outside the timing
        e = std::make_unique<Editor>(shuffled);
        prepare(*e);
        state.ResumeTiming();
        command(*e);
        e->ShowRows();
        benchmark::DoNotOptimize(e->doc.mDataNowSJIS.constData());
    }
}

void SelectMiddle(Editor &e)
{
    e.list->lb_Change(kBlocks / 2);
}

void MoveUp(benchmark::State &state)
{
    Run(state, false, SelectMiddle, [](Editor &e) {
        e.list->UpBB_Action();
        e.list->RowOrderCheckTimer_Action();
    });
}

void MoveDown(benchmark::State &state)
{
    Run(state, false, SelectMiddle, [](Editor &e) {
        e.list->DownBB_Action();
        e.list->RowOrderCheckTimer_Action();
    });
}

void Drag(benchmark::State &state)
{
    Run(state, false, SelectMiddle, [](Editor &e) {
        e.list->DragRows(100, 1, kBlocks - 200);
        e.list->RowOrderCheckTimer_Action();
    });
}

void Add(benchmark::State &state)
{
    Run(state, false, SelectMiddle,
        [](Editor &e) { e.list->AddNewBlock(MEditClass::kTypePose, QStringLiteral("POSE XXX")); });
}

void Delete(benchmark::State &state)
{
    Run(state, false, SelectMiddle, [](Editor &e) { e.list->DeleteBlock(); });
}

void AutoReorder(benchmark::State &state)
{
    Run(state, state.range(0) != 0, SelectMiddle, [](Editor &e) { e.list->AutoOrderBB_Action(); });
}

void Renumber(benchmark::State &state)
{
    Run(state, state.range(0) != 0, SelectMiddle, [](Editor &e) { e.list->ReNumberBB1_Action(); });
}

void Select(benchmark::State &state)
{
    Run(state, false, SelectMiddle, [](Editor &e) { e.list->lb_Change(kBlocks / 2 + 1); });
}

// The document's own layout, which every structure command ends with.
void Layout(benchmark::State &state)
{
    Run(state, false, SelectMiddle, [](Editor &e) { e.doc.ApplyBlockPos(); });
}

// The same after the first block grew by one byte, so that every later block
// moves and every jump address changes: what a command that adds a jump near
// the top costs the document.
void LayoutAllMoved(benchmark::State &state)
{
    Run(state, false, SelectMiddle, [](Editor &e) {
        e.doc.mBlock[1]->mNameUTF += u'x';
        e.doc.ApplyBlockPos();
    });
}

} // namespace

BENCHMARK(MoveUp)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(MoveDown)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(Drag)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(Add)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(Delete)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(AutoReorder)
    ->ArgName("shuffled")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kIterations);
BENCHMARK(Renumber)
    ->ArgName("shuffled")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kIterations);
BENCHMARK(Select)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(Layout)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(LayoutAllMoved)->Unit(benchmark::kMillisecond)->Iterations(kIterations);

BENCHMARK_MAIN();
