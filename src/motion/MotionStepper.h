#pragma once

#include "motion/MotionScript.h"

#include <QList>

#include <optional>

// The schedule of one playback: the steps in script order and when each is
// due, in ms after Execute. Each step falls due one delay after the moment
// the step before it really started: its due time, or later when the line or
// a busy event loop held it back. A late step thus moves the steps after it
// instead of shortening the next one. A test steps it without waiting.
class MotionStepper
{
public:
    // Execute waits this long before the step timer is armed.
    static constexpr int kStartDelayMs = 1000;
    // The step timer's period before any step has run since the window opened.
    static constexpr int kFirstPeriodMs = 300;

    // Replaces the queue; the schedule starts at Begin.
    void Load(QList<MotionScript::Step> steps);
    // Starts the schedule: the first step is due after the start delay and
    // the step timer's present period (the last step's delay of an earlier run).
    void Begin();
    bool IsEmpty() const { return mSteps.isEmpty(); }
    const QList<MotionScript::Step> &Steps() const { return mSteps; }
    qsizetype Remaining() const { return mSteps.size(); }

    // When the next step is due, ms after Execute.
    qint64 NextDueMs() const { return mNextDueMs; }
    // Takes the front step, started at `startMs` (when it was due, or later);
    // the one after it falls due one step delay after that.
    std::optional<MotionScript::Step> TakeStep(qint64 startMs = 0);
    // The step timer's period: the delay of the step taken last.
    int PeriodMs() const { return mPeriodMs; }
    // Drops the rest of the queue (Stop); the period carries over.
    void Clear() { mSteps.clear(); }

private:
    QList<MotionScript::Step> mSteps;
    int mPeriodMs = kFirstPeriodMs;
    qint64 mNextDueMs = 0;
};
