// Work spread over a few threads: the calling thread and up to threads - 1
// more take the next piece of work until none is left.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

// Runs work(0), ..., work(count - 1), each once, on up to threads threads
// (the calling thread among them), and returns when all are done.
template <class TWork>
void OnThreads(std::size_t count, unsigned threads, const TWork& work) {
  std::atomic<std::size_t> next{0};
  const auto run = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < count;) work(i);
  };
  std::vector<std::thread> workers;
  for (unsigned t = 1; t < std::min<std::size_t>(std::max(threads, 1u), count); ++t) workers.emplace_back(run);
  run();
  for (std::thread& w : workers) w.join();
}
