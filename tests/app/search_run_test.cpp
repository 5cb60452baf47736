// The search runs over real temporary folders: the per-file step, the row
// limit, ESC at the places where the runs test it, the result order and the
// end of a run.
#include "app/search_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/drawing_writer.h"
#include "fixtures/scripted_esc.h"
#include "fixtures/test_files.h"
#include "platform/codepage.h"
#include "platform/key_state.h"
#include "platform/path_rules.h"
#include "support/file_f.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Numbered(const std::string& stem, int n) {
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) names.push_back(stem + std::to_string(i));
  return names;
}

using fixtures::JwsWithDefinitions;
using fixtures::ScriptedEsc;
using fixtures::Utf8Of;
using fixtures::Utf8Path;

// A path written with '/' in the system's own separator (no CP932 second byte is '/').
std::string Native(std::string path) {
  std::replace(path.begin(), path.end(), '/', kPathSeparator);
  return path;
}

class SearchRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = folder_.Path();
    grid_.WriteHeaderRow();
  }

  // Writes a file below the root (a UTF-8 path written with '/') and returns its CP932 path.
  std::string Put(const std::string& relative, const std::string& bytes) {
    const fs::path p = (root_ / Utf8Path(relative)).make_preferred();
    fixtures::WriteFileBytes(p, bytes);
    return Cp932(Utf8Of(p));
  }
  std::string Cp932(const std::string& fsName) {
    std::string s;
    EXPECT_TRUE(platform::FsNameToCp932(fsName, s));
    return s;
  }
  std::string Root() { return Cp932(Utf8Of(root_)); }
  // The CP932 path of a folder below the root, written with '/' from the root ("/top/").
  std::string At(const std::string& cp932Rel) { return Root() + Native(cp932Rel); }

  TSearchRun NewRun() {
    TSearchRun run{readers_, grid_, {}};
    run.Hooks.SetStatus = [this](const std::string& s) { statuses_.push_back(s); };
    run.Hooks.ShowEscWarning = [this] { ++warnings_; };
    run.Hooks.ShowResults = [this] { ++resultsShown_; };
    run.Hooks.SelectEntry = [this](int i, bool on) { selections_.push_back(on ? i : -2 - i); };
    return run;
  }

  std::vector<std::string> Column(int c) {
    std::vector<std::string> v;
    for (int r = 1; r < grid_.RowCount(); ++r) v.push_back(grid_.Cell(c, r));
    return v;
  }

  fixtures::TempFolder folder_;
  fs::path root_;
  TDrawingReaders readers_;
  TResultsGrid grid_;
  std::vector<std::string> statuses_;
  std::vector<int> selections_;
  int warnings_ = 0;
  int resultsShown_ = 0;
};

TEST_F(SearchRunTest, FileListRunListsEveryDefinitionInListOrder) {
  const std::string a = Put("a.jws", JwsWithDefinitions({"A1", "A2@@SFIGORGFLAG9", "a3@@sfigorgflag"}));
  const std::string b = Put("b.JWS", JwsWithDefinitions({"B1"}));
  const std::string skipped = Put("c.jwk", JwsWithDefinitions({"C1"}));
  TSearchRun run = NewRun();
  RunFileListSearch(run, {b, skipped, a});
  EXPECT_EQ(Column(2), (std::vector<std::string>{"B1", "A1", "A2", "a3"}));
  EXPECT_EQ(Column(0), (std::vector<std::string>{"b.JWS", "a.jws", "a.jws", "a.jws"}));
  EXPECT_EQ(Column(1), (std::vector<std::string>{b, a, a, a}));
  EXPECT_EQ(grid_.RowCount(), 5);
  // Each row knows its definition within its own drawing.
  std::vector<std::int32_t> definitions;
  for (int r = 1; r < grid_.RowCount(); ++r) definitions.push_back(grid_.Definition(r));
  EXPECT_EQ(definitions, (std::vector<std::int32_t>{0, 0, 1, 2}));
  EXPECT_EQ(resultsShown_, 1);
  // Entry 1 (.jwk) is never selected; the others are selected, then deselected.
  EXPECT_EQ(selections_, (std::vector<int>{-1, 0, -2, 2, -4}));
  EXPECT_EQ(statuses_.back(), FileListIdleStatus());
}

TEST_F(SearchRunTest, EmptyFileListDoesNothing) {
  TSearchRun run = NewRun();
  RunFileListSearch(run, {});
  EXPECT_EQ(resultsShown_, 0);
  EXPECT_TRUE(statuses_.empty());
}

