// tessaro-bench-load FILE [--records] [--listing | --names]
// Loads one drawing with the core's reader of its kind (by signature): in
// full, with the listing load (--listing: insertions and block tree, what
// `tessaro-cli --tree` uses), or with the load for the names (--names: what
// the lister's rows and the search runs use), and exits. With --records it prints what the
// loaded drawing holds: the load's wall time, the peak resident memory of
// the process and the bytes of the records the reader holds (every list
// element and every string's own heap block), for the memory target.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "readers/jwsunit.h"
#include "readers/jwwunit.h"

namespace {

std::size_t HeapBytes(const std::string& s) {
  // Strings beyond the small-string buffer own a block of capacity + 1.
  return s.capacity() > 15 ? s.capacity() + 1 : 0;
}
std::size_t HeapBytes(const TShortText&) { return 0; }

template <class T>
std::size_t ListBytes(const std::vector<T>& v) {
  return v.size() * sizeof(T);
}

template <class TLists>
std::size_t EntityBytes(const TLists& l) {
  std::size_t n = ListBytes(l.Order) + ListBytes(l.Sen) + ListBytes(l.Enko) + ListBytes(l.Ten) + ListBytes(l.Moji) +
                  ListBytes(l.Sunpo) + ListBytes(l.Solid) + ListBytes(l.Block);
  for (const auto& m : l.Moji) n += HeapBytes(m.FontName) + HeapBytes(m.Text);
  for (const auto& s : l.Sunpo) n += HeapBytes(s.Text.FontName) + HeapBytes(s.Text.Text);
  return n;
}

template <class TReader>
std::size_t RecordBytes(const TReader& r) {
  std::size_t n = EntityBytes(r.Entities) + ListBytes(r.BlockDef) + ListBytes(r.BlockTree);
  for (const auto& d : r.BlockDef) n += HeapBytes(d.Name) + EntityBytes(d.Entities);
  for (const auto& t : r.BlockTree) n += HeapBytes(t.Name);
  return n;
}

// The reader is left to the end of the process: what is measured is the
// load, not the release of every record one by one.
template <class TReader>
int Load(const std::string& path, bool report, bool listing, bool names) {
  TReader& reader = *new TReader;
  const auto start = std::chrono::steady_clock::now();
  const bool ok = names     ? reader.LoadNamesFromFile(path)
                  : listing ? reader.LoadListingFromFile(path)
                            : reader.LoadFromFile(path);
  const auto end = std::chrono::steady_clock::now();
  if (report) {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::size_t definitionBytes = ListBytes(reader.BlockDef);
    for (const auto& d : reader.BlockDef) definitionBytes += HeapBytes(d.Name) + EntityBytes(d.Entities);
    std::printf(
        "load_seconds %.6f\npeak_kib %ld\nrecord_bytes %zu\ndefinition_bytes %zu\nloaded %d\ndefinitions %d\n"
        "tree_nodes %d\n",
        std::chrono::duration<double>(end - start).count(), usage.ru_maxrss, RecordBytes(reader), definitionBytes,
        ok ? 1 : 0, reader.BlockDefCount, reader.BlockTreeCount);
  }
  std::fflush(stdout);
  std::_Exit(ok ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tessaro-bench-load FILE [--records] [--listing | --names]\n");
    return 2;
  }
  const std::string path = argv[1];
  bool report = false;
  bool listing = false;
  bool names = false;
  for (int i = 2; i < argc; ++i) {
    report = report || std::strcmp(argv[i], "--records") == 0;
    listing = listing || std::strcmp(argv[i], "--listing") == 0;
    names = names || std::strcmp(argv[i], "--names") == 0;
  }
  {
    TJwsData probe;
    if (probe.IsJwsFile(path)) return Load<TJwsData>(path, report, listing, names);
  }
  return Load<TJwwData>(path, report, listing, names);
}
