/*
 * There is no descriptor to watch here, so draining does nothing.
 */
#include "platform/stop_signals.h"

namespace platform {

int StopSignalDescriptor() { return -1; }

void DrainStopSignals(int) {}

}  // namespace platform
