#include "cli/parallel_read.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// How far the readers may run ahead of the consumer, per job: enough to keep
// them busy, little enough that finished reports never pile up.
constexpr std::size_t kAheadPerJob = 16;

}  // namespace

void ReadInListOrder(const std::vector<TWorkItem>& items, int jobs, const TReportRequest& request,
                     const std::function<bool(TDrawingReport&)>& consume) {
  if (jobs <= 1 || items.size() <= 1) {
    TDrawingReaders readers;
    for (std::size_t i = 0; i < items.size(); ++i) {
      TDrawingReport report = ReadDrawingReport(readers, items[i], i, request);
      if (!consume(report)) return;
    }
    return;
  }

  const std::size_t window = kAheadPerJob * static_cast<std::size_t>(jobs);
  std::vector<std::optional<TDrawingReport>> done(items.size());
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t next = 0;      // the next item a reader takes
  std::size_t consumed = 0;  // items handed to consume so far
  bool stop = false;

  auto worker = [&] {
    // Each job has readers of its own: a reader holds one file at a time.
    auto readers = std::make_unique<TDrawingReaders>();
    for (;;) {
      std::size_t index;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stop || next >= items.size() || next < consumed + window; });
        if (stop || next >= items.size()) return;
        index = next++;
      }
      TDrawingReport report = ReadDrawingReport(*readers, items[index], index, request);
      {
        std::lock_guard lock(mutex);
        done[index] = std::move(report);
      }
      changed.notify_all();
    }
  };

  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(jobs));
  for (int j = 0; j < jobs; ++j) threads.emplace_back(worker);

  for (std::size_t i = 0; i < items.size(); ++i) {
    std::optional<TDrawingReport> report;
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return done[i].has_value(); });
      report = std::move(done[i]);
      done[i].reset();
    }
    const bool more = consume(*report);
    {
      std::lock_guard lock(mutex);
      consumed = i + 1;
      if (!more) stop = true;
    }
    changed.notify_all();
    if (!more) break;
  }
  {
    std::lock_guard lock(mutex);
    stop = true;
  }
  changed.notify_all();
  for (std::thread& t : threads) t.join();
}
