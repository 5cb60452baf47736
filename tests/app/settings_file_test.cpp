/*
 * These tests write a settings file, read it back and check both the resulting TSettings and the
 * exact bytes on disk. The file is a fixed run of 74 CP932 lines followed by the file list, so
 * nearly every test builds its input by taking the default lines and replacing some of them by
 * position. The fixture supplies a fresh folder and the path of a file that does not exist yet; a
 * test either writes raw bytes there or lets WriteSettingsFile create the file before reading. The
 * later tests make the write fail, by a switch in the atomic writer or by a full disk, and check
 * that the old file survives unchanged.
 */
#include "app/settings_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "fixtures/test_files.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"

namespace {

namespace fs = std::filesystem;
using fixtures::NamesIn;
constexpr auto ReadBytes = fixtures::ReadFileBytes;
constexpr auto WriteBytes = fixtures::WriteFileBytes;
using platform::Utf8ToCp932;

constexpr auto Cp932Of = fixtures::Cp932PathOf;

// The line end also follows the last line, so 74 lines give 74 line ends; a test that wants an
// unfinished last line has to cut it off afterwards.
std::string Joined(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string out;
  for (const std::string& line : lines) out += line + end;
  return out;
}

// The 74 lines a first start without a settings file writes at close.
std::vector<std::string> DefaultLines(const std::string& programFolder) {
  std::vector<std::string> lines{"192", "103", "530", "461", "222",         "129",        "505",
                                 "293", "99",  "206", "120", programFolder, programFolder};
  lines.insert(lines.end(), 40, "0");
  lines.insert(lines.end(), 20, "");
  lines.push_back("0");
  return lines;
}

// Held in CP932, the encoding of the file's texts, so that it can be compared with the written
// bytes without a conversion.
const std::string kProgramFolder = Utf8ToCp932("/opt/テッサロ/");

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = folder_.Path();
    path_ = dir_ / "tessaro.dat";
  }
  // The failing step is global state of the atomic writer, so it is cleared here too, in case a
  // test ends before clearing it itself; otherwise writes in later tests would fail.
  void TearDown() override { platform::FailAtomicWriteStepForTesting(std::nullopt); }
  // Starts from a fresh TSettings, so nothing from an earlier read can hide a value the reader
  // failed to set. A wrong status is reported but the settings are still returned.
  TSettings ReadBack(TSettingsRead expected = TSettingsRead::Read) {
    TSettings settings;
    EXPECT_EQ(ReadSettingsFile(Cp932Of(path_), settings, kProgramFolder), expected);
    return settings;
  }
  fixtures::TempFolder folder_;
  fs::path dir_;
  fs::path path_;
};

TEST_F(SettingsFileTest, WithoutAFileTheLayoutDefaultsAndTheProgramFolderStand) {
  TSettings settings;
  // A leftover entry, to prove that reading resets what the caller passed in even when there is no
  // file.
  settings.FileList = {"/left/over.jww"};
  EXPECT_EQ(ReadSettingsFile(Cp932Of(path_), settings, kProgramFolder), TSettingsRead::NoFile);

  TSettings expected;
  expected.LastOpenFolder = kProgramFolder;
  expected.LastSaveFileName = kProgramFolder;
  EXPECT_EQ(settings, expected);
  // The literal numbers are checked as well, because the comparison above takes its expected
  // values from TSettings' own defaults and would not notice if those changed.
  EXPECT_EQ(settings.MainWindow, (TWindowBounds{192, 103, 530, 461}));
  EXPECT_EQ(settings.ResultsWindow, (TWindowBounds{222, 129, 505, 293}));
  EXPECT_EQ(settings.ColumnWidths, (std::array<std::int32_t, 3>{99, 206, 120}));
}

TEST_F(SettingsFileTest, AFirstStartWritesThe74DefaultLines) {
  TSettings settings;
  ReadSettingsFile(Cp932Of(path_), settings, kProgramFolder);
  ASSERT_TRUE(WriteSettingsFile(Cp932Of(path_), settings));
  EXPECT_EQ(ReadBytes(path_), Joined(DefaultLines(kProgramFolder)));
}

