// A file written piece by piece under a passing name: its target keeps the
// old bytes until the commit, then holds every byte appended; a failed step
// or a file given up keeps the old target and leaves no passing file.
#include "platform/passing_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/test_files.h"

namespace {

using fixtures::NamesIn;
using fixtures::ReadFileBytes;
using fixtures::Utf8Of;
using fixtures::WriteFileBytes;

class PassingFileTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::FailPassingFileStepForTesting(std::nullopt); }
  fixtures::TempFolder folder_;
};

TEST_F(PassingFileTest, TheTargetChangesOnlyAtTheCommitAndThenHoldsEveryPiece) {
  const std::string target = Utf8Of(folder_ / fixtures::Utf8Path("図.js"));  // a file-system name, not CP932
  {
    platform::TPassingFile file;
    ASSERT_TRUE(file.Open(target));
    ASSERT_TRUE(file.Append("first, "));
    ASSERT_TRUE(file.Append(std::string(200000, 'x')));
    const std::string_view pieces[] = {"", ", then", " pieces"};
    ASSERT_TRUE(file.Append(pieces));
    // More pieces than one system call takes, empty ones and a large one
    // among them.
    std::vector<std::string> many;
    for (int i = 0; i < 300; ++i)
      many.push_back(i % 7 == 0 ? "" : i == 150 ? std::string(100000, 'y') : std::to_string(i));
    ASSERT_TRUE(file.Append(std::vector<std::string_view>(many.begin(), many.end())));
    EXPECT_FALSE(std::filesystem::exists(folder_ / fixtures::Utf8Path("図.js")));
    ASSERT_TRUE(file.Commit());
    EXPECT_FALSE(file.IsOpen());
  }
  std::string first = "first, " + std::string(200000, 'x') + ", then pieces";
  for (int i = 0; i < 300; ++i) first += i % 7 == 0 ? "" : i == 150 ? std::string(100000, 'y') : std::to_string(i);
  EXPECT_EQ(ReadFileBytes(folder_ / fixtures::Utf8Path("図.js")), first);
  platform::TPassingFile again;
  ASSERT_TRUE(again.Open(target));
  ASSERT_TRUE(again.Append("second"));
  EXPECT_EQ(NamesIn(folder_.Path()).size(), 2u);  // the target and the passing file beside it
  EXPECT_EQ(ReadFileBytes(folder_ / fixtures::Utf8Path("図.js")), first);
  ASSERT_TRUE(again.Commit());
  EXPECT_EQ(ReadFileBytes(folder_ / fixtures::Utf8Path("図.js")), "second");
  EXPECT_EQ(NamesIn(folder_.Path()), std::vector<std::string>{"図.js"});
}

#ifdef __linux__
// Hundreds of passing files are kept going on many threads: none of them
// holds a descriptor between its calls, so the process's table stays small.
TEST_F(PassingFileTest, HoldsNoDescriptorBetweenItsCalls) {
  const auto descriptors = [] {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
  };
  const std::size_t before = descriptors();
  std::vector<platform::TPassingFile> files(100);
  for (std::size_t i = 0; i < files.size(); ++i) {
    ASSERT_TRUE(files[i].Open(Utf8Of(folder_ / (std::to_string(i) + ".js"))));
    ASSERT_TRUE(files[i].Append("a"));
  }
  EXPECT_EQ(descriptors(), before);
  for (platform::TPassingFile& f : files) ASSERT_TRUE(f.Commit());
  EXPECT_EQ(ReadFileBytes(folder_ / "99.js"), "a");
}
#endif

TEST_F(PassingFileTest, AFileGivenUpOrAFailedStepKeepsTheOldTargetAndLeavesNothing) {
  const std::string target = Utf8Of(folder_ / "b.js");
  const struct {
    const char* What;
    std::optional<platform::PassingFileStep> Failing;
  } cases[] = {
      {"open", platform::PassingFileStep::Open},
      {"append", platform::PassingFileStep::Append},
      {"commit", platform::PassingFileStep::Commit},
      {"given up", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    WriteFileBytes(folder_ / "b.js", "old");
    platform::FailPassingFileStepForTesting(c.Failing);
    {
      platform::TPassingFile file;
      const bool done = file.Open(target) && file.Append("new") && c.Failing && file.Commit();
      EXPECT_FALSE(done);
    }  // the end of an uncommitted file removes it
    platform::FailPassingFileStepForTesting(std::nullopt);
    EXPECT_EQ(ReadFileBytes(folder_ / "b.js"), "old");
    EXPECT_EQ(NamesIn(folder_.Path()), std::vector<std::string>{"b.js"});
  }
  // A folder is never replaced.
  std::filesystem::create_directory(folder_ / "dir.js");
  platform::TPassingFile file;
  EXPECT_FALSE(file.Open(Utf8Of(folder_ / "dir.js")));
  EXPECT_EQ(NamesIn(folder_.Path()), (std::vector<std::string>{"b.js", "dir.js"}));
}

// Opened in place, the file is the target itself, made new: an existing
// file is left alone; appends go to this very file, and one put in its place
// is neither written nor removed.
TEST_F(PassingFileTest, InPlaceItIsTheTargetMadeNewAndOnlyItIsWritten) {
  const std::string target = Utf8Of(folder_ / fixtures::Utf8Path("新.js"));
  {
    platform::TPassingFile file;
    ASSERT_TRUE(file.OpenInPlace(target));
    ASSERT_TRUE(file.Append("first"));
    EXPECT_EQ(ReadFileBytes(folder_ / fixtures::Utf8Path("新.js")), "first");  // under its name from the start
    ASSERT_TRUE(file.Append(" second"));
    ASSERT_TRUE(file.Commit());
  }
  EXPECT_EQ(ReadFileBytes(folder_ / fixtures::Utf8Path("新.js")), "first second");
  platform::TPassingFile again;
  EXPECT_FALSE(again.OpenInPlace(target));  // it exists now
  EXPECT_EQ(ReadFileBytes(folder_ / fixtures::Utf8Path("新.js")), "first second");

  // Another file put in its place while it is written.
  platform::TPassingFile file;
  ASSERT_TRUE(file.OpenInPlace(Utf8Of(folder_ / "c.js")));
  WriteFileBytes(folder_ / "other", "theirs");
  std::filesystem::rename(folder_ / "other", folder_ / "c.js");
  EXPECT_FALSE(file.Append("mine"));
  file.Discard();
  EXPECT_EQ(ReadFileBytes(folder_ / "c.js"), "theirs");

  // Given up, or failing at its end, it is removed.
  for (const bool failing : {false, true}) {
    SCOPED_TRACE(failing ? "failing at the end" : "given up");
    {
      platform::TPassingFile cut;
      ASSERT_TRUE(cut.OpenInPlace(Utf8Of(folder_ / "d.js")));
      ASSERT_TRUE(cut.Append("part"));
      platform::FailPassingFileStepForTesting(failing ? std::optional(platform::PassingFileStep::Commit)
                                                      : std::nullopt);
      if (failing) {
        EXPECT_FALSE(cut.Commit());
      }
      platform::FailPassingFileStepForTesting(std::nullopt);
    }
    EXPECT_FALSE(std::filesystem::exists(folder_ / "d.js"));
  }
}

}  // namespace
