#include "cli/parallel_read.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>

#include "catalogue/catalogue_pictures.h"
#include "cli/held_walk.h"
#include "cli/walk_list.h"
#include "platform/memory.h"
#include "readers/block_tree.h"

namespace {

// How many finished reports may wait for the writer, per job: enough that a
// slow drawing does not stall the other jobs, few enough that memory holds
// only some drawings' lists per job (the bytes are bounded below as well).
// With 16, over 5,112 drawings of which some take several milliseconds,
// every reader waited 10 to 20 ms in all for the writer to get past one of
// them, and the listing took a tenth longer.
constexpr std::size_t kAheadPerJob = 64;
// How many bytes the finished reports waiting for the writer may hold
// together: a report of a tree of a million nodes holds tens of megabytes,
// and sixteen of them per job would hold gigabytes. The report the writer
// waits for is always let through, so that one larger than this still goes.
constexpr std::size_t kWaitingBytes = 16u << 20;
// A drawing whose block tree was this large took tens or hundreds of
// megabytes to read: the worker that read it hands the freed memory back
// (kept for reuse, it would stay held once per worker).
constexpr std::size_t kLargeTreeBytes = kLargeBlockTreeBytes;

// One drawing's report on its way from its reader to the writer. Drawing i
// uses slot i % count in its round r = i / count: the slot's state is 2r
// while it is free for that round and 2r + 1 once the report is in. Each
// side waits on the slot it needs alone, so a finished drawing wakes only
// the writer, and only when the writer waits for that very drawing.
struct alignas(64) TSlot {
  std::atomic<std::uint32_t> State{0};
  std::optional<TDrawingReport> Report;
  std::size_t Bytes = 0;  // counted in the waiting bytes while the report is in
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

// One job: no reading threads, each drawing read as soon as the walk finds
// it.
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
    // The readers are started by the walk once it has a drawing to be read:
    // a run over a library the index gives unchanged starts none.
    std::vector<std::thread> workers;
    auto startWorkers = [&] {
      if (!workers.empty()) return;
      workers.reserve(jobs_);
      for (std::size_t j = 0; j < jobs_; ++j) workers.emplace_back([this] { Work(); });
    };
    std::thread walk([&] {
      if (request_.Snapshot == nullptr) startWorkers();
      std::vector<const TIndexedListing*> kept;
      THeldWalk held(
          request_.Snapshot,
          [&](std::vector<TWorkItem>& drawings) {
            if (request_.Snapshot == nullptr) return list_.Append(drawings);
            // Which drawings the index gives is decided here, once: the
            // readers pass them over and the writer reports them itself, so
            // that an unchanged library costs no hand-over per drawing.
            kept.clear();
            bool toRead = false;
            for (const TWorkItem& item : drawings) {
              kept.push_back(KeptUnchanged(item, request_));
              toRead = toRead || kept.back() == nullptr;
            }
            if (toRead) startWorkers();
            list_.Append(drawings, &kept);
          },
          [&](const std::string& message) { list_.Problem(message); });
      walkGood = BuildWorkList(
          fsPaths, recursive, [&](std::vector<TWorkItem>& drawings) { held.Drawings(drawings); },
          [&](const std::string& message) { held.Problem(message); }, ListingThreads());
      held.End();
      list_.Close();
    });

    Write(events);
    walk.join();
    // The walk has ended: the readers it started are all in the list.
    for (std::thread& t : workers) t.join();
    return walkGood;
  }

 private:
  std::uint32_t Round(std::size_t index) const { return static_cast<std::uint32_t>(index / slotCount_); }

  // The walk hands the drawings on one folder at a time, and many readers
  // catch up with it: a few threads list the folders ahead of the walk (one
  // per four jobs, at most three: on 5,379 drawings in 1,957 folders 3 took
  // the walk from 52 ms to 22 ms, while 8 took 49 ms, the folder searches
  // then getting in each other's way). A repeat index run opens next to no
  // drawing: the walk is nearly all of its work, so it has three with one
  // job as well.
  int ListingThreads() const {
    constexpr std::size_t kMost = 3;
    return static_cast<int>(request_.Snapshot != nullptr ? kMost : std::min<std::size_t>(jobs_ / 4, kMost));
  }

