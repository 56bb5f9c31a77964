// Live posing over a pseudo-terminal at 115200 bit/s with the servo-bus model
// answering: (a) a slider change until the model has read the move packet's
// last byte, (b) reading back 24 servos. Each is reported against its floor.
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
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr double kBitsPerByte = 10; // 8N1
constexpr double kBaud = 115200;
constexpr double kTimer1Ms = 10;
constexpr double kReturnTimerMs = 10;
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
    const double floor = kServos * (WireMs(kRequestBytes + kReplyBytes) + kReturnTimerMs);
    state.counters["floor_ms"] = floor;
    state.counters["ratio"] = mean / floor;
    state.counters["ratio_timer"] = mean / (kServos * kReturnTimerMs);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir documents;
    Common::OverrideDocumentsFolder(documents.path());
    Common::InitGlobals();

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
            ->Iterations(200);
        benchmark::RegisterBenchmark("ReadBack24", ReadBack24)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(20);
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
