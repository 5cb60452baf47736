// tessaro-bench-corpus DIR [--seed N] [--entities N] [--definitions N] [--files N] [--small-files N]
// Writes the benchmark corpus into DIR: large.jww, large.jws, the folder
// tree tree/ and the tree of small drawings small/, then plan.txt naming
// what was made (written last, so a corpus cut short by an interrupted run
// is made anew).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "bench/corpus.h"

namespace {
const char* const kUsage =
    "usage: tessaro-bench-corpus DIR [--seed N] [--entities N] [--definitions N] [--files N] [--small-files N]\n";
}  // namespace

int main(int argc, char** argv) {
  bench::TCorpusPlan plan;
  std::string dir;
  bool describeOnly = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> long long {
      if (i + 1 >= argc) {
        std::cerr << a << " needs a value\n";
        std::exit(2);
      }
      return std::atoll(argv[++i]);
    };
    if (a == "--seed") {
      plan.Seed = static_cast<std::uint64_t>(value());
    } else if (a == "--entities") {
      plan.LargeEntities = static_cast<std::int32_t>(value());
    } else if (a == "--definitions") {
      plan.LargeDefinitions = static_cast<std::int32_t>(value());
    } else if (a == "--files") {
      plan.TreeFiles = static_cast<std::int32_t>(value());
    } else if (a == "--small-files") {
      plan.SmallFiles = static_cast<std::int32_t>(value());
    } else if (a == "--describe") {
      describeOnly = true;
    } else if (!a.empty() && a[0] != '-' && dir.empty()) {
      dir = a;
    } else {
      std::cerr << kUsage;
      return 2;
    }
  }
  if (describeOnly) {
    std::cout << bench::DescribePlan(plan) << "\n";
    return 0;
  }
  if (dir.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  try {
    const std::filesystem::path root(dir);
    std::filesystem::remove(root / "plan.txt");
    std::filesystem::remove_all(root / "tree");
    std::filesystem::remove_all(root / "small");
    std::filesystem::create_directories(root / "tree");
    std::filesystem::create_directories(root / "small");
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    bench::WriteLargeDrawings(plan, root);
    bench::WriteTree(plan, root / "tree", threads);
    bench::WriteSmallTree(plan, root / "small", threads);
    std::ofstream(root / "plan.txt") << bench::DescribePlan(plan) << "\n";
  } catch (const std::exception& e) {
    std::cerr << "tessaro-bench-corpus: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