TEST_F(SettingsFileTest, EverythingComesBackByteForByte) {
  TSettings settings;
  settings.MainWindow = {-4, -4, 800, 600};
  // The two ends of the 32-bit range have to survive as text. The lowest is written as a
  // subtraction because 2147483648 does not fit an int.
  settings.ResultsWindow = {-2147483647 - 1, 2147483647, 0, 1};
  settings.ColumnWidths = {32, 500, 77};
  settings.LastOpenFolder = Utf8ToCp932("/home/u/図面/表示\\/");  // 表 ends in 0x5C
  settings.LastSaveFileName = Utf8ToCp932("/home/u/結果 一覧.csv");
  for (int k = 0; k < TSettings::kSwitchCount; ++k) settings.Switches[static_cast<std::size_t>(k)] = k % 3 == 0;
  // Odd folders are filled and even ones empty, so an empty text that lost its line would shift
  // its neighbours and be noticed.
  for (int n = 0; n < TSettings::kFolderCount; ++n)
    settings.FolderTexts[static_cast<std::size_t>(n)] = n % 2 ? Utf8ToCp932("/現場/" + std::to_string(n)) : "";
  // The entries need not exist on disk to be kept. They also mix half-width kana with ソ, whose
  // second byte in CP932 is 0x5C, the code of the backslash.
  settings.FileList = {Utf8ToCp932("/図面/1800(内手すりなし).JWS"), "/gone/deleted.jww", Utf8ToCp932("/ｶﾅ/ソ.jww")};

  ASSERT_TRUE(WriteSettingsFile(Cp932Of(path_), settings));
  const std::string written = ReadBytes(path_);
  // 74 fixed lines plus one for each of the three files.
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 77);
  EXPECT_EQ(written.substr(0, 10), "-4\r\n-4\r\n80");

  TSettings back = ReadBack();
  EXPECT_EQ(back, settings);
  // Writing what was read must give the same bytes, so repeated starts and closes do not alter the
  // file.
  ASSERT_TRUE(WriteSettingsFile(Cp932Of(path_), back));
  EXPECT_EQ(ReadBytes(path_), written);
}

// One variation of the default file. The lines are replaced first, then the file is cut to
// keepLines, then extra is appended, so the extra lines follow the last line kept.
struct ReadCase {
  const char* what;
  std::map<int, std::string> lines;  // line number -> text, over the default lines
  int keepLines;                     // how many lines the file keeps (0: all)
  std::vector<std::string> extra;    // lines after line 74
  std::function<void(const TSettings&)> check;
};

TEST_F(SettingsFileTest, ReadingRules) {
  const std::vector<ReadCase> cases{
      {"a width of 5 comes back as 32",
       {{10, "5"}},
       0,
       {},
       [](const TSettings& s) {
         EXPECT_EQ(s.ColumnWidths, (std::array<std::int32_t, 3>{99, 32, 120}));
       }},
      {"negative and empty widths come back as 32",
       {{9, "-100"}, {11, ""}},
       0,
       {},
       [](const TSettings& s) {
         EXPECT_EQ(s.ColumnWidths, (std::array<std::int32_t, 3>{32, 206, 32}));
       }},
      {"a line without a number reads as 0",
       {{3, "abc"}, {1, "12 "}, {2, "-4"}},
       0,
       {},
       [](const TSettings& s) {
         EXPECT_EQ(s.MainWindow, (TWindowBounds{0, -4, 0, 461}));
       }},
      {"N says 5 but 2 follow",
       {{74, "5"}},
       0,
       {"a.jww", "b.jww"},
       [](const TSettings& s) {
         EXPECT_EQ(s.FileList, (std::vector<std::string>{"a.jww", "b.jww"}));
       }},
      {"an empty line counts as one of the N",
       {{74, "3"}},
       0,
       {"a", "", "b", "c"},
       [](const TSettings& s) {
         // With N = 3 the lines "a", "" and "b" are used up; the empty one is dropped from the
         // list but still counted, so "c" is not reached.
         EXPECT_EQ(s.FileList, (std::vector<std::string>{"a", "b"}));
       }},
      {"a negative N adds nothing",
       {{74, "-1"}},
       0,
       {"a"},
       [](const TSettings& s) { EXPECT_TRUE(s.FileList.empty()); }},
      {"switches read with the true words",
       {{14, "1"}, {15, " t r u e "}, {16, "on"}, {17, "yes"}, {18, "\x82\x50"}, {53, "0"}},
       0,
       {},
       [](const TSettings& s) {
         EXPECT_TRUE(s.Switches[0]);
         EXPECT_TRUE(s.Switches[1]);
         EXPECT_TRUE(s.Switches[2]);
         EXPECT_FALSE(s.Switches[3]);
         EXPECT_TRUE(s.Switches[4]);
         EXPECT_FALSE(s.Switches[39]);
       }},
      {"a short file reads as if empty lines followed",
       {},
       2,
       {},
       [](const TSettings& s) {
         EXPECT_EQ(s.MainWindow, (TWindowBounds{192, 103, 0, 0}));
         EXPECT_EQ(s.ResultsWindow, (TWindowBounds{}));
         EXPECT_EQ(s.ColumnWidths, (std::array<std::int32_t, 3>{32, 32, 32}));
         EXPECT_EQ(s.LastOpenFolder, "");
         EXPECT_EQ(s.LastSaveFileName, "");
       }},
      {"texts are taken as they stand",
       {{12, "  /a b/ "}, {54, "\x95\x5C"}, {73, "x\ry"}},
       0,
       {},
       [](const TSettings& s) {
         EXPECT_EQ(s.LastOpenFolder, "  /a b/ ");
         EXPECT_EQ(s.FolderTexts[0], "\x95\x5C");
         EXPECT_EQ(s.FolderTexts[19], "x\ry");  // only a CR before the LF is dropped
       }},
  };
  for (const ReadCase& c : cases) {
    std::vector<std::string> lines = DefaultLines("/p/");
    // The map counts lines from 1, as the file's description does, and the vector from 0.
    for (const auto& [number, text] : c.lines) lines[static_cast<std::size_t>(number - 1)] = text;
    if (c.keepLines) lines.resize(static_cast<std::size_t>(c.keepLines));
    lines.insert(lines.end(), c.extra.begin(), c.extra.end());
    WriteBytes(path_, Joined(lines));
    SCOPED_TRACE(c.what);
    c.check(ReadBack());
  }
}