TEST_F(SearchRunTest, RunThatFindsNothingShowsOneEmptyRowAfterEarlierResults) {
  const std::string a = Put("a.jws", JwsWithDefinitions(Numbered("N", 10)));
  TSearchRun first = NewRun();
  RunFileListSearch(first, {a});
  EXPECT_EQ(grid_.RowCount(), 11);
  const std::string notADrawing = Put("x.jww", "JwwData? no");
  TSearchRun second = NewRun();
  RunFileListSearch(second, {notADrawing});
  EXPECT_EQ(grid_.RowCount(), 2);
  EXPECT_EQ(Column(0), std::vector<std::string>{""});
  EXPECT_EQ(Column(2), std::vector<std::string>{""});
  EXPECT_EQ(grid_.Definition(1), -1);  // the empty row previews nothing
}

TEST_F(SearchRunTest, RowLimitStopsTheRunInsideTheFirstFile) {
  const std::string big = Put("big.jws", JwsWithDefinitions(Numbered("D", 40000)));
  const std::string later = Put("later.jws", JwsWithDefinitions({"L"}));
  TSearchRun run = NewRun();
  RunFileListSearch(run, {big, later});
  EXPECT_EQ(grid_.RowCount(), TResultsGrid::kMaxDataRows + 1);
  EXPECT_EQ(grid_.Cell(2, TResultsGrid::kMaxDataRows), "D32765");
  EXPECT_TRUE(run.LimitReached);
  // The file being read stays selected; the later file is never read.
  EXPECT_EQ(selections_.back(), 0);
  EXPECT_EQ(warnings_, 0);
}

TEST_F(SearchRunTest, RowLimitSpansTwoFiles) {
  const std::string first = Put("first.jws", JwsWithDefinitions(Numbered("F", 20000)));
  const std::string second = Put("second.jws", JwsWithDefinitions(Numbered("S", 20000)));
  TSearchRun run = NewRun();
  RunFileListSearch(run, {first, second});
  EXPECT_EQ(grid_.RowCount(), TResultsGrid::kMaxDataRows + 1);
  EXPECT_EQ(grid_.Cell(2, 20000), "F19999");
  EXPECT_EQ(grid_.Cell(2, 20001), "S0");
  EXPECT_EQ(grid_.Cell(2, TResultsGrid::kMaxDataRows), "S12765");
}

TEST_F(SearchRunTest, EscBeforeTheSecondFileStopsWithTheWarning) {
  const std::string a = Put("a.jws", JwsWithDefinitions({"A"}));
  const std::string b = Put("b.jws", JwsWithDefinitions({"B"}));
  ScriptedEsc esc({2});
  TSearchRun run = NewRun();
  RunFileListSearch(run, {a, b});
  EXPECT_EQ(warnings_, 1);
  EXPECT_EQ(Column(2), std::vector<std::string>{"A"});
  EXPECT_EQ(resultsShown_, 1);
}

TEST_F(SearchRunTest, FolderRunOrderIsRowsThenOwnFilesThenSubfoldersBreadthFirst) {
  // Names in the same order by their bytes and by NTFS's rule, which ignores
  // letter case: within a folder the order is the file system's.
  Put("top/b.jww.jws", JwsWithDefinitions({"TOP-B"}));
  Put("top/a.jws", JwsWithDefinitions({"TOP-A"}));
  Put("top/skip.jwk", JwsWithDefinitions({"NEVER"}));
  Put("top/x/deep/d.jws", JwsWithDefinitions({"DEEP"}));
  Put("top/x/x1.jws", JwsWithDefinitions({"X1"}));
  Put("top/y/y1.jws", JwsWithDefinitions({"Y1"}));
  Put("other/o.jws", JwsWithDefinitions({"OTHER"}));
  std::array<TFolderRow, kFolderRowCount> rows{};
  rows[0] = {true, At("/top"), true};        // typed without a trailing separator
  rows[1] = {false, At("/other/"), false};   // switched off
  rows[2] = {true, At("/missing/"), false};  // no such folder
  rows[4] = {true, At("/other/"), false};
  rows[5] = {true, At("/top/"), false};  // the same folder again, without subfolders
  TSearchRun run = NewRun();
  RunFolderSearch(run, rows);
  EXPECT_EQ(Column(2), (std::vector<std::string>{"TOP-A", "TOP-B", "X1", "Y1", "DEEP", "OTHER", "TOP-A", "TOP-B"}));
  EXPECT_EQ(grid_.Cell(1, 1), At("/top/a.jws"));
  EXPECT_EQ(grid_.Cell(1, 3), At("/top/x/x1.jws"));
  EXPECT_EQ(warnings_, 0);
  EXPECT_EQ(statuses_.front(), platform::Utf8ToCp932("検索中"));
  EXPECT_EQ(statuses_[1], platform::Utf8ToCp932("フォルダ【") + At("/top") + platform::Utf8ToCp932("】検索中"));
  EXPECT_EQ(statuses_.back(), FolderIdleStatus());
}

