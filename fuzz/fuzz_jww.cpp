// Bytes loaded as a JWW drawing through the reader's load (header, body and
// block tree), then walked as tessaro-cli walks it; then through the listing
// load and the load for the definitions, each walked and held against the
// full load. One reader serves every input, as a search run reuses it for
// every file.
#include <cstddef>
#include <cstdint>

#include "fuzz/drawing_walk.h"
#include "readers/jwwunit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TJwwData reader;
  static TLoadSummary full;
  FuzzEveryLoad(reader, full, data, size);
  return 0;
}
