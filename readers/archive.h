// The archive primitives that both drawing readers share: counted strings,
// the common entity header, the short-form widening and the class tags with
// their class table and map indexes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/input_file.h"
#include "readers/archive_input.h"
#include "readers/jwwtype.h"

// Versions below this store every fixed part 2 bytes shorter (no pen width).
constexpr std::int32_t kLongFormVersion = 351;
// From this version on a dimension stores its mode, extra lines and points.
constexpr std::int32_t kDimensionExtensionVersion = 420;

// A fixed-part size in the long form, shortened by 2 for older versions.
constexpr std::size_t FixedSize(std::size_t longSize, std::int32_t version) {
  return version >= kLongFormVersion ? longSize : longSize - 2;
}

// Opens the file and tells whether it starts with the signature; the file
// is then back at its first byte, for the load to read the signature again.
template <std::size_t N>
bool OpenStartingWith(platform::InputFile& file, const std::string& path, const char (&signature)[N]) {
  char head[N];
  return file.Open(path) && file.Read(head, N) == N && std::memcmp(head, signature, N) == 0 && file.Rewind();
}

// The stored length of a counted string: one byte, or 255 and then a
// 16-bit length. The 16-bit length is the length itself: there is no
// further escape. The writer stores such text in chunks of 256 bytes; read
// as one piece it gives the same bytes.
inline bool ReadStringLength(ArchiveInput& in, std::size_t& n) {
  std::uint8_t len = 0;
  if (!in.ReadU8(len)) return false;
  n = len;
  if (len == 255) {
    std::uint16_t wide = 0;
    if (!in.ReadU16(wide)) return false;
    n = wide;
  }
  return true;
}

// Reads one counted string: a length byte, or 255 and a 16-bit length, then
// the text byte for byte. On failure out keeps what it held.
inline bool ReadCountedString(ArchiveInput& in, std::string& out) {
  std::size_t n = 0;
  return ReadStringLength(in, n) && in.ReadString(out, n);
}

// ReadCountedString, then the strict control strip.
bool ReadCleanString(ArchiveInput& in, std::string& out);

// Decodes a common header from bytes already taken: 15 bytes in the long
// form, 13 in the short form (pen width 0). Returns the bytes used.
std::size_t DecodeBaseHeader(const std::uint8_t* p, bool longForm, TEntJwwBase& base);

// Reads a common header, 15 or 13 bytes by the version.
bool ReadBaseHeader(ArchiveInput& in, std::int32_t version, TEntJwwBase& base);

inline void CopyBaseHeader(const TEntJwwBase& source, TEntJwwBase& dest) { dest = source; }

// The seven known classes and the map indexes under which the archive
// announced them. The next map index is shared by every list of one file.
struct TClassTable {
  std::uint32_t Slot[8] = {};  // Slot[kind]: map index, 0 while not announced
  std::uint32_t NextMapIndex = 1;

  void Reset() { *this = TClassTable{}; }
  // The kind announced under a map index, or kKindNone.
  // Every slot is compared at once, without a branch per slot: a drawing's
  // records come in no predictable order of kinds, and a loop that stops at
  // the first match mispredicts its exit on nearly every record. Announced
  // slots never share a map index (each announcement takes the next one),
  // and Slot[0] stays 0, which no looked-up map index is.
  std::int32_t KindOf(std::uint32_t mapIndex) const {
    if (mapIndex == 0) return kKindNone;
#ifdef __SSE2__
    const __m128i wanted = _mm_set1_epi32(static_cast<int>(mapIndex));
    const __m128i low = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Slot)), wanted);
    const __m128i high = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Slot + 4)), wanted);
    const unsigned hits = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(low)) |
                                                (_mm_movemask_ps(_mm_castsi128_ps(high)) << 4));
    return hits != 0 ? std::countr_zero(hits) : kKindNone;
#else
    std::int32_t kind = kKindNone;
    for (std::int32_t k = kKindSen; k <= kKindBlock; ++k) kind |= Slot[k] == mapIndex ? k : 0;
    return kind;
#endif
  }
};

// How a class tag is read: the size of the class-name area, and whether a
// new class's name is looked up (entity lists) or only passed over (the tags
// of block definitions).
struct TClassTagRules {
  std::size_t NameArea;
  bool MatchNames;
};

// What follows a tag word already read: a new class, a long class
// reference or any other tag.
std::int32_t ReadClassTagAfter(ArchiveInput& in, std::uint16_t tag, TClassTable& table, const TClassTagRules& rules);

// Reads one class tag and what belongs to it, never the object's data.
// Returns the object's kind (kKindNone when unrecognised); on a failed read,
// or a class name longer than the name area, the input is marked failed.
// The common case, a short reference, is decided inline.
inline std::int32_t ReadClassTag(ArchiveInput& in, TClassTable& table, const TClassTagRules& rules) {
  const std::uint8_t* p = in.Take(2);
  if (p == nullptr) return kKindNone;
  const std::uint16_t tag = LoadU16(p);
  if (tag >= 0x8000 && tag != 0xFFFF) return table.KindOf(tag - 0x8000u);
  return ReadClassTagAfter(in, tag, table, rules);
}

// A stored 16-bit count, or the 32-bit count behind the escape 0xFFFF.
bool ReadStoredCount(ArchiveInput& in, std::int32_t& count);

// Stored counts up to this are always given room, so that a cut drawing keeps
// the partial state it had. Fuzz builds lower it: there nearly every input
// would otherwise build and destroy tens of thousands of empty definitions,
// while a lower bound reaches the same code paths, both sides of the
// bytes-left test included, at a fraction of the cost.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
inline constexpr std::int32_t kAlwaysAllocatedCount = 256;
#else
inline constexpr std::int32_t kAlwaysAllocatedCount = 65536;
#endif

// A stored count the reader refuses to allocate: negative, or above the
// always-allocated count while the bytes left could not hold that many of
// the smallest stored objects of its kind (smallestObject bytes each).
inline bool CountTooLarge(std::int32_t count, std::uint64_t remaining, std::size_t smallestObject) {
  if (count < 0) return true;
  return count > kAlwaysAllocatedCount && static_cast<std::uint64_t>(count) * smallestObject > remaining;
}
