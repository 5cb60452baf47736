// Process-wide memory settings for long runs over many drawings.
#pragma once

namespace platform {

// Keeps memory freed by one drawing for the next instead of handing it back
// to the system: a run reads thousands of drawings, each releasing its
// records when its rows are written, and mapping fresh pages for every file
// would cost more than reading it; and grows the heaps in large steps.
// Call once at program start.
void KeepFreedMemoryForReuse();

// Hands the freed memory of every thread's heap back to the system. For a
// thread that has just let go of an unusually large drawing: kept for reuse,
// such memory would stay held once per thread that ever read one.
void ReturnFreedMemory();

}  // namespace platform
