/*
 * Checks the search for a block name in the results grid: FindNext looks below the current row in
 * column 2, moves the current row to the first match, and leaves it alone when there is none. The
 * table of cases runs on small grids from GridOf; the later tests cover repeated searches, dropped
 * rows, raw CP932 bytes and speed. KeyContains, tested directly on bytes, accepts a match just
 * where a character starts.
 */
#include "results/find.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/codepage.h"

namespace {

using platform::Utf8ToCp932;

// A grid whose rows 1.. hold the given block names (UTF-8 here, CP932 in the grid).
TResultsGrid GridOf(const std::vector<std::string>& blockNames, int currentRow = 1) {
  TResultsGrid grid;
  grid.WriteHeaderRow();
  for (std::size_t i = 0; i < blockNames.size(); ++i) {
    int row = static_cast<int>(i) + 1;
    // Both the file and path cells hold "jww", which the case that types jww needs to show that
    // these columns are not searched.
    grid.SetCell(0, row, "a.jww");
    grid.SetCell(1, row, "/d/a.jww");
    grid.SetCell(2, row, Utf8ToCp932(blockNames[i]));
  }
  // Row 0 is the header, so name i stands in row i + 1 and the count is one more than the number
  // of names: three names give a count of 4.
  grid.SetRowCount(static_cast<int>(blockNames.size()) + 1);
  grid.SetCurrentRow(currentRow);
  return grid;
}

// Row 0 is the header's row and can never be a match, which lets an expectedRow of 0 stand for not
// found.
struct FindCase {
  const char* what;
  std::vector<std::string> rows;
  int currentRow;
  const char* typed;
  int expectedRow;  // 0: not found, the current row stays
};

class FindNextCases : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindNextCases, MovesToTheFirstMatchBelowTheCurrentRow) {
  const FindCase& c = GetParam();
  TResultsGrid grid = GridOf(c.rows, c.currentRow);
  bool found = FindNext(grid, Utf8ToCp932(c.typed));
  EXPECT_EQ(found, c.expectedRow != 0) << c.what;
  EXPECT_EQ(grid.CurrentRow(), c.expectedRow != 0 ? c.expectedRow : c.currentRow) << c.what;
}

// Tests are named Case0, Case1 and so on because GoogleTest allows only letters, digits and
// underscores there, while the what texts hold spaces; those go in the failure messages.
INSTANTIATE_TEST_SUITE_P(
    Find, FindNextCases,
    ::testing::Values(FindCase{"the search starts below the current row", {"door", "window", "door"}, 1, "door", 3},
                      FindCase{"a match only in the current row is not found", {"door", "window"}, 1, "door", 0},
                      FindCase{"no wrap-around to row 1", {"door", "window", "wall"}, 2, "door", 0},
                      FindCase{"current row on the last row does nothing", {"a", "b", "door"}, 3, "door", 0},
                      FindCase{"the first of several matches", {"x", "door1", "door2"}, 1, "door", 2},
                      FindCase{"empty text finds nothing", {"a", "b"}, 1, "", 0},
                      FindCase{"spaces and a tab only find nothing", {"a", " ", "　"}, 1, " \t　 ", 0},
                      FindCase{"an empty block name never matches", {"a", "", "kb"}, 1, "b", 3},
                      FindCase{"only the block name is searched", {"a", "b"}, 1, "jww", 0},
                      FindCase{"lower case finds upper case", {"x", "THE ABC"}, 1, "abc", 2},
                      FindCase{"lower case finds full-width capitals", {"x", "ＡＢＣ戸"}, 1, "abc", 2},
                      FindCase{"lower case finds mixed case", {"x", "xAbCx"}, 1, "abc", 2},
                      FindCase{"spaces in the text and the name are ignored", {"x", "A B　C"}, 1, "a b c", 2},
                      FindCase{"hiragana finds katakana", {"x", "ドア"}, 1, "どあ", 2},
                      FindCase{"half-width katakana finds full-width", {"x", "ドア"}, 1, "ｱ", 2},
                      FindCase{"× finds a Latin X", {"x", "AxB"}, 1, "×", 2},
                      FindCase{"× finds a full-width X", {"x", "ＡＸＢ"}, 1, "×", 2},
                      FindCase{"X finds ×", {"x", "2×4"}, 1, "x", 2},
                      // 宴 is 0x89 0x83 and ア is 0x83 0x41: the bytes of ャ (0x83 0x83)
                      // stand across the two characters, from the second byte of 宴.
                      FindCase{"a match from a second byte is no match", {"x", "宴ア"}, 1, "ャ", 0},
                      FindCase{"the same character at its own position matches", {"x", "宴ャア"}, 1, "ゃ", 2}),
    [](const ::testing::TestParamInfo<FindCase>& info) { return "Case" + std::to_string(info.index); });

