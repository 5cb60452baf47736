// tessaro-cli over a folder tree of a few thousand damaged drawings: cut,
// bit-flipped and with absurd counts. Whatever the bytes, the lister ends
// normally (status 0 or 1, no sanitizer report) within bounded memory. Run
// in the sanitizer build it is the hostile-input test of the whole program.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "fixtures/drawing_writer.h"
#include "fixtures/test_files.h"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

// Drawings with every kind of entity, nested block definitions and a cycle.
DrawingBody RichBody() {
  TEntJwwBase tailed = PlainBase(100, 1);
  TEntJwwBase coloured = PlainBase(1, 10);
  DrawingBody body;
  body.Entities = {Line(0, 0, 10, 10), Arc(5, 5, 3),       Point(1, 2, tailed), Text("font", "text"),
                   Dimension("100"),   Solid(7, coloured), Insertion(1),        Insertion(2, 5, 5, 2, 2, 0.5)};
  body.Definitions = {Definition(1, "ONE", {Line(0, 0, 1, 1), Insertion(2), Text("f", "inner")}),
                      Definition(2, "TWO@@SFIGORGFLAG", {Insertion(3), Arc(0, 0, 1)}),
                      Definition(3, "THREE", {Insertion(1), Point(0, 0)}),  // 1 -> 2 -> 3 -> 1: a cycle
                      Definition(4, "FOUR")};
  return body;
}

struct Base {
  WrittenDrawing Drawing;
  const char* Extension;
};

std::vector<Base> Bases() {
  std::vector<Base> bases;
  for (std::int32_t v : {220, 300, 351, 420, 700}) bases.push_back({WriteJww(v, RichBody()), ".jww"});
  for (std::int32_t v : {350, 700}) bases.push_back({WriteJws(v, RichBody()), ".jws"});
  return bases;
}

// Writes perBase damaged drawings of each of seven sound ones into a folder
// of its own (some one level deeper) under root; returns how many.
int WriteDamagedTree(const fs::path& root, int perBase) {
  std::mt19937 random(20261222);
  int written = 0;
  const std::vector<Base> bases = Bases();
  for (std::size_t b = 0; b < bases.size(); ++b) {
    const std::vector<std::uint8_t>& whole = bases[b].Drawing.Bytes;
    const DrawingLayout& layout = bases[b].Drawing.Layout;
    std::vector<std::size_t> counts = {layout.EntityCount, layout.DefinitionCount};
    for (const DefinitionLayout& d : layout.Definition) counts.push_back(d.EntityCount);
    const fs::path folder = root / ("base" + std::to_string(b)) / (b % 2 ? "deeper" : "");
    fs::create_directories(folder);
    for (int k = 0; k < perBase; ++k) {
      std::vector<std::uint8_t> bytes = whole;
      switch (k % 4) {
        case 0:  // cut anywhere
          bytes.resize(std::uniform_int_distribution<std::size_t>(0, whole.size())(random));
          break;
        case 1:  // a few flipped bits
        case 2:
          for (int f = 0; f < 1 + k % 7; ++f)
            bytes[std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random)] ^=
                static_cast<std::uint8_t>(1u << (random() % 8));
          break;
        default: {  // an absurd count, now and then also cut
          const std::uint32_t absurd[] = {0x7FFFFFFFu, 0xFFFFFFFFu, 0x80000000u, 65537u, 10000000u, 65536u};
          fixtures::PutStoredCount(bytes, counts[random() % counts.size()], absurd[random() % 6]);
          if (random() % 2) bytes.resize(bytes.size() - random() % (bytes.size() / 2));
          break;
        }
      }
      const fs::path file = folder / ("d" + std::to_string(k) + bases[b].Extension);
      WriteFileBytes(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      ++written;
    }
  }
  return written;
}

TEST(DamagedTree, ListerEndsNormallyOnEveryDamagedDrawing) {
  const fixtures::TempFolder temp;
  const fs::path& root = temp.Path();
  ASSERT_GE(WriteDamagedTree(root, 400), 2000);

  const fs::path err = root / "stderr.txt";
  // A sanitizer report gets an exit status of its own, so it cannot pass for
  // the lister's own 1 ("some drawing did not load").
  const std::string command = std::string("ASAN_OPTIONS=exitcode=86:detect_leaks=1 ") +
                              "UBSAN_OPTIONS=halt_on_error=1:exitcode=87 '" + TESSARO_CLI_PATH + "' -r --jobs 4 '" +
                              root.string() + "' >/dev/null 2>'" + err.string() + "'";
  const int raw = std::system(command.c_str());
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);

  const std::string messages = ReadFileBytes(err);
  ASSERT_TRUE(WIFEXITED(raw)) << "the lister was ended by a signal";
  EXPECT_EQ(WEXITSTATUS(raw), 1) << messages.substr(0, 4000);
  EXPECT_EQ(messages.find("Sanitizer"), std::string::npos) << messages.substr(0, 4000);
  EXPECT_EQ(messages.find("runtime error"), std::string::npos) << messages.substr(0, 4000);
  EXPECT_NE(messages.find("reading stopped at byte"), std::string::npos);
  // The largest child so far, in KiB: even with the sanitizers' own memory
  // the lister stays far below what a runaway allocation would take.
  EXPECT_LT(usage.ru_maxrss, 1024L * 1024) << "peak resident memory in KiB";
}

