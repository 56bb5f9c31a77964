#include "cardtools/EndBlockSearch.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kFolders = 100;
constexpr int kProgramsPerFolder = 100; // 10,000 programs in all

// A program of some 3 KB: blocks in the card's form, Japanese names, and the
// END block's header in two of every three programs.
QByteArray Program(int n)
{
    QByteArray text;
    for (int block = 0; block < 12; ++block)
        text += "<block type=\"0\" name=\"\x93\xae\x8d\xec " + QByteArray::number(block)
            + "\" id=\"" + QByteArray::number(n * 100 + block)
            + "\">\r\n\tpose 0x0000,0x0019,0xfed4,0x0073,0xffec,0xfff1,0xff88,0x0104,0xff6f\r\n"
              "\ttime 1000\r\n</block>\r\n\r\n";
    if (n % 3 != 0)
        text += "<block type=\"4\" name=\"END\">\r\n</block>\r\n\r\n";
    return text;
}

// The card is made once and kept for every benchmark of the run.
const QString &Card()
{
    static std::unique_ptr<QTemporaryDir> dir;
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        for (int f = 0; f < kFolders; ++f) {
            const QString folder = dir->filePath(QStringLiteral("MOTION%1").arg(f));
            QDir().mkpath(folder);
            for (int p = 0; p < kProgramsPerFolder; ++p) {
                QFile file(QDir(folder).filePath(QStringLiteral("prog%1.DO4").arg(p)));
                if (file.open(QIODevice::WriteOnly))
                    file.write(Program(f * kProgramsPerFolder + p));
            }
            QFile notes(QDir(folder).filePath(QStringLiteral("notes.txt")));
            if (notes.open(QIODevice::WriteOnly))
                notes.write("not a program");
        }
    }
    static const QString path = dir->path();
    return path;
}

// What the search does: walk, then one program per tick, each read and tested.
void EndBlockSearchOfCard(benchmark::State &state)
{
    const QString card = Card();
    for (auto _ : state) {
        EndBlockSearch search;
        search.Start(card);
        while (search.Tick()) { }
        benchmark::DoNotOptimize(search.ResultText());
    }
    state.SetItemsProcessed(state.iterations() * kFolders * kProgramsPerFolder);
}

// The floor: walk the same tree and read the same files, testing nothing.
void PlainWalkReadingTheSameBytes(benchmark::State &state)
{
    const QString card = Card();
    for (auto _ : state) {
        qint64 bytes = 0;
        QDirIterator it(card, {QStringLiteral("*.DO4")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                bytes += file.readAll().size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kFolders * kProgramsPerFolder);
}

BENCHMARK(EndBlockSearchOfCard)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainWalkReadingTheSameBytes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
