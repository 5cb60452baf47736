#include "cli/walk_list.h"

#include <bit>
#include <stdexcept>
#include <utility>

TWalkEntry& TWalkList::At(std::size_t index) const {
  // Segments 0 .. k-1 hold kFirstSegment * (2^k - 1) entries.
  const std::size_t block = index / kFirstSegment + 1;
  const auto segment = static_cast<std::size_t>(std::bit_width(block) - 1);
  const std::size_t offset = index - kFirstSegment * ((std::size_t{1} << segment) - 1);
  return segments_[segment][offset];
}

void TWalkList::Problem(std::string message) { pending_.push_back(std::move(message)); }

void TWalkList::Append(std::vector<TWorkItem>& drawings, const std::vector<const TIndexedListing*>* kept) {
  if (drawings.empty()) return;
  for (std::size_t i = 0; i < drawings.size(); ++i) {
    TWorkItem& item = drawings[i];
    const std::size_t block = appended_ / kFirstSegment + 1;
    const auto segment = static_cast<std::size_t>(std::bit_width(block) - 1);
    if (segment >= kSegments) throw std::length_error("too many drawings for one run");
    // Only entries at or past the published count are written, and a new
    // segment's pointer is set before any index in it is published.
    if (!segments_[segment]) segments_[segment] = std::make_unique<TWalkEntry[]>(kFirstSegment << segment);
    TWalkEntry& entry = At(appended_);
    entry.Item = std::move(item);
    entry.Kept = kept != nullptr ? (*kept)[i] : nullptr;
    if (!pending_.empty()) entry.ProblemsBefore = std::exchange(pending_, {});
    ++appended_;
  }
  const std::size_t before = static_cast<std::size_t>(state_.load(std::memory_order_relaxed) >> 1);
  state_.store(static_cast<std::uint64_t>(appended_) << 1, std::memory_order_release);
  Ring(before, appended_);
}

void TWalkList::Close() {
  trailing_ = std::exchange(pending_, {});
  state_.store((static_cast<std::uint64_t>(appended_) << 1) | 1, std::memory_order_release);
  Ring(0, kBells);
}

void TWalkList::Ring(std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to && i < from + kBells; ++i) {
    TBell& bell = bells_[i % kBells];
    // Taken and let go, so that a thread between its test and its sleep
    // cannot miss the bell.
    { std::lock_guard<std::mutex> hold(bell.Lock); }
    bell.Rung.notify_all();
  }
}

const TWalkEntry* TWalkList::WaitFor(std::size_t index) const {
  std::uint64_t state = state_.load(std::memory_order_acquire);
  auto ready = [&] { return (state >> 1) > index || (state & 1) != 0; };
  if (!ready()) {
    TBell& bell = bells_[index % kBells];
    std::unique_lock<std::mutex> hold(bell.Lock);
    bell.Rung.wait(hold, [&] {
      state = state_.load(std::memory_order_acquire);
      return ready();
    });
  }
  return (state >> 1) > index ? &At(index) : nullptr;
}
