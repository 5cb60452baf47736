/*
 * Checks how a results grid is written to disk: SaveAsText gives tab-separated lines, SaveAsCsv
 * quoted fields with commas, and SaveResults picks between them by the extension and records the
 * chosen path in its last argument. GridOf turns UTF-8 rows into a CP932 grid, and the fixture
 * gives each test its own folder. Several tests make a save fail, by a step set to fail or on a
 * small mounted disk, and expect the old file whole and no leftovers. SaveDialogStartOf is checked
 * on path texts alone.
 */
#include "results/save_results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "fixtures/test_files.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/path_rules.h"

namespace {

namespace fs = std::filesystem;
using fixtures::NamesIn;
constexpr auto ReadBytes = fixtures::ReadFileBytes;
constexpr auto WriteBytes = fixtures::WriteFileBytes;
using platform::Utf8ToCp932;

constexpr auto Cp932Of = fixtures::Cp932PathOf;
using fixtures::Utf8Path;

// A path written with '/' in the system's own separator.
std::string Native(std::string path) {
  // The byte of '/' is never part of a longer character in UTF-8 or CP932, so replacing it byte by
  // byte cannot damage a Japanese name.
  std::replace(path.begin(), path.end(), '/', kPathSeparator);
  return path;
}

TResultsGrid GridOf(const std::vector<std::array<std::string, 3>>& rows) {
  TResultsGrid grid;
  grid.WriteHeaderRow();
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (int c = 0; c < 3; ++c)
      grid.SetCell(c, static_cast<int>(i) + 1, Utf8ToCp932(rows[i][static_cast<std::size_t>(c)]));
  // With no rows the grid keeps its own starting count of 2, the header and one empty row, instead
  // of a count of 1.
  if (!rows.empty()) grid.SetRowCount(static_cast<int>(rows.size()) + 1);
  return grid;
}

class SaveResultsTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = folder_.Path(); }
  // The step to fail is set outside the fixture and would outlast a test that stops early, so it
  // is cleared here for the next one.
  void TearDown() override { platform::FailAtomicWriteStepForTesting(std::nullopt); }
  fixtures::TempFolder folder_;
  fs::path dir_;
};

TEST_F(SaveResultsTest, TheSingleEmptyRowOfARunWithoutResults) {
  TResultsGrid grid;  // row count 2, row 1 empty
  grid.WriteHeaderRow();
  ASSERT_EQ(SaveAsText(grid, Cp932Of(dir_ / "r.txt")), TSaveOutcome::Saved);
  ASSERT_EQ(SaveAsCsv(grid, Cp932Of(dir_ / "r.csv")), TSaveOutcome::Saved);
  EXPECT_EQ(ReadBytes(dir_ / "r.txt"), "\x09\x09\x0D\x0A");
  EXPECT_EQ(ReadBytes(dir_ / "r.csv"), "\x22\x22\x2C\x22\x22\x2C\x22\x22\x0D\x0A");
}

TEST_F(SaveResultsTest, ThreeRowsGiveThreeLinesWithoutHeaderAndTextsByteForByte) {
  TResultsGrid grid =
      GridOf({{"a.jww", "/d/a.jww", "ドア"}, {"表.jws", "/図面/表.jws", "say \"hi\""}, {"c.jww", "/d/c.jww", "ｶﾅ×"}});
  ASSERT_EQ(SaveAsText(grid, Cp932Of(dir_ / "r.txt")), TSaveOutcome::Saved);
  ASSERT_EQ(SaveAsCsv(grid, Cp932Of(dir_ / "r.csv")), TSaveOutcome::Saved);
  EXPECT_EQ(ReadBytes(dir_ / "r.txt"), Utf8ToCp932("a.jww\t/d/a.jww\tドア\r\n"
                                                   "表.jws\t/図面/表.jws\tsay \"hi\"\r\n"
                                                   "c.jww\t/d/c.jww\tｶﾅ×\r\n"));
  // A quote inside a field is written as it stands, not doubled, so say "hi" becomes "say "hi"".
  EXPECT_EQ(ReadBytes(dir_ / "r.csv"), Utf8ToCp932("\"a.jww\",\"/d/a.jww\",\"ドア\"\r\n"
                                                   "\"表.jws\",\"/図面/表.jws\",\"say \"hi\"\"\r\n"
                                                   "\"c.jww\",\"/d/c.jww\",\"ｶﾅ×\"\r\n"));
}