TEST_F(SearchRunTest, FolderRunWithNoRowSwitchedOnShowsOneEmptyRow) {
  std::array<TFolderRow, kFolderRowCount> rows{};
  TSearchRun run = NewRun();
  RunFolderSearch(run, rows);
  EXPECT_EQ(grid_.RowCount(), 2);
  EXPECT_EQ(resultsShown_, 1);
}

TEST_F(SearchRunTest, EscDuringTheTreeWalkReadsNoSubfolderFile) {
  Put("top/a.jws", JwsWithDefinitions({"TOP-A"}));
  for (int i = 0; i < 5; ++i) Put("top/s" + std::to_string(i) + "/f.jws", JwsWithDefinitions({"SUB"}));
  std::array<TFolderRow, kFolderRowCount> rows{};
  rows[0] = {true, At("/top/"), true};
  // Call 1: before row 1; call 2: before top/a.jws; call 3 on: inside the tree walk.
  ScriptedEsc esc({3});
  TSearchRun run = NewRun();
  RunFolderSearch(run, rows);
  EXPECT_EQ(warnings_, 1);
  EXPECT_EQ(Column(2), std::vector<std::string>{"TOP-A"});
}

TEST_F(SearchRunTest, FolderRunRowLimitSkipsSubfoldersAndLaterRows) {
  Put("top/big.jws", JwsWithDefinitions(Numbered("D", 32767)));
  Put("top/sub/s.jws", JwsWithDefinitions({"SUB"}));
  Put("later/l.jws", JwsWithDefinitions({"LATER"}));
  std::array<TFolderRow, kFolderRowCount> rows{};
  rows[0] = {true, At("/top/"), true};
  rows[1] = {true, At("/later/"), false};
  TSearchRun run = NewRun();
  RunFolderSearch(run, rows);
  EXPECT_EQ(grid_.RowCount(), TResultsGrid::kMaxDataRows + 1);
  EXPECT_EQ(grid_.Cell(2, TResultsGrid::kMaxDataRows), "D32765");
  EXPECT_EQ(warnings_, 0);
}

