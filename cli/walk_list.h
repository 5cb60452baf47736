// The drawings of a folder walk that is still going on: one thread, the
// walk, appends them in its order while others take those already there, so
// that reading starts with the first folder listed instead of after the last.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cli/work_list.h"

struct TIndexedListing;

struct TWalkEntry {
  TWorkItem Item;
  // With --index: what the index keeps for the drawing when it is taken
  // from there unchanged (decided once, as it is appended); the writer then
  // makes its report itself and no reader takes it up.
  const TIndexedListing* Kept = nullptr;
  // The walk's problems met after the drawing before this one: told before
  // this drawing's own messages, as one job tells them.
  std::vector<std::string> ProblemsBefore;
};

class TWalkList {
 public:
  // The walk's side, one thread only.
  // Held until the next drawing is appended, or to the end.
  void Problem(std::string message);
  // Appends the drawings and makes them visible to the readers at once;
  // of the readers that have caught up with the walk, only those waiting for
  // one of these drawings are woken.
  // kept, when given, holds one entry per drawing (see TWalkEntry::Kept).
  void Append(std::vector<TWorkItem>& drawings, const std::vector<const TIndexedListing*>* kept = nullptr);
  // No more drawings: readers waiting past the end are let go.
  void Close();

  // The readers' side, any thread.
  // The entry at index, waiting while the walk may still append it; null
  // once the walk has ended with fewer. Entries never move or change.
  const TWalkEntry* WaitFor(std::size_t index) const;
  // How many drawings the walk has found so far.
  std::size_t Found() const { return static_cast<std::size_t>(state_.load(std::memory_order_acquire) >> 1); }
  // The problems after the last drawing; for a thread that WaitFor told the
  // walk ended.
  const std::vector<std::string>& TrailingProblems() const { return trailing_; }

 private:
  // Entries live in segments of doubling size that are never moved, so that
  // appending never touches what readers hold: segment k holds
  // kFirstSegment << k entries.
  static constexpr std::size_t kFirstSegment = 1024;
  static constexpr std::size_t kSegments = 40;
  TWalkEntry& At(std::size_t index) const;
  // Wakes the threads waiting for the entries from..to-1.
  void Ring(std::size_t from, std::size_t to);

  // A thread that has caught up with the walk sleeps on the bell of the
  // entry it waits for (index % kBells), so that an appended drawing wakes
  // only the thread that waits for it: when every folder woke every waiting
  // thread, the waiting readers took the walk's time on a many-job run.
  struct alignas(64) TBell {
    std::mutex Lock;
    std::condition_variable Rung;
  };
  static constexpr std::size_t kBells = 64;
  mutable std::array<TBell, kBells> bells_;

  std::array<std::unique_ptr<TWalkEntry[]>, kSegments> segments_;
  // The published count shifted left by one, the lowest bit set once the
  // walk has ended: readers learn both from one load.
  std::atomic<std::uint64_t> state_{0};
  std::size_t appended_ = 0;           // the walk's own count
  std::vector<std::string> pending_;   // the walk's problems not yet attached
  std::vector<std::string> trailing_;  // written before Close, read after it
};
