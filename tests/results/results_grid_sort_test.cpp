// Sorting the results grid by a column: the rows move whole, with the
// definition and drawing each came from, and the current row stays on its data.
#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "results/results_grid.h"

namespace {

TResultsGrid GridOf(const std::vector<std::string>& blocks) {
  TResultsGrid grid;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const int row = static_cast<int>(i + 1);
    grid.SetCell(0, row, "f" + std::to_string(row));
    grid.SetCell(1, row, "/p" + std::to_string(row));
    grid.SetCell(2, row, blocks[i]);
    grid.SetDefinition(row, static_cast<std::int32_t>(10 + i));
    grid.SetDrawingNumber(row, static_cast<int>(20 + i));
  }
  grid.SetRowCount(static_cast<int>(blocks.size()) + 1);
  return grid;
}

TEST(ResultsGridSort, RowsMoveWholeAndTheCurrentRowFollowsItsData) {
  TResultsGrid grid = GridOf({"c", "A", "b", "a"});
  grid.SetCurrentRow(1);  // "c"
  grid.SortRows(2, false);
  // "A" and "a" have one find key; their bytes decide.
  const std::vector<std::string> blocks = {grid.Cell(2, 1), grid.Cell(2, 2), grid.Cell(2, 3), grid.Cell(2, 4)};
  EXPECT_EQ(blocks, (std::vector<std::string>{"A", "a", "b", "c"}));
  EXPECT_EQ(grid.Cell(1, 1), "/p2");
  EXPECT_EQ(grid.Definition(1), 11);
  EXPECT_EQ(grid.DrawingNumber(1), 21);
  EXPECT_EQ(grid.CurrentRow(), 4);
  grid.SortRows(2, true);
  EXPECT_EQ(grid.Cell(2, 1), "c");
  EXPECT_EQ(grid.Cell(2, 4), "A");
  EXPECT_EQ(grid.CurrentRow(), 1);
}

TEST(ResultsGridSort, EqualRowsKeepTheirOrderEitherWay) {
  TResultsGrid grid = GridOf({"b", "a", "b", "a"});
  grid.SortRows(2, false);
  EXPECT_EQ((std::vector<std::string>{grid.Cell(1, 1), grid.Cell(1, 2), grid.Cell(1, 3), grid.Cell(1, 4)}),
            (std::vector<std::string>{"/p2", "/p4", "/p1", "/p3"}));
  grid.SortRows(2, true);
  EXPECT_EQ((std::vector<std::string>{grid.Cell(1, 1), grid.Cell(1, 2), grid.Cell(1, 3), grid.Cell(1, 4)}),
            (std::vector<std::string>{"/p1", "/p3", "/p2", "/p4"}));
}

TEST(ResultsGridSort, RowsBeyondTheRowCountStayWhereTheyAre) {
  TResultsGrid grid = GridOf({"b", "a", "0"});
  grid.SetRowCount(3);  // the third row belongs to an older run
  grid.SortRows(2, false);
  EXPECT_EQ(grid.Cell(2, 1), "a");
  EXPECT_EQ(grid.Cell(2, 2), "b");
  EXPECT_EQ(grid.Cell(2, 3), "0");
}

TEST(ResultsGridSort, JapaneseNamesSortByTheirKeys) {
  // Hiragana and katakana are not told apart; full-width letters come before kana.
  TResultsGrid grid =
      GridOf({platform::Utf8ToCp932("ドア"), platform::Utf8ToCp932("あ"), platform::Utf8ToCp932("ア"), "x"});
  grid.SortRows(2, false);
  EXPECT_EQ(grid.Cell(2, 1), "x");
  EXPECT_EQ(grid.Cell(2, 2), platform::Utf8ToCp932("あ"));  // one key: the bytes decide, hiragana first in CP932
  EXPECT_EQ(grid.Cell(2, 3), platform::Utf8ToCp932("ア"));
  EXPECT_EQ(grid.Cell(2, 4), platform::Utf8ToCp932("ドア"));
}

}  // namespace
