#include "cli/parallel_read.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>

#include "cli/walk_list.h"

namespace {

// How many finished reports may wait for the writer, per job: enough that a
// slow drawing does not stall the other jobs, few enough that memory holds
// only a handful of drawings' lists per job.
constexpr std::size_t kAheadPerJob = 16;

// One drawing's report on its way from its reader to the writer. Drawing i
// uses slot i % count in its round r = i / count: the slot's state is 2r
// while it is free for that round and 2r + 1 once the report is in. Each
// side waits on the slot it needs alone, so a finished drawing wakes only
// the writer, and only when the writer waits for that very drawing.
struct alignas(64) TSlot {
  std::atomic<std::uint32_t> State{0};
  std::optional<TDrawingReport> Report;
};

// Waits until state holds want; false when stop was set first.
bool WaitForState(const std::atomic<std::uint32_t>& state, std::uint32_t want, const std::atomic<bool>* stop) {
  for (;;) {
    const std::uint32_t now = state.load(std::memory_order_acquire);
    if (stop != nullptr && stop->load(std::memory_order_acquire)) return false;
    if (now == want) return true;
    state.wait(now, std::memory_order_acquire);
  }
}

// One job: no threads, each drawing read as soon as the walk finds it.
bool ReadAlone(const std::vector<std::string>& fsPaths, bool recursive, const TReportRequest& request,
               const TReadEvents& events) {
  TDrawingReaders readers;
  std::size_t found = 0;
  std::size_t index = 0;
  bool more = true;
  return BuildWorkList(
      fsPaths, recursive,
      [&](std::vector<TWorkItem>& drawings) {
        found += drawings.size();
        for (const TWorkItem& item : drawings) {
          if (!more) return;
          TDrawingReport report = ReadDrawingReport(readers, item, index++, request);
          more = events.Report(report, found);
        }
      },
      events.Problem);
}

class TParallelRead {
 public:
  TParallelRead(int jobs, const TReportRequest& request)
      : jobs_(static_cast<std::size_t>(jobs)),
        slotCount_(kAheadPerJob * jobs_),
        slots_(std::make_unique<TSlot[]>(slotCount_)),
        request_(request) {}

  bool Run(const std::vector<std::string>& fsPaths, bool recursive, const TReadEvents& events) {
    bool walkGood = true;
    std::thread walk([&] {
      walkGood = BuildWorkList(
          fsPaths, recursive, [&](std::vector<TWorkItem>& drawings) { list_.Append(drawings); },
          [&](const std::string& message) { list_.Problem(message); }, ListingThreads());
      list_.Close();
    });
    std::vector<std::thread> workers;
    workers.reserve(jobs_);
    for (std::size_t j = 0; j < jobs_; ++j) workers.emplace_back([this] { Work(); });

    Write(events);
    walk.join();
    for (std::thread& t : workers) t.join();
    return walkGood;
  }

 private:
  std::uint32_t Round(std::size_t index) const { return static_cast<std::uint32_t>(index / slotCount_); }

  // The walk hands the drawings on one folder at a time, and many readers
  // catch up with it: a few threads list the folders ahead of the walk (one
  // per four jobs, at most three: on 5,379 drawings in 1,957 folders 3 took
  // the walk from 52 ms to 22 ms, while 8 took 49 ms, the folder searches
  // then getting in each other's way).
  int ListingThreads() const { return static_cast<int>(std::min<std::size_t>(jobs_ / 4, 3)); }

  void Work() {
    // Each job has readers of its own: a reader holds one file at a time.
    auto readers = std::make_unique<TDrawingReaders>();
    while (!stop_.load(std::memory_order_acquire)) {
      const std::size_t index = next_.fetch_add(1, std::memory_order_relaxed);
      const TWalkEntry* entry = list_.WaitFor(index);
      if (entry == nullptr) return;
      TSlot& slot = slots_[index % slotCount_];
      if (!WaitForState(slot.State, 2 * Round(index), &stop_)) return;
      slot.Report = ReadDrawingReport(*readers, entry->Item, index, request_);
      slot.State.store(2 * Round(index) + 1, std::memory_order_release);
      slot.State.notify_all();
    }
  }

  // The calling thread: the walk's problems and the reports in walk order.
  // Once events stop the reading, the rest of the walk is still followed
  // for its problems.
  void Write(const TReadEvents& events) {
    bool reading = true;
    for (std::size_t index = 0;; ++index) {
      const TWalkEntry* entry = list_.WaitFor(index);
      if (entry == nullptr) break;
      for (const std::string& problem : entry->ProblemsBefore) events.Problem(problem);
      if (!reading) continue;
      TSlot& slot = slots_[index % slotCount_];
      WaitForState(slot.State, 2 * Round(index) + 1, nullptr);
      TDrawingReport report = std::move(*slot.Report);
      slot.Report.reset();
      slot.State.store(2 * Round(index) + 2, std::memory_order_release);
      slot.State.notify_all();
      if (!events.Report(report, list_.Found())) {
        reading = false;
        StopWorkers();
      }
    }
    for (const std::string& problem : list_.TrailingProblems()) events.Problem(problem);
  }

  // Workers waiting for a slot see the stop once its state changes; those
  // waiting for the walk are let go when it ends.
  void StopWorkers() {
    stop_.store(true, std::memory_order_release);
    for (std::size_t s = 0; s < slotCount_; ++s) {
      slots_[s].State.fetch_add(1, std::memory_order_acq_rel);
      slots_[s].State.notify_all();
    }
  }

  const std::size_t jobs_;
  const std::size_t slotCount_;
  std::unique_ptr<TSlot[]> slots_;
  const TReportRequest& request_;
  TWalkList list_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> stop_{false};
};

}  // namespace

bool ReadInWalkOrder(const std::vector<std::string>& fsPaths, bool recursive, int jobs, const TReportRequest& request,
                     const TReadEvents& events) {
  if (jobs <= 1) return ReadAlone(fsPaths, recursive, request, events);
  return TParallelRead(jobs, request).Run(fsPaths, recursive, events);
}
