// What a run needs of the index to decide, without the database, whether a
// drawing can be taken from there, and to list it: every drawing's identity,
// load outcome and kept names, read once before the walk and then only read
// (from any thread). Kept compact: the paths and names of all drawings lie in
// a few large blocks, and a drawing's names are split only when it is listed.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/search_step.h"
#include "platform/file_identity.h"

struct TIndexedListing {
  TDrawingKind Kind = TDrawingKind::None;
  platform::TFileIdentity Identity;
  bool Settled = false;
  TDrawingOutcome Outcome;
  // Into the snapshot that holds the listing: the CP932 path, and the
  // definitions' names as stored (see EncodeNames), untrimmed.
  std::string_view Path;
  std::string_view NamesBytes;
};

// The listed rows of a kept drawing: every definition's name trimmed, in
// order; into names, whose strings' room is reused.
void ListNames(const TIndexedListing& listing, std::vector<std::string>& names);
std::vector<std::string> ListedNames(const TIndexedListing& listing);

class TIndexSnapshot {
 public:
  TIndexSnapshot() = default;
  TIndexSnapshot(const TIndexSnapshot&) = delete;
  TIndexSnapshot& operator=(const TIndexSnapshot&) = delete;

  // While the snapshot is filled (on a thread of its own, beside the folder
  // walk), every question to it waits until the filling has ended; Add is
  // for the filling thread alone then.
  void BeginFilling() { filled_.store(false, std::memory_order_release); }
  void EndFilling() {
    filled_.store(true, std::memory_order_release);
    filled_.notify_all();
  }
  void AwaitFilled() const { filled_.wait(false, std::memory_order_acquire); }
  bool Filled() const { return filled_.load(std::memory_order_acquire); }
  // Empties the snapshot (after a filling that failed half-way).
  void Clear();

  // The listing kept for the drawing at path, when the index has one for a
  // drawing of that kind whose identity is still the file's; null when the
  // drawing must be read. The file's identity is taken now, unless the
  // caller has it already (taken by the folder listing that found the file).
  const TIndexedListing* Unchanged(const std::string& cp932Path, TDrawingKind kind,
                                   const platform::TFileIdentity* identityNow = nullptr) const;
  // The listing kept for path, whatever the file is now; null when none.
  const TIndexedListing* Find(std::string_view cp932Path) const;
  // Every listing, in the order added; a listing's position there is its
  // ordinal, for marks a run keeps beside the snapshot.
  const std::vector<TIndexedListing>& Listings() const {
    AwaitFilled();
    return listings_;
  }
  std::size_t OrdinalOf(const TIndexedListing& listing) const {
    return static_cast<std::size_t>(&listing - listings_.data());
  }
  std::size_t Size() const { return Listings().size(); }
  // Keeps a listing for path (replacing one kept for it): its state as
  // given, its path and names bytes copied into the snapshot. A new path may
  // move the listings: pointers to them hold from the end of the filling.
  void Add(std::string_view cp932Path, const TIndexedListing& state, std::string_view namesBytes = {});
  // Room for that many listings, so that adding them moves none.
  void Reserve(std::size_t listings);

 private:
  // Copies bytes into the blocks, which never move once filled.
  std::string_view Keep(std::string_view bytes);
  std::size_t SlotOf(std::string_view path) const;
  // Rebuilds the slots, at least twice as many as listings.
  void Rehash(std::size_t listings);

  static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
  std::vector<TIndexedListing> listings_;
  // Open addressing on the paths' hashes: each slot holds an ordinal or
  // kEmpty; at most half of the slots are taken.
  std::vector<std::uint32_t> slots_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t blockLeft_ = 0;
  char* blockNext_ = nullptr;
  std::atomic<bool> filled_{true};
};
