/*
 * One mutex orders the writer's progress reports against the window's abandon; Abandon reports
 * whether the writer had already reached Finishing before it.
 */
#include "motion/ExportGate.h"

bool ExportGate::Tell(const TestExport::Progress &progress)
{
    const std::lock_guard<std::mutex> lock(mMutex);
    if (mAbandoned)
        return false;
    mTold = progress;
    return true;
}

bool ExportGate::Abandon()
{
    const std::lock_guard<std::mutex> lock(mMutex);
    mAbandoned = true;
    // Abandon reports true only once the Finishing report has arrived.
    return mTold && mTold->step == TestExport::Progress::Step::Finishing;
}

std::optional<TestExport::Progress> ExportGate::Told() const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    return mTold;
}
