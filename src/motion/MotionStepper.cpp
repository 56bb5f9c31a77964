#include "motion/MotionStepper.h"

void MotionStepper::Load(QList<MotionScript::Step> steps)
{
    mSteps = std::move(steps);
}

void MotionStepper::Begin()
{
    mNextDueMs = kStartDelayMs + mPeriodMs;
}

std::optional<MotionScript::Step> MotionStepper::TakeStep()
{
    if (mSteps.isEmpty())
        return std::nullopt;
    MotionScript::Step step = mSteps.takeFirst();
    mPeriodMs = step.periodMs;
    mNextDueMs += step.periodMs;
    return step;
}
