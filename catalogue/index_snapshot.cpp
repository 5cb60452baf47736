/*
 * Finds a drawing's kept listing by its path, through hashed slots that hold positions in one
 * vector, while the text lies packed in shared blocks. Add probes for the path, copies the bytes,
 * then replaces the listing or appends it. Find waits until the filling has ended and probes the
 * same way; Unchanged goes on to test the listing against the file. Add itself does not wait, so
 * it can run during the filling.
 */
#include "catalogue/index_snapshot.h"

#include <cstring>
#include <functional>

#include "catalogue/indexed_drawing.h"

namespace {
// The paths and names of a library of 5,000 drawings take about 1 MB: a few
// blocks of this size, instead of two allocations per drawing.
constexpr std::size_t kBlockBytes = 256 * 1024;
}  // namespace

void ListNames(const TIndexedListing& listing, std::vector<std::string>& names) {
  // The names were checked as the snapshot was read; bytes that do not
  // split list nothing.
  std::size_t count = 0;
  // Strings already in names are overwritten in place; the resize below drops leftovers of a
  // longer earlier list, or everything after a bad length.
  const bool split = ForEachName(listing.NamesBytes, [&](std::string_view name) {
    if (count == names.size()) names.emplace_back();
    names[count++].assign(TrimmedBlockName(name));
  });
  names.resize(split ? count : 0);
}

std::vector<std::string> ListedNames(const TIndexedListing& listing) {
  std::vector<std::string> names;
  ListNames(listing, names);
  return names;
}

void TIndexSnapshot::Clear() {
  listings_.clear();
  slots_.clear();
  blocks_.clear();
  blockLeft_ = 0;
  blockNext_ = nullptr;
}

std::string_view TIndexSnapshot::Keep(std::string_view bytes) {
  if (bytes.empty()) return {};
  if (bytes.size() > blockLeft_) {
    // A text over 64 KiB that does not fit gets its exact size; a shorter one opens a new shared
    // block, which gives up less than 64 KiB of the old one.
    const std::size_t size = bytes.size() > kBlockBytes / 4 ? bytes.size() : kBlockBytes;
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    char* block = blocks_.back().get();
    if (size != kBlockBytes) {
      // A large text gets a block of its own; the current one stays open.
      std::memcpy(block, bytes.data(), bytes.size());
      return {block, bytes.size()};
    }
    blockNext_ = block;
    blockLeft_ = size;
  }
  std::memcpy(blockNext_, bytes.data(), bytes.size());
  const std::string_view kept(blockNext_, bytes.size());
  blockNext_ += bytes.size();
  blockLeft_ -= bytes.size();
  return kept;
}

// The slot that holds path's ordinal, or the empty slot where it would go.
std::size_t TIndexSnapshot::SlotOf(std::string_view path) const {
  const std::size_t mask = slots_.size() - 1;
  // The probe ends because at least half of the slots are empty; slots_ must have been sized
  // before the call.
  for (std::size_t slot = std::hash<std::string_view>{}(path) & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t ordinal = slots_[slot];
    if (ordinal == kEmpty || listings_[ordinal].Path == path) return slot;
  }
}

void TIndexSnapshot::Rehash(std::size_t listings) {
  // Doubling from 1024 keeps the size a power of two, which the mask in SlotOf needs.
  std::size_t size = 1024;
  while (size < 2 * listings) size *= 2;
  slots_.assign(size, kEmpty);
  for (std::size_t i = 0; i < listings_.size(); ++i) slots_[SlotOf(listings_[i].Path)] = static_cast<std::uint32_t>(i);
}

void TIndexSnapshot::Reserve(std::size_t listings) {
  listings_.reserve(listings);
  if (2 * listings > slots_.size()) Rehash(listings);
}

void TIndexSnapshot::Add(std::string_view cp932Path, const TIndexedListing& state, std::string_view namesBytes) {
  // Growing comes before probing, as a rehash would make the found slot stale. With 512 listings
  // kept, 2 * 513 exceeds 1024, and room for 1025 gives 4096 slots.
  if (2 * (listings_.size() + 1) > slots_.size()) Rehash(2 * listings_.size() + 1);
  const std::size_t slot = SlotOf(cp932Path);
  TIndexedListing kept = state;
  kept.NamesBytes = Keep(namesBytes);
  if (slots_[slot] != kEmpty) {
    // The replaced listing keeps its ordinal and path bytes; its old names stay in their block
    // until Clear.
    kept.Path = listings_[slots_[slot]].Path;
    listings_[slots_[slot]] = kept;
    return;
  }
  kept.Path = Keep(cp932Path);
  slots_[slot] = static_cast<std::uint32_t>(listings_.size());
  listings_.push_back(kept);
}

const TIndexedListing* TIndexSnapshot::Find(std::string_view cp932Path) const {
  AwaitFilled();
  if (slots_.empty()) return nullptr;
  const std::uint32_t ordinal = slots_[SlotOf(cp932Path)];
  return ordinal == kEmpty ? nullptr : &listings_[ordinal];
}

const TIndexedListing* TIndexSnapshot::Unchanged(const std::string& cp932Path, TDrawingKind kind,
                                                 const platform::TFileIdentity* identityNow) const {
  const TIndexedListing* kept = Find(cp932Path);
  if (kept == nullptr || !kept->Settled || kept->Kind != kind) return nullptr;
  platform::TFileIdentity now;
  if (identityNow != nullptr)
    now = *identityNow;
  else if (!platform::FileIdentityOf(cp932Path, now))
    return nullptr;
  return now == kept->Identity ? kept : nullptr;
}
