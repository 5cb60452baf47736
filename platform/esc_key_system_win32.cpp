#include <windows.h>

#include "platform/esc_key_system.h"

namespace platform {

bool HasSystemEscKeyState() { return true; }

// The high bit: down now. The low bit: pressed since the previous call, so
// that a short press between two polls of a long listing is not missed.
bool SystemEscKeyDown() { return (::GetAsyncKeyState(VK_ESCAPE) & 0x8001) != 0; }

}  // namespace platform
