// A sound of about six minutes of 44.1 kHz stereo (a 60 MiB WAV, near the
// most a sound may take), as a Play block may name: the time to decode it
// into samples, and the longest the window thread stands still while a player
// opens it and its samples are decoded, from the largest gap between the
// ticks of a 1 ms timer on that thread. Then the same for the motion window's
// "Export Test SD motion…" of a script that plays the sound: the longest the
// window thread stands still from the command until the folder dialog is up
// (the sound's check), while the answered dialog closes, and while the chosen
// folder is written (the window's progress line is shown).
#include "BenchApplication.h"
#include "motion/MotionWin.h"
#include "support/ToneFiles.h"
#include "voice/SoundFile.h"
#include "voice/SoundPlayer.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <utility>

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

// Calls `shown` as the widget it watches is shown.
class ShowWatch : public QObject
{
public:
    ShowWatch(QWidget *widget, std::function<void()> shown)
        : mShown(std::move(shown))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            mShown();
        return false;
    }

private:
    std::function<void()> mShown;
};

// The longest stalls of an export's phases: until the folder dialog is up,
// from its answer until the write begins (the dialog closing), and while the
// write goes on (its progress line is shown).
struct ExportStalls
{
    qint64 readingMs = 0;
    qint64 closingMs = 0;
    qint64 writingMs = 0;
};

// One export into a fresh folder; what the export line says at its end.
QString ExportOnce(MotionWin *win, ExportStalls &stalls)
{
    QTemporaryDir card;
    qint64 *phase = &stalls.readingMs;
    QElapsedTimer since;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] { *phase = std::max(*phase, since.restart()); });
    const ShowWatch writing(win->ExportLv(), [&] {
        *phase = std::max(*phase, since.restart());
        phase = &stalls.writingMs;
    });
    QTimer answer;
    answer.setInterval(1);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != QStringLiteral("ExportFolderDialog"))
            return;
        answer.stop();
        *phase = std::max(*phase, since.restart());
        phase = &stalls.closingMs;
        dialog->selectFile(card.path());
        static_cast<QDialog *>(dialog)->accept();
    });
    // The line stays up with how the export before ended; the write shows it anew.
    win->ExportLv()->hide();
    since.start();
    tick.start();
    answer.start();
    win->MakeTempSdMotion();
    // The write ends on the window thread, and the line then says how it ended.
    const auto ended = [win] {
        const QString line = win->ExportLv()->text();
        return line.startsWith(QStringLiteral("Program"))
            || line.startsWith(QStringLiteral("Export "));
    };
    while (!win->ExportLv()->isVisible() || !ended())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    *phase = std::max(*phase, since.elapsed());
    return win->ExportLv()->text();
}

void WindowThreadWhileExporting(benchmark::State &state)
{
    MotionWin *win = MotionWin::Get();
    win->mEF()->setPlainText(QStringLiteral("PLAY(%1,100)").arg(LongWav()));
    ExportStalls stalls;
    for (auto _ : state) {
        const QString line = ExportOnce(win, stalls);
        if (!line.startsWith(QStringLiteral("Program"))) {
            state.SkipWithError(qPrintable(line));
            return;
        }
    }
    state.counters["longest_stall_ms_until_folder_dialog"] = double(stalls.readingMs);
    state.counters["longest_stall_ms_closing_folder_dialog"] = double(stalls.closingMs);
    state.counters["longest_stall_ms_writing"] = double(stalls.writingMs);
}

} // namespace

BENCHMARK(DecodeLongWav)->Unit(benchmark::kMillisecond);
BENCHMARK(WindowThreadWhileDecoding)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WindowThreadWhileExporting)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char **argv)
{
    return BenchApplication::RunBenchmarks(argc, argv);
}
