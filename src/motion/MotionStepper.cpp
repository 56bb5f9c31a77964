/*
 * Keeps the queue of steps and the due time of the next one; each step taken moves that due time
 * on by the step's delay.
 */
#include "motion/MotionStepper.h"

#include <algorithm>

void MotionStepper::Load(QList<MotionScript::Step> steps)
{
    mSteps = std::move(steps);
}

void MotionStepper::Begin()
{
    mNextDueMs = kStartDelayMs + mPeriodMs;
}

std::optional<MotionScript::Step> MotionStepper::TakeStep(qint64 startMs)
{
    if (mSteps.isEmpty())
        return std::nullopt;
    MotionScript::Step step = mSteps.takeFirst();
    mPeriodMs = step.periodMs;
    // Counted from the later of the due time and the real start: due 1300, started 1350, delay
    // 200, so the next step is due at 1550.
    mNextDueMs = std::max(mNextDueMs, startMs) + step.periodMs;
    return step;
}
