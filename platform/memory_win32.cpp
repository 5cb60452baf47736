#include "platform/memory.h"

namespace platform {

// The process heap keeps freed blocks for reuse by itself (the low-fragmentation
// heap is on by default), so there is nothing to set.
void KeepFreedMemoryForReuse() {}

// The process heap returns large freed blocks by itself.
void ReturnFreedMemory() {}

}  // namespace platform
