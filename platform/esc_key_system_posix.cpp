/*
 * Answers false to both questions, as no state is kept.
 */
#include "platform/esc_key_system.h"

namespace platform {

bool HasSystemEscKeyState() { return false; }

bool SystemEscKeyDown() { return false; }

}  // namespace platform
