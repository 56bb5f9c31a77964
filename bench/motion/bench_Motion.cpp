// Motion playback over a pseudo-terminal with the servo-bus model draining
// the line at the line's own rate (9600 or 115200 bit/s): a 60-step script is
// played from the Execute button, and each step's first byte is timed where
// the model reads it, against the later of its scheduled time and the moment
// the previous step's last byte was read. The schedule is the script's own
// (start delay, then each step's delay after the step before it started).
// A run with a stall holds the window's thread up once, for 30 ms from 10 ms
// before step 31 may go: that step's own lateness is given apart, and the
// schedule after it starts again from the moment it really went, as the
// playback's does. Every run also gives the least margin of any step over its
// delay (or its predecessor's wire time, when longer), taking the longest the
// gap between two sends can have been from the model's looks at the line:
// below zero a step was shortened.
#include "BenchApplication.h"
#include "BenchSmoke.h"
#include "common/Common.h"
#include "link/ServoWin.h"
#include "motion/MotionScript.h"
#include "motion/MotionStepper.h"
#include "motion/MotionWin.h"
#include "shell/MenuBar1.h"
#include "support/PtyPair.h"
#include "support/RunUntil.h"
#include "support/ServoBusModel.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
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
// The step after which the window's thread is held up, by index.
constexpr int kHeldAfter = 29;
constexpr int kStallMs = 30;

ServoBusModel *gModel = nullptr;

// 60 moves, 30 to 110 ms each, none raised by the speed limit: of a hip and a
// knee, or of all 24 servos (a packet of 128 bytes, longer on a 9600 bit/s
// wire than any of the steps).
QString Script(int servos)
{
    QStringList lines;
    for (int k = 0; k < kSteps; ++k) {
        QStringList fields(24, QStringLiteral("x"));
        // Servos 2 and 3, or every one.
        const int first = servos >= 24 ? 0 : 1;
        for (int s = first; s < first + servos; ++s)
            fields[s] = QString::number(k % 2 ? (s % 2 ? 50 : -50) : 0);
        fields << QString::number(30 + (k % 5) * 20);
        lines << QStringLiteral("Move(%1)").arg(fields.join(u','));
    }
    return lines.join(u'\n');
}

