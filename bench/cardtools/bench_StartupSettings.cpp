// Reading and writing a large STARTUP.XML, and the start-up settings window on
// it: opening the file, and one field change (a keystroke) afterwards.
#include "BenchApplication.h"
#include "cardtools/StartupEditor.h"
#include "cardtools/StartupSettings.h"
#include "cardtools/StartupTemplate.h"
#include "common/CardText.h"
#include "common/Common.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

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

// What the window opens: a file just within the editor's 16 MiB.
const Startup &WindowStartup(qsizetype size)
{
    return StartupWithCopies(size * kMiB - 4096);
}

// The file of `size` MiB on disk, for the window to open.
QString StartupFile(qsizetype size)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("%1/STARTUP.XML").arg(size));
    if (QFile::exists(path))
        return path;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    const QByteArray &bytes = WindowStartup(size).bytes;
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Chooses `path` in the next file dialog once it is up and starts `clock`
// then, so the time the dialog itself takes to come up is not counted.
void AnswerFileDialog(const QString &path, QElapsedTimer &clock)
{
    auto *poll = new QTimer(qApp);
    poll->setInterval(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, path, &clock] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        dialog->selectFile(path);
        clock.start();
        static_cast<QDialog *>(dialog)->accept();
    });
    poll->start();
}

// A new editor with the file of `size` MiB loaded through its Load button:
// from the chosen file until every field shows it and Save is decided.
double OpenInWindowMs(qsizetype size)
{
    if (StartupEditor *before = StartupEditor::IfOpen()) {
        before->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    StartupEditor *editor = StartupEditor::Get();
    QElapsedTimer clock;
    AnswerFileDialog(StartupFile(size), clock);
    editor->findChild<QPushButton *>(QStringLiteral("OpenPB"))->click();
    return clock.nsecsElapsed() / 1e6;
}

void WindowOpen(benchmark::State &state)
{
    StartupFile(state.range(0)); // written before the clock runs
    for (auto _ : state)
        state.SetIterationTime(OpenInWindowMs(state.range(0)) / 1e3);
    state.counters["copies"] = WindowStartup(state.range(0)).copies;
}

// One keystroke in the control cycle's field of the editor holding the file.
void WindowFieldChange(benchmark::State &state)
{
    OpenInWindowMs(state.range(0));
    StartupEditor *editor = StartupEditor::IfOpen();
    auto *field = editor->findChild<QLineEdit *>(QStringLiteral("FqEf"));
    const QString kept = field->text();
    int n = 0;
    for (auto _ : state)
        field->setText(kept + QString::number(n++ % 10));
    field->setText(kept); // nothing left to ask about at the next open or at exit
    state.counters["copies"] = WindowStartup(state.range(0)).copies;
}

BENCHMARK(StartupRead)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(StartupSave)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(WindowOpen)->Arg(1)->Arg(4)->Arg(16)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(WindowFieldChange)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return BenchApplication::RunBenchmarks(argc, argv);
}
