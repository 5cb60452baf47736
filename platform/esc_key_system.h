// The Esc key's state as the operating system itself keeps it, for a source
// behind EscKeyDown (platform/key_state.h). Windows keeps the asynchronous
// key state of the whole session; Linux has none (the window program asks
// the display server instead, see gui/esc_key_qt.h).
#pragma once

namespace platform {

// True when SystemEscKeyDown can tell anything on this system.
bool HasSystemEscKeyState();

// True when Esc is down at the moment of the call, or was pressed since the
// last call; always false where HasSystemEscKeyState is false.
bool SystemEscKeyDown();

}  // namespace platform
