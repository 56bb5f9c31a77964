#include "common/CardText.h"
#include "do4/model/Do4Document.h"
#include "do4/model/NewDocTemplate.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <map>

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

} // namespace

BENCHMARK(LoadLayoutSave)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeEncode)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