// Connects at `baud` and has the model drain the line at that rate.
bool UseRate(int baud)
{
    ServoWin *link = ServoWin::Get();
    const int row = link->BaudPM()->findText(QString::number(baud), Qt::MatchStartsWith);
    if (row < 0)
        return false;
    if (link->IsConnected() && link->BaudPM()->currentIndex() != row) {
        link->DoDisconnect();
        if (!RunUntil([link] { return !link->IsConnected(); }, 5000))
            return false;
    }
    link->BaudPM()->setCurrentIndex(row);
    if (!link->IsConnected()) {
        link->DoConnect();
        if (!RunUntil([link] { return link->IsConnected(); }, 5000))
            return false;
    }
    QMetaObject::invokeMethod(
        gModel, [baud] { gModel->SetPacedReading(baud); }, Qt::BlockingQueuedConnection);
    return true;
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
    const int baud = int(state.range(0));
    const int servos = int(state.range(1));
    const bool stall = state.range(2) != 0;
    if (!UseRate(baud)) {
        state.SkipWithError("the link did not connect at the rate");
        return;
    }
    MotionWin *win = MotionWin::Get();
    win->mEF()->setPlainText(Script(servos));
    const MotionScript::ParseResult parsed = MotionScript::Parse(Script(servos));
    int carriedPeriod = win->Stepper().PeriodMs();
    QList<double> all;
    QList<double> firstTen;
    QList<double> lastTen;
    QList<double> held;
    double worst = 0;
    double slopeSum = 0;
    double leastMargin = 1e9;
    const auto wireMs = [&](int k) {
        return double(parsed.steps[k].packet.size()) * 10.0 * 1000.0 / double(baud);
    };
    // Busy from 10 ms before the step after kHeldAfter may go (its delay, or
    // its predecessor's wire time) until 20 ms after.
    const int busyFromMs
        = int(std::max(double(parsed.steps[kHeldAfter].periodMs), wireMs(kHeldAfter))) - 10;
    QMetaObject::Connection holder;
    if (stall) {
        holder = QObject::connect(win, &MotionWin::StepSent, win, [&](int line) {
            if (line != parsed.steps[kHeldAfter].line)
                return;
            QTimer::singleShot(busyFromMs, [] {
                const qint64 untilNs = ServoBusModel::NowNs() + kStallMs * 1000000LL;
                while (ServoBusModel::NowNs() < untilNs) { }
            });
        });
    }
    for (auto _ : state) {
        QMetaObject::invokeMethod(
            gModel, [] { gModel->ClearPackets(); }, Qt::BlockingQueuedConnection);
        const auto count = [] {
            qsizetype n = 0;
            QMetaObject::invokeMethod(
                gModel, [&n] { n = gModel->Packets().size(); }, Qt::BlockingQueuedConnection);
            return n;
        };
        const qint64 executeNs = ServoBusModel::NowNs();
        win->StartPB()->click();
        if (!RunUntil([&] { return count() >= kSteps; }, 60000)) {
            state.SkipWithError("the playback did not reach the model");
            break;
        }
        QList<ServoBusModel::Packet> packets;
        QMetaObject::invokeMethod(
            gModel, [&packets] { packets = gModel->Packets(); }, Qt::BlockingQueuedConnection);
        QList<double> errors;
        double dueMs = MotionStepper::kStartDelayMs + carriedPeriod;
        for (int k = 0; k < kSteps; ++k) {
            const double firstMs = double(packets[k].firstNs - executeNs) / 1e6;
            const double previousOutMs
                = k > 0 ? double(packets[k - 1].lastNs - executeNs) / 1e6 : 0.0;
            double startMs = std::max(dueMs, previousOutMs);
            if (stall && k == kHeldAfter + 1) {
                // The held step: its lateness apart, the schedule on from when it went.
                held << firstMs - startMs;
                startMs = firstMs;
            }
            errors << firstMs - startMs;
            dueMs = startMs + parsed.steps[k].periodMs;
            if (k > 0) {
                // The longest the gap between the two sends can have been.
                const double gapMs
                    = double(packets[k].firstSeenNs - packets[k - 1].firstAfterNs) / 1e6;
                leastMargin = std::min(leastMargin,
                    gapMs - std::max(double(parsed.steps[k - 1].periodMs), wireMs(k - 1)));
            }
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
        state.SetIterationTime(double(packets.constLast().lastNs - executeNs) / 1e9);
        RunUntil([&] { return !win->IsPlaying(); }, 5000);
    }
    const auto mean = [](const QList<double> &v) {
        double s = 0;
        for (double x : v)
            s += x;
        return v.isEmpty() ? 0 : s / double(v.size());
    };
    state.counters["mean_err_ms"] = mean(all);
    state.counters["max_abs_err_ms"] = worst;
    state.counters["first10_err_ms"] = mean(firstTen);
    state.counters["last10_err_ms"] = mean(lastTen);
    state.counters["slope_ms_per_step"]
        = state.iterations() ? slopeSum / double(state.iterations()) : 0;
    state.counters["least_margin_ms"] = leastMargin;
    if (stall)
        state.counters["held_step_late_ms"] = mean(held);
    QObject::disconnect(holder);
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
        // Arguments: the line's rate, the servos each move drives, whether the
        // window's thread is held up once.
        benchmark::RegisterBenchmark("PlaybackSchedule/60steps", PlaybackSchedule)
            ->Args({115200, 2, 0})
            ->Args({9600, 2, 0})
            ->Args({9600, 24, 0})
            ->Args({115200, 2, 1})
            ->Args({9600, 2, 1})
            ->Args({9600, 24, 1})
            ->UseManualTime()
            ->Iterations(BenchSmoke::Count(3))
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