// Starting on row 1, itself a door, the calls stop at rows 2 and 4; the third returns false and
// leaves the current row at 4, which ends the loop.
TEST(FindNext, RepeatedFindsWalkDownThroughTheMatchesAndStopAtTheLast) {
  TResultsGrid grid = GridOf({"door", "door", "wall", "door", "wall"});
  std::vector<int> visited;
  while (FindNext(grid, "door")) visited.push_back(grid.CurrentRow());
  EXPECT_EQ(visited, (std::vector<int>{2, 4}));
  EXPECT_EQ(grid.CurrentRow(), 4);
}

TEST(FindNext, RowsBeyondTheRowCountAreNotSearched) {
  TResultsGrid grid = GridOf({"a", "b", "door"});
  // The count includes the header: 3 leaves rows 1 and 2 in the search, and the door in row 3 is
  // out of reach.
  grid.SetRowCount(3);  // the older row 3 is dropped
  EXPECT_FALSE(FindNext(grid, "door"));
  EXPECT_EQ(grid.CurrentRow(), 1);
}

TEST(KeyContains, MatchesOnlyAtCharacterStarts) {
  // The code page's lead bytes count; 0x80 and 0xFD are characters alone.
  EXPECT_TRUE(KeyContains("\x80\x41", "\x41"));
  EXPECT_TRUE(KeyContains("\xFD\x41", "\x41"));
  // 0x81, 0x9F, 0xE0 and 0xFC are the ends of the two lead byte ranges; each takes the 0x41 after
  // it as a second byte, so no A starts there.
  EXPECT_FALSE(KeyContains("\x81\x41", "\x41"));
  EXPECT_FALSE(KeyContains("\x9F\x41", "\x41"));
  EXPECT_FALSE(KeyContains("\xE0\x41", "\x41"));
  EXPECT_FALSE(KeyContains("\xFC\x41", "\x41"));
  EXPECT_TRUE(KeyContains("\xA0\x41", "\x41"));  // 0xA0 is a single-byte character
  EXPECT_TRUE(KeyContains("\x82\x60\x41", "\x41"));
  // An empty key matches nothing, unlike std::string::find, which would find it at 0.
  EXPECT_FALSE(KeyContains("AB", ""));
  EXPECT_FALSE(KeyContains("", "A"));
  EXPECT_FALSE(KeyContains("A", "AB"));
  EXPECT_TRUE(KeyContains("AB", "AB"));
}

TEST(FindNext, ANameAfterA0x80Or0xFDByteIsFound) {
  struct Case {
    std::string name;
    bool found;
  };
  // The literals are split after the hex byte because a, b and c are hex digits too and would be
  // read as part of the \x escape.
  for (const Case& c : {Case{"\x80"
                             "abc",
                             true},
                        Case{"\xFD"
                             "ABC",
                             true},
                        Case{"x\x80"
                             "abcx",
                             true},
                        Case{"\x82"
                             "abc",
                             false},  // 0x82 'a' is Ａ: only "bc" is left
                        Case{"\xE0"
                             "abc",
                             false}}) {
    TResultsGrid grid;
    grid.WriteHeaderRow();
    grid.SetCell(2, 1, "first");
    grid.SetCell(2, 2, c.name);
    grid.SetRowCount(3);
    grid.SetCurrentRow(1);
    EXPECT_EQ(FindNext(grid, "abc"), c.found) << platform::Cp932ToUtf8(c.name);
  }
}

TEST(FindNext, AFullGridWithoutAMatchIsSearchedQuickly) {
  // No name holds the typed text, so the search cannot stop early and has to go through all the
  // data rows.
  std::vector<std::string> names;
  for (int i = 0; i < TResultsGrid::kMaxDataRows; ++i)
    names.push_back("建具ドア-" + std::to_string(i) + "-Window ｶﾀｶﾅ");
  TResultsGrid grid = GridOf(names);
  const std::string typed = Utf8ToCp932("存在しない");

  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(FindNext(grid, typed));
  auto elapsed = std::chrono::steady_clock::now() - start;
#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
  const auto limit = std::chrono::milliseconds(1000);  // instrumented builds are several times slower
#else
  const auto limit = std::chrono::milliseconds(50);
#endif
  EXPECT_LT(elapsed, limit) << std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() << " us";
}

}  // namespace
