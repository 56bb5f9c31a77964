// The commands that change a program's structure, and Apply, in the DO4 editor
// window on a 5,000-block program: each timed from the user's action (the
// click, or the dialog's confirming button) until the model is updated and the
// block list has been repainted. Beside them, the model's own load of the same
// program. Each figure is one command on a freshly opened window; the medians
// of the repetitions are the figures that count.
#include "BenchApplication.h"
#include "BenchSmoke.h"
#include "Do4BenchProgram.h"
#include "do4/editor/DO4Editor.h"
#include "do4/editor/ui/BlockListModel.h"
#include "shell/MenuBar1.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

#include <ctime>

namespace {

using Do4BenchProgram::kBlocks;
using Do4BenchProgram::Program;

constexpr int kRepetitions = 15;
constexpr int kMiddle = kBlocks / 2;

// One editor window with the program open and shown.
class Window
{
public:
    explicit Window(bool shuffled)
        : w(new DO4Editor)
    {
        // Opened from a file, so the Save button compares with the text read.
        const QByteArray bytes = Program(shuffled);
        const QString path = mDir.filePath(QStringLiteral("big.DO4"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        file.close();
        w->ShowData(path, bytes);
        w->show();
        QApplication::setActiveWindow(w);
        Settle();
    }
    ~Window()
    {
        delete w;
        QCoreApplication::processEvents();
    }
    Window(const Window &) = delete;
    Window &operator=(const Window &) = delete;

    // The event loop's pass after a command: deferred updates and the paint
    // of what changed, the list among it.
    void Settle() { QCoreApplication::processEvents(); }
    void Select(int row)
    {
        w->lb()->selectRow(row);
        Settle();
    }
    // The first row from `from` on whose block is of `type`.
    int RowOfType(int from, int type) const
    {
        for (int r = from; r < w->lbModel()->rowCount(); ++r)
            if (w->lbModel()->BlockAt(r)->mType == type)
                return r;
        return -1;
    }
    // Milliseconds from `action` until the list is painted. The processor
    // time the command took is kept beside it: on a busy machine it is what
    // the wall time would be on an idle one.
    double Timed(const std::function<void()> &action)
    {
        QElapsedTimer clock;
        const double cpu = ThreadCpuMs();
        clock.start();
        action();
        Settle();
        mCpuMs = ThreadCpuMs() - cpu;
        return static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }
    static double ThreadCpuMs()
    {
        timespec now {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    }
    double mCpuMs = 0;
    // The same, timed from the moment the modal dialog the action opens is
    // answered by `answer`.
    double TimedAfterDialog(
        const std::function<void()> &action, const std::function<void(QWidget *)> &answer)
    {
        QElapsedTimer clock;
        double cpu = 0;
        QTimer::singleShot(0, w, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            cpu = ThreadCpuMs();
            clock.start();
            if (modal)
                answer(modal);
        });
        action();
        Settle();
        mCpuMs = ThreadCpuMs() - cpu;
        return clock.isValid() ? static_cast<double>(clock.nsecsElapsed()) / 1e6 : 0;
    }
    // The row-order check the moved rows armed, run when its timer fires.
    // Held as soon as the command armed it: on a busy machine the pass of the
    // event loop after the command can outlast the check's delay and run it
    // untimed.
    void HoldOrderCheck()
    {
        QTimer *check = w->RowOrderCheckTimer();
        mOrderCheckArmed = check->isActive();
        check->stop();
    }
    double OrderCheck()
    {
        if (!mOrderCheckArmed)
            return 0;
        QTimer *check = w->RowOrderCheckTimer();
        return Timed([check] { QMetaObject::invokeMethod(check, "timeout"); });
    }
    // Waits (untimed) until the panel's change check has enabled Apply.
    bool ApplyEnabled()
    {
        // The check runs on a timer, so waiting for events never waits long.
        for (int events = 0; events < 1000 && !w->ApplyPB()->isEnabled(); ++events)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return w->ApplyPB()->isEnabled();
    }

    QTemporaryDir mDir;
    DO4Editor *w;
    bool mOrderCheckArmed = false;
};

using Command = std::function<double(Window &)>;

void Run(benchmark::State &state, bool shuffled, const Command &command)
{
    double cpuMs = 0;
    for (auto _ : state) {
        Window win(shuffled);
        const double ms = command(win);
        if (ms <= 0) {
            state.SkipWithError("the command did not run");
            break;
        }
        state.SetIterationTime(ms / 1e3);
        cpuMs = win.mCpuMs;
    }
    state.counters["cpu_ms"] = cpuMs;
}

void MoveUp(benchmark::State &state)
{
    Run(state, false, [](Window &win) {
        win.Select(kMiddle);
        return win.Timed([&] { win.w->UpBB()->click(); });
    });
}

void MoveUpOrderCheck(benchmark::State &state)
{
    Run(state, false, [](Window &win) {
        win.Select(kMiddle);
        win.w->UpBB()->click();
        win.HoldOrderCheck();
        win.Settle();
        return win.OrderCheck();
    });
}

void MoveDown(benchmark::State &state)
{
    Run(state, false, [](Window &win) {
        win.Select(kMiddle);
        return win.Timed([&] { win.w->DownBB()->click(); });
    });
}

void MoveDownOrderCheck(benchmark::State &state)
{
    Run(state, false, [](Window &win) {
        win.Select(kMiddle);
        win.w->DownBB()->click();
        win.HoldOrderCheck();
        win.Settle();
        return win.OrderCheck();
    });
}

void Drop(Window &win, int from, int to)
{
    BlockListModel *model = win.w->lbModel();
    std::unique_ptr<QMimeData> data(model->mimeData({model->index(from, 0)}));
    model->dropMimeData(data.get(), Qt::MoveAction, to, 0, QModelIndex());
}

void Drag(benchmark::State &state)
{
    Run(state, false, [](Window &win) {
        win.Select(100);
        return win.Timed([&] { Drop(win, 100, kBlocks - 200); });
    });
}

void DragOrderCheck(benchmark::State &state)
{
    Run(state, false, [](Window &win) {
        win.Select(100);
        Drop(win, 100, kBlocks - 200);
        win.HoldOrderCheck();
        win.Settle();
        return win.OrderCheck();
    });
}

void Delete(benchmark::State &state)
{
    Run(state, false, [](Window &win) {
        win.Select(kMiddle);
        return win.TimedAfterDialog([&] { win.w->DeleteBB()->click(); },
            [](QWidget *modal) {
                if (auto *remove = modal->findChild<QPushButton *>(QStringLiteral("DeletePB")))
                    remove->click();
            });
    });
}

void Add(benchmark::State &state)
{
    Run(state, false, [](Window &win) {
        win.Select(kMiddle);
        return win.TimedAfterDialog([&] { win.w->NewBB()->click(); },
            [](QWidget *modal) {
                if (auto *add = modal->findChild<QPushButton *>(QStringLiteral("AddPB")))
                    add->click();
            });
    });
}

void Paste(benchmark::State &state)
{
    Run(state, false, [](Window &win) {
        win.Select(win.RowOfType(kMiddle, MEditClass::kTypePose));
        MenuBar1::Get()->Refresh();
        win.w->EditCopy()->trigger();
        win.Select(kMiddle + 10);
        MenuBar1::Get()->Refresh();
        QAction *paste = win.w->EditPaste();
        const int rows = win.w->lbModel()->rowCount();
        const double ms = win.Timed([paste] { paste->trigger(); });
        return win.w->lbModel()->rowCount() == rows + 1 ? ms : 0;
    });
}

void AutoReorder(benchmark::State &state)
{
    Run(state, state.range(0) != 0, [](Window &win) {
        win.Select(kMiddle);
        return win.Timed([&] { win.w->AutoOrderBB()->click(); });
    });
}

void Renumber(benchmark::State &state)
{
    Run(state, state.range(0) != 0, [](Window &win) {
        win.Select(kMiddle);
        return win.Timed([&] { win.w->ReNumberBB1()->click(); });
    });
}

// A POSE block's speed: its text keeps its length.
void ApplySpeed(benchmark::State &state)
{
    Run(state, false, [](Window &win) {
        win.Select(win.RowOfType(kMiddle, MEditClass::kTypePose));
        QLineEdit *speed = win.w->PoseSpeedEF();
        speed->setText(QString::number(speed->text().toInt() + 20));
        if (!win.ApplyEnabled())
            return 0.0;
        return win.Timed([&] { win.w->ApplyPB()->click(); });
    });
}

// A name near the top that grows by a character: every later block moves,
// and every jump to one of them changes its address.
void ApplyNameGrows(benchmark::State &state)
{
    Run(state, false, [](Window &win) {
        win.Select(1);
        QPlainTextEdit *name = win.w->BlockNameEF();
        name->setPlainText(name->toPlainText() + QStringLiteral("x"));
        if (!win.ApplyEnabled())
            return 0.0;
        return win.Timed([&] { win.w->ApplyPB()->click(); });
    });
}

// For comparison: the model reading and laying out the same program.
void ModelLoad(benchmark::State &state)
{
    const QByteArray bytes = Program(false);
    double cpuMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        const double cpu = Window::ThreadCpuMs();
        clock.start();
        Do4Document doc;
        doc.ShowData(QString(), bytes);
        benchmark::DoNotOptimize(doc.mDataNowSJIS.constData());
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        cpuMs = Window::ThreadCpuMs() - cpu;
    }
    state.counters["cpu_ms"] = cpuMs;
}

void Configure(benchmark::internal::Benchmark *b)
{
    b->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(BenchSmoke::Count(kRepetitions))
        ->ReportAggregatesOnly(true);
}

} // namespace

BENCHMARK(ModelLoad)->Apply(Configure);
BENCHMARK(MoveUp)->Apply(Configure);
BENCHMARK(MoveUpOrderCheck)->Apply(Configure);
BENCHMARK(MoveDown)->Apply(Configure);
BENCHMARK(MoveDownOrderCheck)->Apply(Configure);
BENCHMARK(Drag)->Apply(Configure);
BENCHMARK(DragOrderCheck)->Apply(Configure);
BENCHMARK(Delete)->Apply(Configure);
BENCHMARK(Add)->Apply(Configure);
BENCHMARK(Paste)->Apply(Configure);
BENCHMARK(AutoReorder)->ArgName("shuffled")->Arg(0)->Arg(1)->Apply(Configure);
BENCHMARK(Renumber)->ArgName("shuffled")->Arg(0)->Arg(1)->Apply(Configure);
BENCHMARK(ApplySpeed)->Apply(Configure);
BENCHMARK(ApplyNameGrows)->Apply(Configure);

int main(int argc, char **argv)
{
    return BenchApplication::RunBenchmarks(argc, argv);
}
