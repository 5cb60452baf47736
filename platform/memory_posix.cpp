#include <malloc.h>

#include "platform/memory.h"

namespace platform {

void KeepFreedMemoryForReuse() {
  // Large blocks from the heap rather than from fresh mappings, and no
  // trimming of the heap's top, so freed records are reused in place.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
  // Every heap, each thread's as well as the main one, grows in steps of at
  // least 4 MiB instead of a page or two at a time: each step is a system
  // call that holds the process's memory map locked against the page faults
  // of all other threads (a repeat index run took 230 of them, 18 now, and
  // 7 ms less processor time). Room not yet touched costs no memory.
  mallopt(M_TOP_PAD, 4 * 1024 * 1024);
}

void ReturnFreedMemory() { malloc_trim(0); }

}  // namespace platform
