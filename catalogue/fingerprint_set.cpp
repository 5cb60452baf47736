#include "catalogue/fingerprint_set.h"

#include <array>

namespace {

constexpr std::string_view kCyclicSuffix = "-cyclic";

// Each byte's value as a lower-case hex digit, or 0xFF: every picture of a
// catalogue run looks its fingerprint up twice.
constexpr std::array<std::uint8_t, 256> kHexDigits = [] {
  std::array<std::uint8_t, 256> digits{};
  digits.fill(0xFF);
  for (int c = '0'; c <= '9'; ++c) digits[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - '0');
  for (int c = 'a'; c <= 'f'; ++c) digits[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'a' + 10);
  return digits;
}();

bool ParseWord(std::string_view digits, std::uint64_t& word) {
  word = 0;
  std::uint8_t any = 0;  // 0xFF's high bits once a byte is no digit
  for (const char c : digits) {
    const std::uint8_t d = kHexDigits[static_cast<unsigned char>(c)];
    any |= d;
    word = word << 4 | (d & 0x0F);
  }
  return (any & 0xF0) == 0;
}

}  // namespace

std::optional<TFingerprintKey> FingerprintKeyOf(std::string_view hex) {
  TFingerprintKey key;
  if (hex.size() < 32 || !ParseWord(hex.substr(0, 16), key.High) || !ParseWord(hex.substr(16, 16), key.Low))
    return std::nullopt;
  if (hex.size() > 32) {
    if (hex.substr(32) != kCyclicSuffix) return std::nullopt;
    key.Cyclic = true;
  }
  return key;
}

bool TFingerprintSet::Insert(const TFingerprintKey& key) {
  if ((size_ + 1) * 2 > slots_.size()) Grow();
  TSlot& slot = slots_[SlotOf(key)];
  if (slot.Used) return false;
  slot = {key, true};
  ++size_;
  return true;
}

bool TFingerprintSet::Contains(const TFingerprintKey& key) const { return !slots_.empty() && slots_[SlotOf(key)].Used; }

std::size_t TFingerprintSet::SlotOf(const TFingerprintKey& key) const {
  // The fingerprints are hashes already; both words are mixed in all the
  // same, so that keys alike in one word do not crowd one run of slots.
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = static_cast<std::size_t>((key.Low ^ (key.High + key.Cyclic)) * 0x9E3779B97F4A7C15u >> 32) & mask;
  while (slots_[at].Used && !(slots_[at].Key == key)) at = (at + 1) & mask;
  return at;
}

void TFingerprintSet::Grow() {
  std::vector<TSlot> old(slots_.empty() ? 16 : slots_.size() * 2);
  old.swap(slots_);
  for (const TSlot& slot : old)
    if (slot.Used) slots_[SlotOf(slot.Key)] = slot;
}
