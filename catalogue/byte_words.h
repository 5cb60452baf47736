// Tests on eight bytes at once, for scans of texts of megabytes that look
// for a few bytes only: a word of eight bytes is read (by memcpy, in any
// alignment) and tested as a whole, and only a word that holds a byte
// looked for is gone through byte by byte.
#pragma once

#include <cstdint>
#include <cstring>

namespace byte_words {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

inline std::uint64_t Load(const char* at) {
  std::uint64_t w;
  std::memcpy(&w, at, sizeof w);
  return w;
}

// Whether any of the eight bytes of w is below n (n at most 0x80).
constexpr bool AnyBelow(std::uint64_t w, std::uint8_t n) { return ((w - kOnes * n) & ~w & kHighBits) != 0; }

// Whether any of the eight bytes of w is c.
constexpr bool Any(std::uint64_t w, unsigned char c) { return AnyBelow(w ^ (kOnes * c), 1); }

}  // namespace byte_words
