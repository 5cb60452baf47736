#include "platform/memory.h"

namespace platform {

// The process heap keeps freed blocks for reuse by itself (the low-fragmentation
// heap is on by default), so there is nothing to set.
void KeepFreedMemoryForReuse() {}

}  // namespace platform
