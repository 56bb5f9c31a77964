// Motion playback over a pseudo-terminal at 115200 bit/s with the servo-bus
// model reading the line: a 60-step script is played from the Execute button,
// and each step's packet is timed where the model reads it, against the
// script's own schedule (start delay, then the sum of the step delays).
#include "common/Common.h"
#include "link/ServoWin.h"
#include "motion/MotionScript.h"
#include "motion/MotionStepper.h"
#include "motion/MotionWin.h"
#include "shell/MenuBar1.h"
#include "support/PtyPair.h"
#include "support/RunUntil.h"
#include "support/ServoBusModel.h"
#include "BenchApplication.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMutex>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

constexpr int kSteps = 60;

ServoBusModel *gModel = nullptr;

// 60 moves of a hip and a knee, 30 to 110 ms each, none raised by the speed limit.
QString Script()
{
    QStringList lines;
    for (int k = 0; k < kSteps; ++k) {
        QStringList fields(24, QStringLiteral("x"));
        fields[1] = QString::number(k % 2 ? 50 : 0);
        fields[2] = QString::number(k % 2 ? -50 : 0);
        fields << QString::number(30 + (k % 5) * 20);
        lines << QStringLiteral("Move(%1)").arg(fields.join(u','));
    }
    return lines.join(u'\n');
}

struct Fit
{
    double slope = 0; // ms of error per step
};

Fit LinearFit(const QList<double> &errors)
{
    const double n = errors.size();
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (qsizetype i = 0; i < errors.size(); ++i) {
        sx += double(i);
        sy += errors[i];
        sxx += double(i) * double(i);
        sxy += double(i) * errors[i];
    }
    const double d = n * sxx - sx * sx;
    return {d == 0 ? 0 : (n * sxy - sx * sy) / d};
}

void PlaybackSchedule(benchmark::State &state)
{
    MotionWin *win = MotionWin::Get();
    win->mEF()->setPlainText(Script());
    const MotionScript::ParseResult parsed = MotionScript::Parse(Script());
    int carriedPeriod = MotionStepper::kFirstPeriodMs;
    QList<double> all;
    QList<double> sendErrors;
    QList<double> firstTen;
    QList<double> lastTen;
    double worst = 0;
    double slopeSum = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        QMutex lock;
        QList<double> arrivals;
        // Taken on the model's own thread, the moment it reads the packet.
        const auto conn = QObject::connect(
            gModel, &ServoBusModel::PacketReceived, gModel,
            [&](const QByteArray &p) {
                if (p.size() > 7 && quint8(p[4]) == 0x1E) {
                    const QMutexLocker locked(&lock);
                    arrivals << clock.nsecsElapsed() / 1e6;
                }
            },
            Qt::DirectConnection);
        const auto arrived = [&] {
            const QMutexLocker locked(&lock);
            return arrivals.size();
        };
        QList<double> sends;
        const auto sent = QObject::connect(
            win, &MotionWin::StepSent, [&] { sends << clock.nsecsElapsed() / 1e6; });
        clock.start();
        win->StartPB()->click();
        if (!RunUntil([&] { return arrived() >= kSteps; }, 20000)) {
            state.SkipWithError("the playback did not reach the model");
            break;
        }
        QObject::disconnect(conn);
        QObject::disconnect(sent);
        QList<double> errors;
        double due = MotionStepper::kStartDelayMs + carriedPeriod;
        for (int k = 0; k < kSteps; ++k) {
            errors << arrivals[k] - due;
            sendErrors << sends.value(k) - due;
            due += parsed.steps[k].periodMs;
        }
        carriedPeriod = parsed.steps.constLast().periodMs;
        for (int k = 0; k < kSteps; ++k) {
            all << errors[k];
            worst = std::max(worst, std::fabs(errors[k]));
            if (k < 10)
                firstTen << errors[k];
            if (k >= kSteps - 10)
                lastTen << errors[k];
        }
        slopeSum += LinearFit(errors).slope;
        state.SetIterationTime(arrivals.constLast() / 1000);
        RunUntil([&] { return !win->IsPlaying(); }, 2000);
    }
    const auto mean = [](const QList<double> &v) {
        double s = 0;
        for (double x : v)
            s += x;
        return v.isEmpty() ? 0 : s / double(v.size());
    };
    state.counters["mean_err_ms"] = mean(all);
    // When the window had handed the step to the line, for telling the
    // window's timing from the line's.
    state.counters["mean_send_err_ms"] = mean(sendErrors);
    state.counters["max_abs_err_ms"] = worst;
    state.counters["first10_err_ms"] = mean(firstTen);
    state.counters["last10_err_ms"] = mean(lastTen);
    state.counters["slope_ms_per_step"]
        = state.iterations() ? slopeSum / double(state.iterations()) : 0;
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
        // The model reads the line on a thread of its own, so the window's
        // work after a send does not delay the moment a packet is seen.
        QThread modelThread;
        modelThread.start();
        QObject context;
        context.moveToThread(&modelThread);
        QThread *mainThread = QThread::currentThread();
        QMetaObject::invokeMethod(
            &context,
            [&] {
                gModel = new ServoBusModel(pty);
                for (int id = 1; id <= 24; ++id)
                    gModel->AddServo(id);
            },
            Qt::BlockingQueuedConnection);
        ServoWin *link = ServoWin::Get(); // picks a port of its own list first
        Common::G().SelectedPort = pty.slavePath();
        link->DoConnect();
        if (!RunUntil([] { return ServoWin::Get()->IsConnected(); }, 5000)) {
            std::fprintf(stderr, "the link did not connect\n");
            return 1;
        }
        benchmark::RegisterBenchmark("PlaybackSchedule/60steps", PlaybackSchedule)
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        // The benchmark's script is no work to keep: no question on the way out.
        if (MotionWin *w = MotionWin::IfOpen())
            w->deleteLater();
        if (ServoWin *s = ServoWin::IfOpen())
            s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QMetaObject::invokeMethod(
            &context,
            [&] {
                delete gModel;
                gModel = nullptr;
                context.moveToThread(mainThread);
            },
            Qt::BlockingQueuedConnection);
        modelThread.quit();
        modelThread.wait();
    }
    MenuBar1::Release();
    return result;
}
