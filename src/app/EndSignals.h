#pragma once

#include <functional>

class QObject;

// SIGTERM, SIGINT and SIGHUP (a shutdown, Ctrl+C in the terminal, the terminal
// gone) end the run the way the program chooses instead of killing it where it
// stands, which would leave a write's temporary files on the card. The handler
// only notes the signal in a pipe; the window thread reads it like any other
// event.
namespace EndSignals {

// From now on the three signals are noted, not acted on. Called first thing in
// main, so a signal that comes while the program starts is kept for Watch.
void Catch();

// Calls `end` on the thread of `context` for each noted signal, a signal that
// came before this call included. Needs the application object.
void Watch(QObject *context, const std::function<void()> &end);

} // namespace EndSignals
