// Bytes loaded as a JWW drawing through the reader's load (header, body and
// block tree), then walked as tessaro-cli walks it. One reader is reused for
// every input, as a search run reuses it for every file.
#include <cstddef>
#include <cstdint>

#include "fuzz/drawing_walk.h"
#include "readers/jwwunit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TJwwData reader;
  reader.LoadFromBytes(data, size);
  volatile std::size_t seen = WalkLoadedDrawing(reader);
  (void)seen;
  reader.Clear();
  return 0;
}
