// Runs saved inputs through a fuzz target without libFuzzer, so that every
// finding reproduces in a plain build. Arguments are files or folders
// (searched recursively, names starting with a dot skipped). Exits 1 when
// no input was found, so an emptied regression folder does not pass quietly,
// and exits 1 when the process has grown past the fuzz runs' resident limit
// (1024 MiB, or TESSARO_REPLAY_RSS_MB), so that a runaway allocation that a
// plain build survives is still a failure.
#include <sys/resource.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

bool Hidden(const fs::path& p) {
  const std::string name = p.filename().string();
  return !name.empty() && name[0] == '.';
}

std::vector<fs::path> InputsOf(const fs::path& arg) {
  std::vector<fs::path> inputs;
  std::error_code ec;
  if (fs::is_directory(arg, ec)) {
    for (auto it = fs::recursive_directory_iterator(arg, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (Hidden(it->path())) {
        if (it->is_directory(ec)) it.disable_recursion_pending();
        continue;
      }
      if (it->is_regular_file(ec)) inputs.push_back(it->path());
    }
  } else if (fs::is_regular_file(arg, ec)) {
    inputs.push_back(arg);
  } else {
    std::fprintf(stderr, "no such input: %s\n", arg.string().c_str());
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

long PeakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;  // ru_maxrss is in KiB on Linux
}

long ResidentLimitMiB() {
  const char* v = std::getenv("TESSARO_REPLAY_RSS_MB");
  return v != nullptr && *v != '\0' ? std::atol(v) : 1024;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t replayed = 0;
  const long limit = ResidentLimitMiB();
  for (int i = 1; i < argc; ++i) {
    for (const fs::path& input : InputsOf(argv[i])) {
      std::ifstream in(input, std::ios::binary);
      const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (!in.eof() && in.fail()) {
        std::fprintf(stderr, "cannot read %s\n", input.string().c_str());
        return 1;
      }
      std::fprintf(stderr, "replaying %s (%zu bytes)\n", input.string().c_str(), bytes.size());
      LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      ++replayed;
      if (PeakResidentMiB() > limit) {
        std::fprintf(stderr, "%s: resident memory grew to %ld MiB, above the limit of %ld MiB\n",
                     input.string().c_str(), PeakResidentMiB(), limit);
        return 1;
      }
    }
  }
  std::printf("%zu inputs replayed\n", replayed);
  return replayed > 0 ? 0 : 1;
}