  void Work() {
    // Each job has readers of its own: a reader holds one file at a time.
    auto readers = std::make_unique<TDrawingReaders>();
    while (!stop_.load(std::memory_order_acquire)) {
      const std::size_t index = next_.fetch_add(1, std::memory_order_relaxed);
      const TWalkEntry* entry = list_.WaitFor(index);
      if (entry == nullptr) {
        // A reader with no drawing left writes the pictures' pending bytes
        // while the others read their last ones.
        if (request_.Pictures != nullptr) request_.Pictures->FlushPending();
        return;
      }
      if (entry->Kept != nullptr) continue;  // the writer reports it from the index
      TSlot& slot = slots_[index % slotCount_];
      if (!WaitForState(slot.State, 2 * Round(index), &stop_)) return;
      TDrawingReport report = ReadDrawingReport(*readers, entry->Item, index, request_);
      if (report.ReaderTreeBytes >= kLargeTreeBytes) platform::ReturnFreedMemory();
      const std::size_t bytes = report.HeldBytes();
      if (!ReserveWaitingBytes(index, bytes)) return;
      slot.Report = std::move(report);
      slot.Bytes = bytes;
      slot.State.store(2 * Round(index) + 1, std::memory_order_release);
      slot.State.notify_all();
    }
  }

  // The calling thread: the walk's problems and the reports in walk order.
  // Once events stop the reading, the rest of the walk is still followed
  // for its problems.
  void Write(const TReadEvents& events) {
    bool reading = true;
    // The reports of the drawings the index gives are made one after
    // another in this one, reusing its room.
    TDrawingReport fromIndex;
    for (std::size_t index = 0;; ++index) {
      const TWalkEntry* entry = list_.WaitFor(index);
      if (entry == nullptr) break;
      for (const std::string& problem : entry->ProblemsBefore) events.Problem(problem);
      if (!reading) continue;
      TSlot& slot = slots_[index % slotCount_];
      writerAt_.store(index, std::memory_order_release);
      if (entry->Kept != nullptr) {
        // No reader uses the slot in this round: it is passed on to the
        // next, whose reader may wait for it.
        slot.State.store(2 * Round(index) + 2, std::memory_order_release);
        slot.State.notify_all();
        ReportFromIndex(entry->Item, *entry->Kept, fromIndex);
        if (!events.Report(fromIndex, list_.Found())) {
          reading = false;
          StopWorkers();
        }
        continue;
      }
      WakeBudgetWaiters();
      WaitForState(slot.State, 2 * Round(index) + 1, nullptr);
      TDrawingReport report = std::move(*slot.Report);
      slot.Report.reset();
      waitingBytes_.fetch_sub(slot.Bytes, std::memory_order_acq_rel);
      WakeBudgetWaiters();
      slot.State.store(2 * Round(index) + 2, std::memory_order_release);
      slot.State.notify_all();
      const bool large = report.ReaderTreeBytes >= kLargeTreeBytes;
      const bool more = events.Report(report, list_.Found());
      if (large) {
        report = {};
        platform::ReturnFreedMemory();
      }
      if (!more) {
        reading = false;
        StopWorkers();
      }
    }
    for (const std::string& problem : list_.TrailingProblems()) events.Problem(problem);
  }

  // Counts a finished report's bytes among those waiting, waiting while they
  // would pass the bound, unless the writer waits for this very report (it
  // alone is never held back, so the run always moves on). False when the
  // workers were stopped first.
  bool ReserveWaitingBytes(std::size_t index, std::size_t bytes) {
    for (;;) {
      const std::uint32_t epoch = budgetEpoch_.load(std::memory_order_acquire);
      if (stop_.load(std::memory_order_acquire)) return false;
      std::size_t waiting = waitingBytes_.load(std::memory_order_acquire);
      while (waiting + bytes <= kWaitingBytes || index <= writerAt_.load(std::memory_order_acquire)) {
        if (waitingBytes_.compare_exchange_weak(waiting, waiting + bytes, std::memory_order_acq_rel)) return true;
      }
      budgetEpoch_.wait(epoch, std::memory_order_acquire);
    }
  }

  void WakeBudgetWaiters() {
    budgetEpoch_.fetch_add(1, std::memory_order_acq_rel);
    budgetEpoch_.notify_all();
  }

  // Workers waiting for a slot see the stop once its state changes; those
  // waiting for room among the waiting reports once the budget's epoch does;
  // those waiting for the walk are let go when it ends.
  void StopWorkers() {
    stop_.store(true, std::memory_order_release);
    WakeBudgetWaiters();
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
  // The bytes of the reports in the slots, the index the writer waits for,
  // and a counter bumped whenever either changes, for the workers to wait on.
  std::atomic<std::size_t> waitingBytes_{0};
  std::atomic<std::size_t> writerAt_{0};
  std::atomic<std::uint32_t> budgetEpoch_{0};
};

}  // namespace

bool ReadInWalkOrder(const std::vector<std::string>& fsPaths, bool recursive, int jobs, const TReportRequest& request,
                     const TReadEvents& events) {
  // With the index, one job walks on a thread of its own too, so that the
  // reports of the drawings the index gives go on while the walk lists the
  // folders; the drawings to be read are read by one reader.
  if (jobs <= 1 && request.Snapshot == nullptr) return ReadAlone(fsPaths, recursive, request, events);
  return TParallelRead(std::max(jobs, 1), request).Run(fsPaths, recursive, events);
}
