// Replacing a file through a temporary name, for a file named by its
// file-system name: the target holds the old bytes or all the new ones,
// whichever step fails, and no temporary file stays.
#include "platform/atomic_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fixtures/test_files.h"

namespace {

using fixtures::NamesIn;
using fixtures::ReadFileBytes;
using fixtures::Utf8Of;
using fixtures::WriteFileBytes;

class AtomicFsWriteTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::FailAtomicWriteStepForTesting(std::nullopt); }
  fixtures::TempFolder folder_;
};

TEST_F(AtomicFsWriteTest, WritesANewFileAndReplacesAnOldOneWhole) {
  for (platform::AtomicFlush flush : {platform::AtomicFlush::ToDisk, platform::AtomicFlush::RenameOnly}) {
    const std::string target = Utf8Of(folder_ / fixtures::Utf8Path("ドア.svg"));  // a file-system name, not CP932
    EXPECT_EQ(platform::WriteFsFileAtomically(target, "first", flush), platform::AtomicWriteStatus::Written);
    EXPECT_EQ(ReadFileBytes(folder_ / fixtures::Utf8Path("ドア.svg")), "first");
    EXPECT_EQ(platform::WriteFsFileAtomically(target, "second, longer", flush), platform::AtomicWriteStatus::Written);
    EXPECT_EQ(ReadFileBytes(folder_ / fixtures::Utf8Path("ドア.svg")), "second, longer");
    EXPECT_EQ(NamesIn(folder_.Path()), std::vector<std::string>{"ドア.svg"});
  }
}

TEST_F(AtomicFsWriteTest, AFailedStepKeepsTheOldFileAndLeavesNoTemporaryOne) {
  const std::string target = Utf8Of(folder_ / "pic.svg");
  for (platform::AtomicWriteStep step : {platform::AtomicWriteStep::Create, platform::AtomicWriteStep::Write,
                                         platform::AtomicWriteStep::Sync, platform::AtomicWriteStep::Close,
                                         platform::AtomicWriteStep::Rename}) {
    SCOPED_TRACE(static_cast<int>(step));
    WriteFileBytes(folder_ / "pic.svg", "old picture");
    platform::FailAtomicWriteStepForTesting(step);
    EXPECT_NE(platform::WriteFsFileAtomically(target, "new picture", platform::AtomicFlush::RenameOnly),
              platform::AtomicWriteStatus::Written);
    platform::FailAtomicWriteStepForTesting(std::nullopt);
    EXPECT_EQ(ReadFileBytes(folder_ / "pic.svg"), "old picture");
    EXPECT_EQ(NamesIn(folder_.Path()), std::vector<std::string>{"pic.svg"});
  }
}

// A text given in pieces is the file's content in order, empty pieces
// included; a failed step keeps the old file whatever the pieces are.
TEST_F(AtomicFsWriteTest, PiecesAreWrittenInOrderAsOneFile) {
  const std::string target = Utf8Of(folder_ / "data.json");
  const std::vector<std::string_view> pieces{"{\"a\":[", "", "1", ",", "2", "]}\n"};
  EXPECT_EQ(platform::WriteFsFileAtomically(target, pieces, platform::AtomicFlush::RenameOnly),
            platform::AtomicWriteStatus::Written);
  EXPECT_EQ(ReadFileBytes(folder_ / "data.json"), "{\"a\":[1,2]}\n");
  for (platform::AtomicWriteStep step : {platform::AtomicWriteStep::Write, platform::AtomicWriteStep::Rename}) {
    platform::FailAtomicWriteStepForTesting(step);
    EXPECT_NE(platform::WriteFsFileAtomically(target, std::vector<std::string_view>{"new", " text"},
                                              platform::AtomicFlush::ToDisk),
              platform::AtomicWriteStatus::Written);
    platform::FailAtomicWriteStepForTesting(std::nullopt);
    EXPECT_EQ(ReadFileBytes(folder_ / "data.json"), "{\"a\":[1,2]}\n");
    EXPECT_EQ(NamesIn(folder_.Path()), std::vector<std::string>{"data.json"});
  }
}

}  // namespace
