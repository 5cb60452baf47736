// The requests to end the program that the system passes on as signals: a
// session that logs out or a `kill` (SIGTERM), a hang-up (SIGHUP), Ctrl-C in
// the terminal that started it (SIGINT). The window program answers them as
// it answers its close box, so its settings are written.
#pragma once

namespace platform {

// From the first call on, those signals no longer end the program at once:
// each makes a byte readable on the returned descriptor, to be watched by the
// window program's event loop. -1 where the system has no such signals
// (Windows ends a window program through its windows' messages).
int StopSignalDescriptor();

// Reads away what the signals wrote, so that the descriptor is quiet again.
void DrainStopSignals(int descriptor);

}  // namespace platform