// An empty file still counts as read, not as missing, so neither the layout defaults nor the
// program folder apply.
TEST_F(SettingsFileTest, AZeroByteFileGivesZerosAndEmptyTexts) {
  WriteBytes(path_, "");
  TSettings settings = ReadBack();
  TSettings expected;
  expected.MainWindow = {};
  expected.ResultsWindow = {};
  expected.ColumnWidths = {32, 32, 32};
  EXPECT_EQ(settings, expected);
}

TEST_F(SettingsFileTest, LineFeedsAloneAndAMissingLastLineEndReadTheSame) {
  std::vector<std::string> lines = DefaultLines("/p/");
  lines[73] = "2";
  lines.push_back("a.jww");
  lines.push_back("b.jww");
  WriteBytes(path_, Joined(lines));
  const TSettings withCrLf = ReadBack();
  // Checked first, so that the comparison below cannot pass on two equally wrong reads.
  ASSERT_EQ(withCrLf.FileList, (std::vector<std::string>{"a.jww", "b.jww"}));

  std::string lfOnly = Joined(lines, "\n");
  lfOnly.pop_back();  // the last line has no line end at all
  WriteBytes(path_, lfOnly);
  EXPECT_EQ(ReadBack(), withCrLf);
}

TEST_F(SettingsFileTest, HostileFilesAreReadInOnePass) {
  // 100 MB of random bytes, behind a valid head that asks for every line.
  std::vector<std::string> head = DefaultLines("/p/");
  head[73] = "2147483647";
  std::string bytes = Joined(head);
  const std::size_t headSize = bytes.size();
  bytes.resize(headSize + 100 * 1024 * 1024);
  // A fixed nonzero seed makes the same bytes on every run; with zero this generator would yield
  // only zeros.
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  for (std::size_t i = headSize; i < bytes.size(); ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    bytes[i] = static_cast<char>(state >> 56);
  }
  WriteBytes(path_, bytes);

  // How long this takes is measured by the benchmarks, not here.
  TSettings settings = ReadBack();
  // About one byte in 256 is a line feed, which gives some 400,000 lines in 100 MB, so the bound
  // leaves ample room for empty lines.
  EXPECT_GT(settings.FileList.size(), 100000u);

  // The same bytes without the head, and a single 10 MB line without a line end.
  WriteBytes(path_, bytes.substr(headSize));
  ReadBack();
  WriteBytes(path_, std::string(10 * 1024 * 1024, '7'));
  settings = ReadBack();
  EXPECT_EQ(settings.MainWindow.Left, 0);
  EXPECT_EQ(settings.MainWindow.Top, 0);

  // 74 lines of 1 MB numbers: each is outside the 32-bit range and reads as 0
  // (a column width as 32).
  WriteBytes(path_, Joined(std::vector<std::string>(74, std::string(1024 * 1024, '9'))));
  settings = ReadBack();
  EXPECT_EQ(settings.MainWindow, (TWindowBounds{0, 0, 0, 0}));
  EXPECT_EQ(settings.ColumnWidths, (std::array<std::int32_t, 3>{32, 32, 32}));
  EXPECT_TRUE(settings.FileList.empty());

  // A 10 MB folder text is kept whole and the lines after it still count.
  std::vector<std::string> lines = DefaultLines("/p/");
  lines[53] = std::string(10 * 1024 * 1024, 'f');
  lines[54] = "/after";
  WriteBytes(path_, Joined(lines));
  settings = ReadBack();
  EXPECT_EQ(settings.FolderTexts[0].size(), 10u * 1024 * 1024);
  EXPECT_EQ(settings.FolderTexts[1], "/after");
}

