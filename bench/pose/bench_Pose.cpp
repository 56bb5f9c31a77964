// Live posing over a pseudo-terminal with the servo-bus model answering:
// (a) a slider change until the model has read the move packet's last byte,
// (b) reading back 24 servos, each answering 1 ms after its request,
// (c) the longest stall of the GUI thread while a slider is dragged with 24
//     servos checked, the model taking bytes at the pace of a 9600 or a
//     115200 bit/s wire, (d) a soak run: 1,000 read-backs and 100,000 pose
//     packets with a fault in every 100th reply. Each is reported against its goal.
#include "BenchApplication.h"
#include "BenchSmoke.h"
#include "common/Common.h"
#include "link/ServoWin.h"
#include "pose/PoseWin.h"
#include "readout/ServoReturnWin.h"
#include "shell/MenuBar1.h"
#include "support/PtyPair.h"
#include "support/RunUntil.h"
#include "support/ServoBusModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

constexpr double kBitsPerByte = 10; // 8N1
constexpr double kBaud = 115200;
constexpr double kTimer1Ms = 10;
constexpr double kReplyDelayMs = 1;
constexpr int kServos = 24;
constexpr int kMoveBytes = 8 + 5 * 20; // the 20 servos in use at opening
constexpr int kRequestBytes = 8;
constexpr int kReplyBytes = 8 + 18; // RAM 42 to 59

double WireMs(int bytes)
{
    return bytes * kBitsPerByte / kBaud * 1000;
}

ServoBusModel *gModel = nullptr;

void SliderToModel(benchmark::State &state)
{
    PoseWin *win = PoseWin::Get();
    win->AutoApply()->setChecked(true);
    QSlider *slider = win->ServoSL(4);
    QElapsedTimer clock;
    qint64 arrivedNs = -1;
    const auto conn
        = QObject::connect(gModel, &ServoBusModel::PacketReceived, [&](const QByteArray &p) {
              if (p.size() > 7 && quint8(p[4]) == 0x1E)
                  arrivedNs = clock.nsecsElapsed();
          });
    double totalMs = 0;
    int step = 0;
    for (auto _ : state) {
        arrivedNs = -1;
        clock.start();
        slider->setValue(step++ % 2 ? 1650 : 1600);
        if (!RunUntil([&] { return arrivedNs >= 0; }, 2000)) {
            state.SkipWithError("no move packet reached the model");
            break;
        }
        const double ms = arrivedNs / 1e6;
        totalMs += ms;
        state.SetIterationTime(ms / 1000);
    }
    QObject::disconnect(conn);
    const double mean = state.iterations() ? totalMs / double(state.iterations()) : 0;
    const double floor = kTimer1Ms + WireMs(kMoveBytes);
    state.counters["floor_ms"] = floor;
    state.counters["ratio"] = mean / floor;
    // A pseudo-terminal does not pace bytes at the baud rate, so here only the
    // timer part of the floor is really spent.
    state.counters["ratio_timer"] = mean / kTimer1Ms;
}

void ReadBack24(benchmark::State &state)
{
    PoseWin *win = PoseWin::Get();
    for (int i = 0; i < kServos; ++i)
        win->ServoCB(i)->setChecked(true);
    double totalMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        win->DoRequestAngle();
        if (!RunUntil([&] { return !win->ReadBackActive(); }, 10000)) {
            state.SkipWithError("the read-back did not end");
            break;
        }
        const double ms = clock.nsecsElapsed() / 1e6;
        totalMs += ms;
        state.SetIterationTime(ms / 1000);
    }
    const double mean = state.iterations() ? totalMs / double(state.iterations()) : 0;
    // Goal: at most 1.2 times 24 x (the servo's 1 ms + the request's and reply's wire time).
    const double floor = kServos * (WireMs(kRequestBytes + kReplyBytes) + kReplyDelayMs);
    state.counters["floor_ms"] = floor;
    state.counters["goal_ms"] = 1.2 * floor;
    state.counters["ratio"] = mean / floor;
}

