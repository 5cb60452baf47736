// tessaro-cli against hostile names and hostile drawings: names that hold
// tabs, line ends and escapes, links that lead nowhere or in a circle,
// drawings and folders the user may not read, and drawings whose block tree
// is huge for their size, run with one job and with several.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/drawing_writer.h"
#include "fixtures/test_files.h"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

struct CliRun {
  int Status = -1;
  std::string Out;  // kept unless asked only for its hash
  std::uint64_t OutHash = 14695981039346656037ull;
  std::size_t OutBytes = 0;
  std::string Err;
  long PeakKiB = 0;  // the lister's peak resident memory
};

// Runs the lister with the arguments as they are (no shell: names may hold
// any byte), reading its standard output through a pipe.
CliRun RunCli(const std::vector<std::string>& args, const fs::path& errFile, bool keepOut = true) {
  std::vector<std::string> argv = {TESSARO_CLI_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  for (std::string& a : argv) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeFds[1], 1);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(err, 2);
    ::close(pipeFds[0]);
    ::execv(pointers[0], pointers.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  CliRun r;
  char buffer[1 << 16];
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
    for (ssize_t i = 0; i < n; ++i) r.OutHash = (r.OutHash ^ static_cast<unsigned char>(buffer[i])) * 1099511628211ull;
    r.OutBytes += static_cast<std::size_t>(n);
    if (keepOut) r.Out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeFds[0]);
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.PeakKiB = usage.ru_maxrss;
  r.Err = ReadFileBytes(errFile);
  return r;
}

std::string JwsBytes(const std::string& blockName) {
  DrawingBody body;
  body.Definitions = {Definition(1, blockName, {Line(0, 0, 1, 1)})};
  const WrittenDrawing w = WriteJws(700, body);
  return std::string(w.Bytes.begin(), w.Bytes.end());
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class HostileInputTest : public ::testing::Test {
 protected:
  fs::path Top() const { return folder_ / "top"; }
  TempFolder folder_;
};

TEST_F(HostileInputTest, NamesThatWouldBreakARowAreLeftOutAndNamedEscaped) {
  const std::string esc = "e\x1b[2J.jws";  // would clear the user's terminal
  for (const std::string& name : {std::string("ok.jws"), std::string("t\tab.jws"), std::string("l\nf.jws"), esc})
    WriteFileBytes(Top() / name, JwsBytes("PART"));
  WriteFileBytes(Top() / "d\tir" / "in.jws", JwsBytes("INNER"));
  fs::create_symlink(Top() / "nowhere.jws", Top() / "dangling.jws");
  fs::create_symlink(Top() / "loop.jws", Top() / "loop.jws");
  const bool asUser = ::geteuid() != 0;  // root reads whatever the rights say
  if (asUser) {
    WriteFileBytes(Top() / "secret.jws", JwsBytes("SECRET"));
    fs::permissions(Top() / "secret.jws", fs::perms::none);
    WriteFileBytes(Top() / "closed" / "x.jws", JwsBytes("CLOSED"));
    fs::permissions(Top() / "closed", fs::perms::owner_write);
  }
  const std::string top = Top().string();

  const CliRun one = RunCli({"-r", top}, folder_ / "err1");
  const CliRun four = RunCli({"-r", "--jobs", "4", top}, folder_ / "err4");
  if (asUser) fs::permissions(Top() / "closed", fs::perms::owner_all);
  EXPECT_EQ(one.Status, 1);
  EXPECT_EQ(one.Out, "ok.jws\t" + top + "/ok.jws\tPART\r\n");
  EXPECT_EQ(four.Out, one.Out);
  EXPECT_EQ(four.Err, one.Err);
  EXPECT_EQ(four.Status, one.Status);

  // Every one named, one line each, no control character raw.
  const std::string& err = one.Err;
  EXPECT_TRUE(Contains(err, top + "/t\\tab.jws: the name holds a control character")) << err;
  EXPECT_TRUE(Contains(err, top + "/l\\nf.jws: the name holds a control character")) << err;
  EXPECT_TRUE(Contains(err, top + "/e\\x1b[2J.jws: the name holds a control character")) << err;
  EXPECT_TRUE(Contains(err, top + "/d\\tir: the name holds a control character")) << err;
  EXPECT_TRUE(Contains(err, top + "/dangling.jws: cannot be read")) << err;
  EXPECT_TRUE(Contains(err, top + "/loop.jws: cannot be read")) << err;
  if (asUser) {
    EXPECT_TRUE(Contains(err, top + "/secret.jws: the file cannot be read")) << err;
    EXPECT_TRUE(Contains(err, top + "/closed: the folder cannot be read")) << err;
  }
  const auto lines = std::count(err.begin(), err.end(), '\n');
  EXPECT_EQ(lines, asUser ? 8 : 6) << err;
  EXPECT_FALSE(std::any_of(err.begin(), err.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\n') || u == 0x7F;
  })) << err;

  // Named directly, such a file is refused the same way.
  const CliRun named = RunCli({(Top() / "t\tab.jws").string(), (Top() / esc).string()}, folder_ / "errn");
  EXPECT_EQ(named.Status, 1);
  EXPECT_EQ(named.Out, "");
  EXPECT_TRUE(Contains(named.Err, "t\\tab.jws: the name holds a control character")) << named.Err;
  EXPECT_TRUE(Contains(named.Err, "e\\x1b[2J.jws: the name holds a control character")) << named.Err;
  EXPECT_EQ(named.Err.find('\x1b'), std::string::npos);
}

// A drawing of a few kilobytes whose tree is tens of thousands of nodes,
// each with its own copy of a long definition name: 1 + 40 + 1,600 + 64,000
// nodes, some 60 MB in the reader.
std::string TreeHeavyJws() {
  const std::string name(800, 'N');
  DrawingBody body;
  body.Entities = {Insertion(1)};
  for (std::int32_t level = 1; level <= 3; ++level)
    body.Definitions.push_back(
        Definition(level, name + std::to_string(level), std::vector<Entity>(40, Insertion(level + 1, 1, 0))));
  body.Definitions.push_back(Definition(4, name + "4", {Line(0, 0, 1, 1)}));
  const WrittenDrawing w = WriteJws(700, body);
  return std::string(w.Bytes.begin(), w.Bytes.end());
}

TEST_F(HostileInputTest, ParallelTreeReportsStayWithinAFewTimesTheMemoryOfOneJob) {
  const std::string heavy = TreeHeavyJws();
  for (int i = 0; i < 12; ++i) WriteFileBytes(Top() / ("copy" + std::to_string(10 + i) + ".jws"), heavy);
  const CliRun one = RunCli({"--tree", Top().string()}, folder_ / "err1", false);
  const CliRun four = RunCli({"--tree", "--jobs", "4", Top().string()}, folder_ / "err4", false);
  ASSERT_EQ(one.Status, 0) << one.Err;
  ASSERT_EQ(four.Status, 0) << four.Err;
  EXPECT_GT(one.OutBytes, 12u * 65641u * 800u);  // every node's line, with its name
  EXPECT_EQ(four.OutBytes, one.OutBytes);
  EXPECT_EQ(four.OutHash, one.OutHash);
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's allocator keeps freed memory in quarantine: no figure to hold.
#else
  EXPECT_LE(four.PeakKiB, 3 * one.PeakKiB) << "one job " << one.PeakKiB << " KiB, four jobs " << four.PeakKiB;
#endif
}

}  // namespace