TEST_F(SearchRunTest, FileListRunReadsItsOwnCopyWhenThePumpEmptiesTheList) {
  // The window's list, emptied (and its memory given back) by the first
  // message pump, as a click on "clear" during the run would.
  std::vector<std::string> list{Put("a-with-a-long-name-beyond-small-strings.jws", JwsWithDefinitions({"A"})),
                                Put("b-with-a-long-name-beyond-small-strings.jws", JwsWithDefinitions({"B"}))};
  TSearchRun run = NewRun();
  int pumps = 0;
  run.Hooks.PumpMessages = [&] {
    ++pumps;
    list.clear();
    list.shrink_to_fit();
  };
  RunFileListSearch(run, list);
  EXPECT_EQ(Column(2), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(Column(0)[1], "b-with-a-long-name-beyond-small-strings.jws");
  EXPECT_EQ(pumps, 4);
  EXPECT_TRUE(list.empty());
}

TEST_F(SearchRunTest, DrawingsWhoseLoadFailedAreCountedAsPartlyRead) {
  const std::string whole = JwsWithDefinitions(Numbered("P", 50));
  const std::string cut = Put("cut.jws", whole.substr(0, whole.size() - 10));
  const std::string good = Put("good.jws", JwsWithDefinitions({"G"}));
  const std::string notADrawing = Put("fake.jws", "JwwData. not a JWS drawing");
  TSearchRun run = NewRun();
  RunFileListSearch(run, {cut, good, notADrawing, cut});
  EXPECT_EQ(run.PartlyRead, 2);
  EXPECT_GT(grid_.RowCount(), 2);  // the definitions read before the cut are listed

  // Every run starts counting afresh, the folder run too.
  RunFileListSearch(run, {good});
  EXPECT_EQ(run.PartlyRead, 0);
  std::array<TFolderRow, kFolderRowCount> rows{};
  rows[0] = {true, Root(), false};
  RunFolderSearch(run, rows);
  EXPECT_EQ(run.PartlyRead, 1);
  RunFileListSearch(run, {});
  EXPECT_EQ(run.PartlyRead, 0);
}

TEST_F(SearchRunTest, FolderRunLeavesOutAndCountsNamesCp932CannotHold) {
#ifdef _WIN32
  Put("top/a_b.jws", JwsWithDefinitions({"PLAIN"}));  // '\' cannot be in a Windows name
#else
  Put("top/a\\b.jws", JwsWithDefinitions({"PLAIN"}));
#endif
  Put("top/d\xE2\x80\x95/dash.jws", JwsWithDefinitions({"BAR"}));  // d―
  // Names CP932 cannot hold have no CP932 path: written by their file-system names.
  fixtures::WriteFileBytes(root_ / Utf8Path("top/a\xC2\xA5"
                                            "b.jws"),
                           JwsWithDefinitions({"YEN"}));  // ¥ would read as a\b.jws
  fixtures::WriteFileBytes(root_ / Utf8Path("top/caf\xC3\xA9.txt"), "not a drawing, not counted");
  fixtures::WriteFileBytes(root_ / Utf8Path("top/d\xE2\x80\x94/em.jws"),
                           JwsWithDefinitions({"EM"}));  // d—, would be entered as d―
  std::array<TFolderRow, kFolderRowCount> rows{};
  rows[0] = {true, At("/top/"), true};
  TSearchRun run = NewRun();
  RunFolderSearch(run, rows);
  EXPECT_EQ(Column(2), (std::vector<std::string>{"PLAIN", "BAR"}));
  EXPECT_EQ(run.NamesLeftOut, 2);
  // As the file system names them, in the folder as the row gave it.
  const std::string top = Utf8Of(root_) + Native("/top/");
  EXPECT_EQ(LeftOutNames, (std::vector<std::string>{top + "a\xC2\xA5"
                                                          "b.jws",
                                                    top + "d\xE2\x80\x94"}));

  // The next run counts its own listings only.
  rows[0] = {true, At("/top/d\x81\x5C/"), true};
  RunFolderSearch(run, rows);
  EXPECT_EQ(run.NamesLeftOut, 0);
  EXPECT_EQ(Column(2), std::vector<std::string>{"BAR"});
}

TEST_F(SearchRunTest, PosixRunsCountWhatTheyCouldNotReadAndNamesThatWouldBreakARow) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows refuses control characters in names and needs a privilege for links";
#endif
  const std::string good = Put("top/good.jws", JwsWithDefinitions({"G"}));
  const std::string tabbed = Put("top/t\tab.jws", JwsWithDefinitions({"TAB"}));
  Put("top/sub/in.jws", JwsWithDefinitions({"IN"}));
  fs::create_symlink(root_ / "top" / "nowhere.jws", root_ / "top" / "dangling.jws");

  // The file list: a name with a tab is left out and counted, a file gone
  // since it was listed could not be read.
  TSearchRun run = NewRun();
  RunFileListSearch(run, {good, tabbed, At("/top/gone.jws")});
  EXPECT_EQ(Column(2), std::vector<std::string>{"G"});
  EXPECT_EQ(run.NamesLeftOut, 1);
  EXPECT_EQ(run.Unreadable, 1);
  EXPECT_FALSE(run.WalkStoppedAtLimit);

  // The folder run: the tab name is left out, the dangling link counted.
  std::array<TFolderRow, kFolderRowCount> rows{};
  rows[0] = {true, At("/top/"), true};
  RunFolderSearch(run, rows);
  EXPECT_EQ(Column(2), (std::vector<std::string>{"G", "IN"}));
  EXPECT_EQ(run.NamesLeftOut, 1);
  EXPECT_EQ(run.Unreadable, 1);

  RunFileListSearch(run, {good});
  EXPECT_EQ(run.NamesLeftOut, 0);
  EXPECT_EQ(run.Unreadable, 0);
}

TEST(TrimBlockName, CutsBeforeTheMarkerInAnyLetterCase) {
  struct Case {
    std::string name, listed;
  };
  const std::string hyo = "\x95\x5C";  // a double-byte character whose second byte is '\'
  for (const Case& c : {Case{"ABC@@SFIGORGFLAG", "ABC"}, Case{"abc@@sfigorgflag12", "abc"}, Case{"@@SFIGORGFLAG", ""},
                        Case{"PLAIN", "PLAIN"}, Case{"@@SFIGORG", "@@SFIGORG"}, Case{hyo + "@@SfigOrgFlag", hyo},
                        Case{"\x81@@SFIGORGFLAG", "\x81@@SFIGORGFLAG"}, Case{"\xFC@@SFIGORGFLAG", "\xFC@@SFIGORGFLAG"},
                        // 0x80 and 0xFD are no lead bytes of the code page: the marker after them counts.
                        Case{"\x80@@SFIGORGFLAG", "\x80"}, Case{"A\xFD@@sfigorgflag1", "A\xFD"}}) {
    EXPECT_EQ(TrimBlockName(c.name), c.listed) << c.name;
  }
}

}  // namespace
