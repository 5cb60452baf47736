// The claims of a catalogue run: a set of fingerprints kept by their 128
// bits and their cyclic mark rather than by their hex text, so that a claim
// hashes two words, compares three and allocates nothing of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

struct TFingerprintKey {
  std::uint64_t High = 0, Low = 0;
  bool Cyclic = false;
  friend bool operator==(const TFingerprintKey&, const TFingerprintKey&) = default;
};

// The key of a fingerprint's hex text as TFingerprint::Hex writes it (32
// lower-case hex digits, "-cyclic" after them for a cyclic one); nullopt
// for a text that is no fingerprint.
std::optional<TFingerprintKey> FingerprintKeyOf(std::string_view hex);

class TFingerprintSet {
 public:
  // True when the key was not in the set yet.
  bool Insert(const TFingerprintKey& key);
  bool Contains(const TFingerprintKey& key) const;
  std::size_t Size() const { return size_; }

 private:
  struct TSlot {
    TFingerprintKey Key;
    bool Used = false;
  };
  // The slot that holds the key, or the free one where it belongs.
  std::size_t SlotOf(const TFingerprintKey& key) const;
  void Grow();

  // Open addressing with linear probing, at most half full; the size is a
  // power of two (or 0 before the first key).
  std::vector<TSlot> slots_;
  std::size_t size_ = 0;
};
