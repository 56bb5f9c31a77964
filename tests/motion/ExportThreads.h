#pragma once

#include "motion/TestExport.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

// Where the test export writes while it lives: counts the steps (each file,
// then the renaming) begun on the window thread and on any other. A writer
// off the window thread may be held before a given step, so a test sees the
// window while the card is being written and can close it there; a step on
// the window thread is only counted, never held, so a window that writes on
// its own thread is caught instead of stuck. One at a time.
class ExportThreads
{
public:
    ExportThreads()
    {
        Shared &shared = State();
        shared.onWindow = 0;
        shared.elsewhere = 0;
        shared.holding = false;
        TestExport::SetStepHook(&Step);
    }

    ~ExportThreads()
    {
        TestExport::SetStepHook(nullptr);
        Release();
    }

    ExportThreads(const ExportThreads &) = delete;
    ExportThreads &operator=(const ExportThreads &) = delete;

    int OnWindowThread() const { return State().onWindow; }
    int Elsewhere() const { return State().elsewhere; }

    // From now on a writer off the window thread waits before its step
    // `step` (1: before the first file) and every one after it.
    void HoldFrom(int step)
    {
        const std::lock_guard<std::mutex> lock(State().mutex);
        State().holdFrom = step;
    }

    // Whether a writer waits at the hold now.
    bool Holding() const { return State().holding; }

    void Release()
    {
        Shared &shared = State();
        {
            const std::lock_guard<std::mutex> lock(shared.mutex);
            shared.holdFrom = 0;
        }
        shared.released.notify_all();
    }

private:
    struct Shared
    {
        std::atomic<int> onWindow {0};
        std::atomic<int> elsewhere {0};
        std::atomic<bool> holding {false};
        std::mutex mutex;
        std::condition_variable released;
        int holdFrom = 0;
    };

    // Outlives every writing thread that may still call the hook.
    static Shared &State()
    {
        static Shared shared;
        return shared;
    }

    static void Step()
    {
        Shared &shared = State();
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
            ++shared.onWindow;
            return;
        }
        const int step = ++shared.elsewhere;
        std::unique_lock<std::mutex> lock(shared.mutex);
        const auto free
            = [&shared, step] { return shared.holdFrom == 0 || step < shared.holdFrom; };
        if (free())
            return;
        shared.holding = true;
        shared.released.wait(lock, free);
        shared.holding = false;
    }
};