struct ListerRun {
  int Status = -1;
  std::string Out;
  std::string Err;
};

ListerRun Lister(const std::string& args, const fs::path& scratch) {
  const fs::path out = scratch / "stdout";
  const fs::path err = scratch / "stderr";
  const std::string command = std::string("'") + TESSARO_CLI_PATH + "' " + args + " >'" + out.string() + "' 2>'" +
                              err.string() + "' </dev/null";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFileBytes(out), ReadFileBytes(err)};
}

// Readers in parallel, with the walk still going on, give the very bytes of
// one job: the rows, the JSON objects, stderr's messages (the walk's
// problems among the drawings' own, in walk order) and the exit status,
// also when a row limit ends the reading part way through a drawing.
TEST(DamagedTree, ParallelJobsGiveTheBytesOfOneJob) {
  const fixtures::TempFolder temp;
  const fs::path tree = temp / "tree";
  // Fewer drawings than above, for the 28 runs: 270 read with -r, two
  // rounds of the readers' ring of reports at eight jobs, eight at two.
  ASSERT_GE(WriteDamagedTree(tree, 30), 200);
  // Walk problems between the drawings: a file and a folder whose names
  // CP932 cannot hold (the yen sign), a path that does not exist, a file
  // that is no drawing, and a folder named twice.
  const std::string yen = "\xC2\xA5";
  WriteFileBytes(tree / "base2" / ("a" + yen + ".jww"), "JwwData.");
  WriteFileBytes(tree / "base3" / ("d" + yen) / "in.jww", "JwwData.");
  WriteFileBytes(temp / "notes.txt", "no drawing");
  const fs::path scratch = temp / "scratch";
  fs::create_directories(scratch);
  const std::string paths = "'" + (tree / "base1").string() + "' '" + (temp / "missing").string() + "' '" +
                            tree.string() + "' '" + (temp / "notes.txt").string() + "' '" + (tree / "base4").string() +
                            "'";

  struct Case {
    const char* Options;
    bool Cut;  // the limit ends the reading before the walk's last drawing
  };
  for (const Case& c : {Case{"-r", false}, Case{"-r --limit 1", true}, Case{"-r --limit 900", true},
                        Case{"-r --limit 100000000", false}, Case{"--format json --tree", false},
                        Case{"-r --format json --limit 400", true}, Case{"", false}}) {
    const std::string args = std::string(c.Options) + " " + paths;
    const ListerRun one = Lister("--jobs 1 " + args, scratch);
    ASSERT_EQ(one.Status, 1) << c.Options << one.Err.substr(0, 2000);
    ASSERT_FALSE(one.Out.empty()) << c.Options;
    EXPECT_NE(one.Err.find("missing: no such file or folder"), std::string::npos) << c.Options;
    EXPECT_NE(one.Err.find("notes.txt: not a .jww or .jws file name"), std::string::npos) << c.Options;
    EXPECT_EQ(one.Err.find("Sanitizer"), std::string::npos) << one.Err.substr(0, 4000);
    EXPECT_EQ(one.Err.find("runtime error"), std::string::npos) << one.Err.substr(0, 4000);
    if (c.Cut) {
      // The problems of the walk after the cut are still told.
      EXPECT_NE(one.Err.find((tree / "base3" / ("d" + yen)).string() + ": the name cannot"), std::string::npos)
          << c.Options;
      EXPECT_EQ(one.Err.find((tree / "base5").string()), std::string::npos) << c.Options;
    }
    for (int jobs : {2, 4, 8}) {
      const ListerRun many = Lister("--jobs " + std::to_string(jobs) + " " + args, scratch);
      EXPECT_EQ(many.Status, one.Status) << c.Options << " --jobs " << jobs;
      EXPECT_TRUE(many.Out == one.Out) << c.Options << " --jobs " << jobs << ": stdout differs";
      EXPECT_EQ(many.Err, one.Err) << c.Options << " --jobs " << jobs;
    }
  }
}

}  // namespace