// Reconnects the tester at the rate of BaudPM row `row` (0: 9600, 6: 115200).
bool Reconnect(int row)
{
    ServoWin *link = ServoWin::Get();
    if (link->IsConnected()) {
        link->DoDisconnect();
        if (!RunUntil([link] { return !link->IsConnected(); }, 5000))
            return false;
    }
    link->BaudPM()->setCurrentIndex(row);
    link->DoConnect();
    return RunUntil([link] { return link->IsConnected(); }, 5000);
}

// The longest time, over `ms`, that a 1 ms probe timer waited beyond its
// period: how long the GUI thread did not get round to it. `tick` runs 60
// times a second meanwhile, when given.
double LongestStall(int ms, const std::function<void()> &tick)
{
    QElapsedTimer clock;
    clock.start();
    qint64 lastNs = 0;
    double stallMs = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        stallMs = std::max(stallMs, (now - lastNs) / 1e6 - 1);
        lastNs = now;
    });
    QTimer mover;
    mover.setTimerType(Qt::PreciseTimer);
    if (tick)
        QObject::connect(&mover, &QTimer::timeout, tick);
    probe.start(1);
    mover.start(16);
    RunUntil([&] { return clock.elapsed() >= ms; }, ms + 1000);
    return stallMs;
}

// The slider is dragged at 60 moves a second for 3 s with 24 servos checked.
// The same probe on the idle window shows what the machine itself adds.
void DragStall(benchmark::State &state)
{
    const int baud = int(state.range(0));
    if (!Reconnect(baud == 9600 ? 0 : 6)) {
        state.SkipWithError("the link did not connect");
        return;
    }
    gModel->SetPacedReading(baud);
    PoseWin *win = PoseWin::Get();
    for (int i = 0; i < kServos; ++i)
        win->ServoCB(i)->setChecked(true);
    win->AutoApply()->setChecked(true);
    QSlider *slider = win->ServoSL(4);
    double worstMs = 0;
    double idleMs = 0;
    for (auto _ : state) {
        idleMs = std::max(idleMs, LongestStall(BenchSmoke::SpanMs(3000), {}));
        int step = 0;
        const double stallMs = LongestStall(
            BenchSmoke::SpanMs(3000), [&] { slider->setValue(1500 + (step++ % 60 - 30) * 10); });
        worstMs = std::max(worstMs, stallMs);
        state.SetIterationTime(stallMs / 1000);
    }
    // Let the wire carry what is left before the next case.
    RunUntil([] { return ServoWin::Get()->Line()->Backlog() == 0; }, 20000);
    gModel->SetPacedReading(0);
    win->AutoApply()->setChecked(false);
    state.counters["worst_stall_ms"] = worstMs;
    state.counters["idle_stall_ms"] = idleMs;
    state.counters["goal_ms"] = 16;
    Reconnect(6);
}

long ResidentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

void CloseNotes(PoseWin *win)
{
    for (QMessageBox *box : win->findChildren<QMessageBox *>())
        delete box;
}

// One read-back with fresh present angles: every slider must end on the
// servo's angle, or (a spoilt reply) where it was.
int ReadBackOnce(PoseWin *win, bool &hung)
{
    std::array<int, kServos> before {};
    std::array<int, kServos> present {};
    for (int id = 1; id <= kServos; ++id) {
        before[size_t(id - 1)] = win->ServoSL(id - 1)->value();
        const int angle = int(QRandomGenerator::global()->bounded(-400, 400));
        present[size_t(id - 1)] = angle;
        ServoBusModel::Servo *servo = gModel->Find(id);
        servo->memory[ServoBusModel::kPresentPosition] = quint8(angle & 0xFF);
        servo->memory[ServoBusModel::kPresentPosition + 1] = quint8((angle >> 8) & 0xFF);
    }
    win->DoRequestAngle();
    hung = !RunUntil([&] { return !win->ReadBackActive(); }, 10000);
    int wrong = 0;
    for (int id = 1; id <= kServos; ++id) {
        const int dir = Common::G().ServoDirection[size_t(id - 1)];
        QSlider *slider = win->ServoSL(id - 1);
        // A joint's range clips an angle beyond it: that is the slider's doing, not the reply's.
        const int expected = std::clamp(
            1500 + present[size_t(id - 1)] * dir, slider->minimum(), slider->maximum());
        const int value = slider->value();
        if (value != expected && value != before[size_t(id - 1)])
            ++wrong;
    }
    CloseNotes(win);
    return wrong;
}

