#include "BenchSmoke.h"
#include "common/CardText.h"
#include "do4/model/Do4Document.h"
#include "do4/model/NewDocTemplate.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <ctime>
#include <map>

#include <unistd.h>

namespace {

// A program of `blocks` blocks of every type, chained one after the other,
// with Japanese names every few blocks, laid out as a file.
QByteArray Program(int blocks)
{
    static std::map<int, QByteArray> made;
    auto &bytes = made[blocks];
    if (!bytes.isEmpty())
        return bytes;
    Do4Document doc;
    doc.ShowData(QString(), DO4Template().toLatin1().replace("\r", "\r\n"));
    const int first = static_cast<int>(doc.mBlock.size());
    for (int i = 0; i < blocks; ++i) {
        const int type = i % 11;
        const QString name = i % 3 ? QStringLiteral("Block %1").arg(i)
                                   : QString::fromUtf8("\u52d5\u4f5c %1").arg(i);
        auto block = std::make_shared<MEditClass>(name, type, first + i, first + i + 1);
        if (type == MEditClass::kTypePose)
            for (int s = 1; s <= 24; ++s)
                block->mServo[s] = static_cast<qint16>((i * 7 + s * 13) % 900 - 450);
        doc.mBlock.append(block);
    }
    doc.ApplyBlockPos();
    bytes = doc.mDataNowSJIS;
    return bytes;
}

void LoadLayoutSave(benchmark::State &state)
{
    const QByteArray bytes = Program(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Do4Document doc;
        doc.ShowData(QString(), bytes);
        doc.ApplyBlockPos();
        benchmark::DoNotOptimize(doc.mDataNowSJIS.constData());
        if (doc.mDataNowSJIS.size() != bytes.size())
            state.SkipWithError("the program did not come back unchanged");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void DecodeEncode(benchmark::State &state)
{
    const QByteArray bytes = Program(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const CardText::Encoded out = CardText::Encode(CardText::Decode(bytes));
        benchmark::DoNotOptimize(out.bytes.constData());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// A program file in a folder of its own, as the card holds it.
class ProgramFile
{
public:
    explicit ProgramFile(const QByteArray &bytes)
        : mBytes(bytes)
        , mPath(mDir.filePath(QStringLiteral("big.DO4")))
    {
        Restore();
    }
    // Puts the program's own bytes back, as a save replaced them, and on the
    // disk: a file on the card was written long before it is opened, and a
    // save's sync should not pay for this one.
    bool Restore() const
    {
        QFile file(mPath);
        return file.open(QIODevice::WriteOnly) && file.write(mBytes) == mBytes.size()
            && file.flush() && ::fsync(file.handle()) == 0;
    }
    const QString &Path() const { return mPath; }

private:
    QTemporaryDir mDir;
    QByteArray mBytes;
    QString mPath;
};

double Milliseconds(const QElapsedTimer &clock)
{
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// The processor time of this thread: on a busy machine, what the work itself
// took (a save's waits for the disk are not in it).
double ThreadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Opening the program file: reading it and the model's reading and laying out.
double TimedLoad(Do4Document &doc, const QString &path, double *cpuMs = nullptr)
{
    QElapsedTimer clock;
    const double cpu = ThreadCpuMs();
    clock.start();
    const Do4ReadResult read = Do4Document::ReadFile(path);
    doc.ShowData(path, read.bytes);
    benchmark::DoNotOptimize(doc.mDataNowSJIS.constData());
    if (cpuMs)
        *cpuMs = ThreadCpuMs() - cpu;
    return read.ok() ? Milliseconds(clock) : 0;
}

void Load(benchmark::State &state)
{
    const ProgramFile file(Program(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        Do4Document doc;
        const double ms = TimedLoad(doc, file.Path());
        if (ms <= 0) {
            state.SkipWithError("the program could not be read");
            break;
        }
        state.SetIterationTime(ms / 1e3);
    }
}

// Saving the opened program over its own file after an edit of one block near
// the top (its name grows, so every later record moves), its backup made; the
// load of the same file is measured beside it in every repetition.
void Save(benchmark::State &state)
{
    const ProgramFile file(Program(static_cast<int>(state.range(0))));
    double loadMs = 0;
    double saveMs = 0;
    double loadCpuMs = 0;
    double saveCpuMs = 0;
    for (auto _ : state) {
        if (!file.Restore()) {
            state.SkipWithError("the program file could not be written");
            break;
        }
        Do4Document doc;
        loadMs = TimedLoad(doc, file.Path(), &loadCpuMs);
        if (doc.mBlock.size() > 2) {
            doc.mBlock[2]->mNameUTF += QStringLiteral("x");
            doc.ApplyBlockPos();
        }
        QElapsedTimer clock;
        const double cpu = ThreadCpuMs();
        clock.start();
        const Do4SaveResult saved = doc.SaveData(file.Path());
        saveMs = Milliseconds(clock);
        saveCpuMs = ThreadCpuMs() - cpu;
        if (!saved.ok() || loadMs <= 0) {
            state.SkipWithError("the program was not saved");
            break;
        }
        state.SetIterationTime(saveMs / 1e3);
    }
    state.counters["load_ms"] = loadMs;
    state.counters["save_per_load"] = loadMs > 0 ? saveMs / loadMs : 0;
    state.counters["load_cpu_ms"] = loadCpuMs;
    state.counters["save_cpu_ms"] = saveCpuMs;
}

void Repeated(benchmark::internal::Benchmark *b)
{
    b->Arg(5000)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(BenchSmoke::Count(25))
        ->ReportAggregatesOnly(true);
}

} // namespace

BENCHMARK(Load)->Apply(Repeated);
BENCHMARK(Save)->Apply(Repeated);
BENCHMARK(LoadLayoutSave)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeEncode)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
