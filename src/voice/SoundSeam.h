#pragma once

#include "voice/SoundOutput.h"

#include <functional>
#include <optional>

// Points on the sound thread where a test may act: right before an output's
// sink is deleted, the moment when a release from the window thread used to
// be taken up inside that deletion; and an output's start, which a test may
// make fail as the audio output does. Unset in the program.
namespace SoundSeam {

using Hook = std::function<void()>;

// Runs `hook` on the sound thread right before each sink is deleted; an
// empty hook clears it. For tests only.
void SetBeforeSinkDeleted(Hook hook);

// Called by the sound thread right before it deletes a sink.
void BeforeSinkDeleted();

// Every output started from now on ends in `phase` (refused, unreachable or
// broken) instead of opening a sink, so a test can show what the windows say
// of an output that fails; nullopt lets outputs start again. For tests only.
void SetFailedStart(std::optional<SoundOutput::Phase> phase);

// Called by an output as it starts: the phase it is to end in, if any.
std::optional<SoundOutput::Phase> FailedStart();

} // namespace SoundSeam