void Soak(benchmark::State &state)
{
    PoseWin *win = PoseWin::Get();
    for (int i = 0; i < kServos; ++i)
        win->ServoCB(i)->setChecked(true);
    win->AutoApply()->setChecked(false);
    gModel->SetReplyDelayMs(0);
    gModel->SetFaultEvery(100);
    int wrong = 0;
    int hangs = 0;
    long grownKiB = 0;
    long movesArrived = 0;
    for (auto _ : state) {
        // Warm up first, so what grows is what the run keeps, not first-use caches.
        bool hung = false;
        for (int i = 0; i < BenchSmoke::Count(20); ++i)
            ReadBackOnce(win, hung);
        gModel->ClearPackets();
        const long startKiB = ResidentKiB();
        QElapsedTimer clock;
        clock.start();
        for (int run = 0; run < BenchSmoke::Count(1000) && hangs == 0; ++run) {
            wrong += ReadBackOnce(win, hung);
            hangs += hung ? 1 : 0;
            for (int k = 0; k < 100; ++k) {
                win->ServoSL(4)->setValue(1500 + (k % 20) * 10);
                win->MoveServo(400.0);
            }
            if (!RunUntil([] { return ServoWin::Get()->Line()->Backlog() == 0; }, 10000))
                ++hangs;
            for (const ServoBusModel::Packet &p : gModel->Packets())
                movesArrived += p.checksumOk && p.bytes.size() > 7 && quint8(p.bytes[4]) == 0x1E;
            // The model's own record of the line is the test's, not the program's memory.
            gModel->ClearPackets();
        }
        RunUntil([] { return false; }, 200);
        grownKiB = ResidentKiB() - startKiB;
        state.SetIterationTime(clock.elapsed() / 1000.0);
    }
    gModel->SetFaultEvery(0);
    state.counters["wrong_angles"] = wrong;
    state.counters["hangs"] = hangs;
    state.counters["pose_packets"] = double(movesArrived);
    state.counters["faults"] = gModel->FaultsInjected();
    state.counters["memory_growth_KiB"] = double(grownKiB);
    state.counters["goal_growth_KiB"] = 1024;
}

} // namespace

int main(int argc, char **argv)
{
    BenchApplication app(argc, argv);

    int result = 0;
    {
        PtyPair pty;
        if (!pty.ok()) {
            std::fprintf(stderr, "no pseudo-terminal: %s\n", qPrintable(pty.error()));
            return 1;
        }
        ServoBusModel model(pty);
        gModel = &model;
        for (int id = 1; id <= kServos; ++id)
            model.AddServo(id);
        model.SetReplyDelayMs(int(kReplyDelayMs));
        ServoWin *link = ServoWin::Get(); // picks a port of its own list first
        Common::G().SelectedPort = pty.slavePath();
        link->DoConnect();
        if (!RunUntil([] { return ServoWin::Get()->IsConnected(); }, 5000)) {
            std::fprintf(stderr, "the link did not connect\n");
            return 1;
        }

        benchmark::Initialize(&argc, argv);
        benchmark::RegisterBenchmark("SliderToModel", SliderToModel)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(BenchSmoke::Count(200));
        benchmark::RegisterBenchmark("ReadBack24", ReadBack24)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(BenchSmoke::Count(20));
        benchmark::RegisterBenchmark("DragStall", DragStall)
            ->Arg(9600)
            ->Arg(115200)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(BenchSmoke::Count(3));
        benchmark::RegisterBenchmark("Soak", Soak)
            ->UseManualTime()
            ->Unit(benchmark::kSecond)
            ->Iterations(1);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();

        if (PoseWin *w = PoseWin::IfOpen())
            w->close();
        if (ServoWin *s = ServoWin::IfOpen())
            s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        gModel = nullptr;
    }
    MenuBar1::Release();
    return result;
}
