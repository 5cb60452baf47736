// The Esc key's state behind EscPressed. The window program installs a source
// that reads the keyboard; tests install a scripted one; without one Esc is
// never down (the command-line lister is stopped by Ctrl-C instead).
#pragma once

#include <functional>

namespace platform {

// Installs the source asked by EscKeyDown; an empty function restores the
// default, which never reports the key down.
void SetEscKeySource(std::function<bool()> source);

// True when the installed source reports Esc down at the moment of the call.
bool EscKeyDown();

}  // namespace platform