TEST_F(SaveResultsTest, TheExtensionInAnyLetterCaseChoosesTheLayout) {
  const TResultsGrid grid = GridOf({{"a", "b", "c"}});
  struct Case {
    const char* name;
    TSaveOutcome outcome;
    const char* bytes;  // nullptr: no file
  };
  for (const Case& c :
       {Case{"r.Txt", TSaveOutcome::Saved, "a\tb\tc\r\n"}, Case{"r.TXT", TSaveOutcome::Saved, "a\tb\tc\r\n"},
        Case{"r.cSv", TSaveOutcome::Saved, "\"a\",\"b\",\"c\"\r\n"}, Case{"r.dat", TSaveOutcome::NotSaved, nullptr},
        Case{"r.txt.bak", TSaveOutcome::NotSaved, nullptr}, Case{"r", TSaveOutcome::NotSaved, nullptr}}) {
    // last starts from a known path in each round, so it shows whether SaveResults changed it: an
    // extension it does not take must leave the remembered path alone.
    std::string last = "/before/old.txt";
    const std::string chosen = Cp932Of(dir_ / c.name);
    EXPECT_EQ(SaveResults(grid, chosen, last), c.outcome) << c.name;
    if (c.bytes != nullptr) {
      EXPECT_EQ(ReadBytes(dir_ / c.name), c.bytes) << c.name;
      EXPECT_EQ(last, chosen) << c.name;
    } else {
      EXPECT_FALSE(fs::exists(dir_ / c.name)) << c.name;
      EXPECT_EQ(last, "/before/old.txt") << c.name;
    }
  }
}

TEST_F(SaveResultsTest, AJapaneseFileNameIsWrittenThere) {
  const fs::path folder = dir_ / Utf8Path("保存先");
  fs::create_directories(folder);
  std::string last;
  const std::string chosen = Cp932Of(folder / Utf8Path("結果一覧.csv"));
  EXPECT_EQ(SaveResults(GridOf({{"a", "b", "c"}}), chosen, last), TSaveOutcome::Saved);
  EXPECT_EQ(ReadBytes(folder / Utf8Path("結果一覧.csv")), "\"a\",\"b\",\"c\"\r\n");
  EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"結果一覧.csv"}));
  EXPECT_EQ(last, chosen);
}

TEST_F(SaveResultsTest, ALongerOldFileIsReplacedWhole) {
  // 5000 bytes against the 7 of the new line: writing over the old file without cutting it would
  // leave a tail of o's.
  WriteBytes(dir_ / "r.txt", std::string(5000, 'o'));
  ASSERT_EQ(SaveAsText(GridOf({{"a", "b", "c"}}), Cp932Of(dir_ / "r.txt")), TSaveOutcome::Saved);
  EXPECT_EQ(ReadBytes(dir_ / "r.txt"), "a\tb\tc\r\n");
  EXPECT_EQ(NamesIn(dir_), (std::vector<std::string>{"r.txt"}));
}

