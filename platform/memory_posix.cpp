#include <malloc.h>

#include "platform/memory.h"

namespace platform {

void KeepFreedMemoryForReuse() {
  // Large blocks from the heap rather than from fresh mappings, and no
  // trimming of the heap's top, so freed records are reused in place.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
}

void ReturnFreedMemory() { malloc_trim(0); }

}  // namespace platform
