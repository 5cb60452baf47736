#include <windows.h>

#include "platform/esc_key_system.h"

namespace platform {

bool HasSystemEscKeyState() { return true; }

// The high bit only: down now. The low bit ("pressed since the previous
// call") would carry the Esc that closed the results window over into the
// next search and stop it at once.
bool SystemEscKeyDown() { return (::GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0; }

}  // namespace platform
