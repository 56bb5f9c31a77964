#pragma once

#include <functional>

// A point on the sound thread where a test may act: right before an output's
// sink is deleted, the moment when a release from the window thread used to
// be taken up inside that deletion. Unset in the program.
namespace SoundSeam {

using Hook = std::function<void()>;

// Runs `hook` on the sound thread right before each sink is deleted; an
// empty hook clears it. For tests only.
void SetBeforeSinkDeleted(Hook hook);

// Called by the sound thread right before it deletes a sink.
void BeforeSinkDeleted();

} // namespace SoundSeam