TEST_F(SaveResultsTest, PosixALinkedFileIsReplacedBehindTheLinkAndKeepsItsPermissions) {
#ifdef _WIN32
  GTEST_SKIP() << "file symbolic links need a privilege on Windows (Wine has none), and the mode bits are POSIX";
#endif
  WriteBytes(dir_ / "real.txt", "old\r\n");
  fs::permissions(dir_ / "real.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("real.txt", dir_ / "link.txt");
  ASSERT_EQ(SaveAsText(GridOf({{"a", "b", "c"}}), Cp932Of(dir_ / "link.txt")), TSaveOutcome::Saved);
  // Renaming a new file onto the link's path would replace the link itself, so the save has to go
  // to the file it points to.
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.txt"));
  EXPECT_EQ(ReadBytes(dir_ / "real.txt"), "a\tb\tc\r\n");
  // The mode is 0640. A new file put in the old one's place does not take over its mode by itself,
  // so the bits have to be carried across.
  EXPECT_EQ(fs::status(dir_ / "real.txt").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(NamesIn(dir_), (std::vector<std::string>{"link.txt", "real.txt"}));
}

TEST_F(SaveResultsTest, AFileThatCannotBeCreatedIsStillRemembered) {
  const TResultsGrid grid = GridOf({{"a", "b", "c"}});
  fs::create_directories(dir_ / "taken.txt");  // a folder where the file should go
  // One target lacks its folder and the other's name is taken by a folder. Both have an accepted
  // extension, and that is enough for last to change even though nothing is written.
  for (const fs::path& target : {dir_ / "missing" / "r.txt", dir_ / "taken.txt"}) {
    std::string last = "/before/old.txt";
    EXPECT_EQ(SaveResults(grid, Cp932Of(target), last), TSaveOutcome::NotCreated) << target;
    EXPECT_EQ(last, Cp932Of(target)) << target;
  }
  EXPECT_EQ(NamesIn(dir_), (std::vector<std::string>{"taken.txt"}));
  EXPECT_TRUE(fs::is_empty(dir_ / "taken.txt"));
}

TEST_F(SaveResultsTest, AFailureAtAnyStepKeepsTheOldFileAndLeavesNothingBehind) {
  using platform::AtomicWriteStep;
  const TResultsGrid grid = GridOf({{"new", "rows", "here"}, {"and", "some", "more"}});
  const std::string old = "the results the user had\r\n";
  struct Case {
    AtomicWriteStep step;
    TSaveOutcome outcome;
  };
  // Only a failure to create counts as NotCreated; from the write to the final rename it is
  // WriteFailed.
  for (const Case& c :
       {Case{AtomicWriteStep::Create, TSaveOutcome::NotCreated},
        Case{AtomicWriteStep::Write, TSaveOutcome::WriteFailed}, Case{AtomicWriteStep::Sync, TSaveOutcome::WriteFailed},
        Case{AtomicWriteStep::Close, TSaveOutcome::WriteFailed},
        Case{AtomicWriteStep::Rename, TSaveOutcome::WriteFailed}}) {
    const int step = static_cast<int>(c.step);
    // Each step is tried over an existing file and on a new name. old.csv is the one file expected
    // after both rounds: kept in the first, untouched in the second.
    for (const char* name : {"old.csv", "new.csv"}) {
      WriteBytes(dir_ / "old.csv", old);
      fs::remove(dir_ / "new.csv");
      std::string last = "/before/old.txt";
      platform::FailAtomicWriteStepForTesting(c.step);
      EXPECT_EQ(SaveResults(grid, Cp932Of(dir_ / name), last), c.outcome) << step << name;
      platform::FailAtomicWriteStepForTesting(std::nullopt);
      EXPECT_EQ(last, Cp932Of(dir_ / name)) << step << name;
      EXPECT_EQ(ReadBytes(dir_ / "old.csv"), old) << step << name;
      EXPECT_EQ(NamesIn(dir_), (std::vector<std::string>{"old.csv"})) << step << name;
    }
  }
}

TEST(SaveDialogStart, OpensTheLastFolderWithTheLastNameWithoutItsExtension) {
  // No save yet: the program folder.
  const TSaveDialogStart first = SaveDialogStartOf(Native("/opt/tessaro/"));
  EXPECT_EQ(first.Folder, Native("/opt/tessaro/"));
  EXPECT_EQ(first.FileName, "");
  // Just the last extension goes, so .list stays in the name, and the dot in the folder 図面.v2 is
  // not taken for one.
  const TSaveDialogStart next = SaveDialogStartOf(Utf8ToCp932(Native("/home/u/図面.v2/一覧.list.csv")));
  EXPECT_EQ(next.Folder, Utf8ToCp932(Native("/home/u/図面.v2/")));
  EXPECT_EQ(next.FileName, Utf8ToCp932("一覧.list"));
  // 表 ends in the byte of '\\', which never ends the folder.
  const TSaveDialogStart hyo = SaveDialogStartOf(Utf8ToCp932(Native("/u/表/表.txt")));
  EXPECT_EQ(hyo.Folder, Utf8ToCp932(Native("/u/表/")));
  // In CP932 表 is 0x95 0x5C, so a plain byte search for the last backslash would split inside the
  // file name and leave only .txt.
  EXPECT_EQ(hyo.FileName, Utf8ToCp932("表"));
}

// A real small disk: a 64 KiB memory file system mounted for the test.
class PosixSmallDiskTest : public SaveResultsTest {
 protected:
  // GTEST_SKIP returns from SetUp and the test body is not run, but TearDown still is; mounted_
  // starts false so that it then unmounts nothing.
  void SetUp() override {
    SaveResultsTest::SetUp();
#ifdef _WIN32
    GTEST_SKIP() << "mounts a tmpfs, which is Linux's";
#endif
    disk_ = dir_ / "disk";
    fs::create_directories(disk_);
    const std::string mount = "mount -t tmpfs -o size=64k tmpfs '" + disk_.string() + "' 2>/dev/null";
    mounted_ = std::system(mount.c_str()) == 0;
    if (!mounted_) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root and mount rights)";
  }
  void TearDown() override {
    // The disk must be unmounted before folder_ is destroyed, which happens after TearDown, since
    // a folder with a disk mounted on it cannot be removed.
    if (mounted_) {
      const std::string umount = "umount '" + disk_.string() + "'";
      EXPECT_EQ(std::system(umount.c_str()), 0);
    }
    SaveResultsTest::TearDown();
  }
  fs::path disk_;
  bool mounted_ = false;
};

TEST_F(PosixSmallDiskTest, AFullDiskKeepsTheOldFileAndLeavesNoPartialFile) {
  std::vector<std::array<std::string, 3>> rows(3000, {"drawing.jww", "/some/folder/drawing.jww", "a block name"});
  // One text line is 51 bytes (11 + 1 + 24 + 1 + 12 + 2), so 3000 rows make 153,000 against the
  // disk's 65,536.
  const TResultsGrid grid = GridOf(rows);  // about 150 KB, more than the disk holds
  const std::string old = "a\tb\tc\r\n";
  WriteBytes(disk_ / "r.txt", old);

  std::string last;
  EXPECT_EQ(SaveResults(grid, Cp932Of(disk_ / "r.txt"), last), TSaveOutcome::WriteFailed);
  EXPECT_EQ(last, Cp932Of(disk_ / "r.txt"));
  EXPECT_EQ(ReadBytes(disk_ / "r.txt"), old);
  EXPECT_EQ(NamesIn(disk_), (std::vector<std::string>{"r.txt"}));

  // Without an old file nothing at all remains.
  EXPECT_EQ(SaveResults(grid, Cp932Of(disk_ / "new.csv"), last), TSaveOutcome::WriteFailed);
  EXPECT_EQ(NamesIn(disk_), (std::vector<std::string>{"r.txt"}));

  // The disk is usable again afterwards: the failed saves freed their space.
  EXPECT_EQ(SaveResults(GridOf({{"x", "y", "z"}}), Cp932Of(disk_ / "r.txt"), last), TSaveOutcome::Saved);
  EXPECT_EQ(ReadBytes(disk_ / "r.txt"), "x\ty\tz\r\n");
}

TEST_F(PosixSmallDiskTest, AReadOnlyFolderKeepsTheOldFile) {
  WriteBytes(disk_ / "r.csv", "old\r\n");
  // The old file is written first, while the disk still takes it. A read-only mount stops root
  // too, whom mode bits would not, and the save already fails on creating its new file, hence
  // NotCreated.
  ASSERT_EQ(std::system(("mount -o remount,ro '" + disk_.string() + "'").c_str()), 0);
  std::string last;
  EXPECT_EQ(SaveResults(GridOf({{"a", "b", "c"}}), Cp932Of(disk_ / "r.csv"), last), TSaveOutcome::NotCreated);
  EXPECT_EQ(last, Cp932Of(disk_ / "r.csv"));
  EXPECT_EQ(ReadBytes(disk_ / "r.csv"), "old\r\n");
  EXPECT_EQ(NamesIn(disk_), (std::vector<std::string>{"r.csv"}));
}

}  // namespace
