#pragma once

#include "motion/TestExport.h"

#include <mutex>
#include <optional>

// Between a window and a test export's writing thread: how far the write has
// got, and the window's abandon. One lock orders the two, so the window knows
// whether its abandon came before the write's last chance to heed it.
class ExportGate
{
public:
    // From the writing thread, as its GoOn; false once the write is abandoned.
    bool Tell(const TestExport::Progress &progress);
    // True when the write had already passed its last chance to be abandoned.
    bool Abandon();
    // The last report, none before the first.
    std::optional<TestExport::Progress> Told() const;

private:
    mutable std::mutex mMutex;
    bool mAbandoned = false;
    std::optional<TestExport::Progress> mTold;
};
