// Start-up on a hostile settings file: how long reading one takes when it is
// 100 MB of random bytes, a single 10 MB line, or 74 lines of 1 MB numbers.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/settings_file.h"

namespace {

std::string RandomBytes(std::size_t n) {
  std::string bytes(n, '\0');
  // A fixed start makes the bytes the same on every run. It must not be zero: shifts and
  // exclusive-ors would keep a zero state at zero.
  std::uint64_t state = 0x2545F4914F6CDD1Du;
  for (char& b : bytes) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    b = static_cast<char>(state >> 56);
  }
  return bytes;
}

// Each line is 1,048,576 digits and a line end of two bytes, 77,594,772 bytes in all.
std::string NumberLines() {
  std::string bytes;
  for (int i = 0; i < 74; ++i) bytes += std::string(1024 * 1024, '7') + "\r\n";
  return bytes;
}

void ReadHostile(benchmark::State& state, const std::string& bytes) {
  // The process number in the name keeps two runs at the same time from sharing a file.
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("tessaro-bench-settings-" + std::to_string(::getpid()) + ".dat");
  // The stream is a temporary, closed at the end of this statement, so the whole file is written
  // out before the first read.
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  for (auto _ : state) {
    // New settings on every pass, so nothing read earlier carries over.
    TSettings settings;
    benchmark::DoNotOptimize(ReadSettingsFile(path.string(), settings, "/program/"));
    benchmark::DoNotOptimize(settings.FileList.size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  std::filesystem::remove(path);
}

// The temporary string lives until ReadHostile returns, so passing it by reference holds.
void BM_SettingsRandom100MB(benchmark::State& state) { ReadHostile(state, RandomBytes(100u << 20)); }
void BM_SettingsOneLine10MB(benchmark::State& state) { ReadHostile(state, std::string(10u << 20, 'x')); }
void BM_Settings74LinesOf1MBNumbers(benchmark::State& state) { ReadHostile(state, NumberLines()); }

BENCHMARK(BM_SettingsRandom100MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettingsOneLine10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Settings74LinesOf1MBNumbers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