TEST_F(SettingsFileTest, ATextWithALineFeedCannotShiftTheLinesAfterIt) {
  TSettings settings;
  settings.FolderTexts[0] = "/a\nb";
  settings.FileList = {"/x.jww", "/bad\nname.jww", "/y.jww"};
  ASSERT_TRUE(WriteSettingsFile(Cp932Of(path_), settings));
  TSettings back = ReadBack();
  // A folder text owns a fixed line, so the bad one comes back empty with its place kept, whereas
  // a bad list entry is missing after reading.
  EXPECT_EQ(back.FolderTexts[0], "");
  EXPECT_EQ(back.FileList, (std::vector<std::string>{"/x.jww", "/y.jww"}));
  EXPECT_EQ(back.MainWindow, settings.MainWindow);
}

TEST_F(SettingsFileTest, AFailedWriteKeepsTheSettingsTheUserHad) {
  using platform::AtomicWriteStep;
  TSettings old;
  old.LastOpenFolder = "/old/";
  ASSERT_TRUE(WriteSettingsFile(Cp932Of(path_), old));
  const std::string oldBytes = ReadBytes(path_);

  TSettings changed;
  changed.FileList.assign(100, "/a/drawing.jww");
  // Each step of the atomic write fails in turn, including the final rename, when the new content
  // has already been prepared.
  for (AtomicWriteStep step : {AtomicWriteStep::Create, AtomicWriteStep::Write, AtomicWriteStep::Sync,
                               AtomicWriteStep::Close, AtomicWriteStep::Rename}) {
    platform::FailAtomicWriteStepForTesting(step);
    EXPECT_FALSE(WriteSettingsFile(Cp932Of(path_), changed)) << static_cast<int>(step);
    // Cleared within the loop, so that the failure covers this one write only.
    platform::FailAtomicWriteStepForTesting(std::nullopt);
    EXPECT_EQ(ReadBytes(path_), oldBytes) << static_cast<int>(step);
    // The settings file must be the only name in the folder: a failed write leaves no temporary
    // file behind.
    EXPECT_EQ(NamesIn(dir_), (std::vector<std::string>{"tessaro.dat"})) << static_cast<int>(step);
  }

  // A missing folder makes the write fail; it is not created on the way.
  EXPECT_FALSE(WriteSettingsFile(Cp932Of(dir_ / "missing" / "tessaro.dat"), changed));
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

TEST_F(SettingsFileTest, PosixAFullDiskKeepsTheSettingsTheUserHad) {
#ifdef _WIN32
  GTEST_SKIP() << "mounts a tmpfs, which is Linux's";
#endif
  const fs::path disk = dir_ / "disk";
  fs::create_directories(disk);
  if (std::system(("mount -t tmpfs -o size=64k tmpfs '" + disk.string() + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs here (needs root and mount rights)";

  const fs::path settingsPath = disk / "tessaro.dat";
  TSettings old;
  old.LastOpenFolder = "/old/";
  // From the mount on, the checks are EXPECT and not ASSERT, because an early return would skip
  // the umount at the end.
  EXPECT_TRUE(WriteSettingsFile(Cp932Of(settingsPath), old));
  const std::string oldBytes = ReadBytes(settingsPath);

  TSettings changed;
  // 5000 lines of 28 characters plus CR LF are 150,000 bytes, more than twice the 64 KB the disk
  // holds.
  changed.FileList.assign(5000, "/a/folder/with/a/drawing.jww");  // about 150 KB
  EXPECT_FALSE(WriteSettingsFile(Cp932Of(settingsPath), changed));
  EXPECT_EQ(ReadBytes(settingsPath), oldBytes);
  EXPECT_EQ(NamesIn(disk), (std::vector<std::string>{"tessaro.dat"}));

  EXPECT_EQ(std::system(("umount '" + disk.string() + "'").c_str()), 0);
}

}  // namespace
