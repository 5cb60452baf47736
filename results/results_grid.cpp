/*
 * Holds the result cells and two side tables, definition index and drawing number, all indexed by
 * the same row number. Storage grows as rows are written, independently of rowCount_, which bounds
 * the sort and the current row. Setters ignore rows outside the limits and getters answer them
 * with a default. Sorting moves all three tables together, so a row keeps its origin.
 */
#include "results/results_grid.h"

#include <algorithm>
#include <numeric>

#include "platform/codepage.h"
#include "support/Func_.h"

TResultsGrid::TResultsGrid() : rows_(2) {}

void TResultsGrid::WriteHeaderRow() {
  rows_[0][0] = platform::Utf8ToCp932("ファイル名");
  rows_[0][1] = platform::Utf8ToCp932("フルパスファイル名");
  rows_[0][2] = platform::Utf8ToCp932("定義ブロック名");
}

void TResultsGrid::SetCell(int column, int row, std::string text) {
  if (column < 0 || column >= kColumns || row < 0 || row > kMaxDataRows) return;
  if (static_cast<std::size_t>(row) >= rows_.size()) rows_.resize(static_cast<std::size_t>(row) + 1);
  rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = std::move(text);
}

void TResultsGrid::SetDefinition(int row, std::int32_t definitionIndex) {
  if (row < 0 || row > kMaxDataRows) return;
  // Rows skipped over are filled with -1, the same answer Definition gives beyond the end.
  if (static_cast<std::size_t>(row) >= definitions_.size()) definitions_.resize(static_cast<std::size_t>(row) + 1, -1);
  definitions_[static_cast<std::size_t>(row)] = definitionIndex;
}

std::int32_t TResultsGrid::Definition(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= definitions_.size()) return -1;
  return definitions_[static_cast<std::size_t>(row)];
}

void TResultsGrid::SetDrawingNumber(int row, int number) {
  if (row < 0 || row > kMaxDataRows) return;
  if (static_cast<std::size_t>(row) >= drawingNumbers_.size())
    drawingNumbers_.resize(static_cast<std::size_t>(row) + 1, 0);
  drawingNumbers_[static_cast<std::size_t>(row)] = number;
}

int TResultsGrid::DrawingNumber(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= drawingNumbers_.size()) return 0;
  return drawingNumbers_[static_cast<std::size_t>(row)];
}

void TResultsGrid::SortRows(int column, bool descending) {
  if (column < 0 || column >= kColumns) return;
  // At least 1, because SetRowCount never lets rowCount_ fall below 2.
  const int count = rowCount_ - 1;
  // Keys made once per row, not once per comparison.
  std::vector<std::string> keys(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) keys[static_cast<std::size_t>(i)] = MakeFindKey(Cell(column, i + 1));
  std::vector<int> order(static_cast<std::size_t>(count));
  // order holds grid row numbers, which start at 1, while keys starts at 0; hence the a - 1 and b
  // - 1 below.
  std::iota(order.begin(), order.end(), 1);
  const auto before = [&](int a, int b) {
    const std::string& ka = keys[static_cast<std::size_t>(a - 1)];
    const std::string& kb = keys[static_cast<std::size_t>(b - 1)];
    if (ka != kb) return ka < kb;
    // Equal keys fall back to the raw bytes: \"a\" and \"A\" share a key, and ascending order puts
    // \"A\" (0x41) before \"a\" (0x61).
    return Cell(column, a) < Cell(column, b);
  };
  // Descending swaps the arguments instead of negating the result. A negated test would call equal
  // rows \"before\" each other, which stable_sort does not allow.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return descending ? before(b, a) : before(a, b); });

  // The rows are moved out only now, since the comparison above still reads the cells, and into
  // separate lists, so no row is overwritten before it is taken.
  std::vector<std::array<std::string, kColumns>> rows(static_cast<std::size_t>(count));
  std::vector<std::int32_t> definitions(static_cast<std::size_t>(count));
  std::vector<int> numbers(static_cast<std::size_t>(count));
  int current = currentRow_;
  for (int i = 0; i < count; ++i) {
    const int from = order[static_cast<std::size_t>(i)];
    rows[static_cast<std::size_t>(i)] = std::move(rows_[static_cast<std::size_t>(from)]);
    definitions[static_cast<std::size_t>(i)] = Definition(from);
    numbers[static_cast<std::size_t>(i)] = DrawingNumber(from);
    // With the order 3, 1, 2 and current row 1, the match comes at i = 1 and the current row
    // becomes 2.
    if (from == currentRow_) current = i + 1;
  }
  for (int i = 0; i < count; ++i) {
    const int row = i + 1;
    rows_[static_cast<std::size_t>(row)] = std::move(rows[static_cast<std::size_t>(i)]);
    SetDefinition(row, definitions[static_cast<std::size_t>(i)]);
    SetDrawingNumber(row, numbers[static_cast<std::size_t>(i)]);
  }
  currentRow_ = current;
}

const std::string& TResultsGrid::Cell(int column, int row) const {
  // Static, because a reference to it is returned and must outlive the call.
  static const std::string kEmpty;
  if (column < 0 || column >= kColumns || row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return kEmpty;
  return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void TResultsGrid::SetRowCount(int rowCount) {
  rowCount_ = std::clamp(rowCount, 2, kMaxDataRows + 1);
  if (rows_.size() < static_cast<std::size_t>(rowCount_)) rows_.resize(static_cast<std::size_t>(rowCount_));
  // Clamps the current row again, as it may now lie beyond a smaller row count.
  SetCurrentRow(currentRow_);
}

void TResultsGrid::SetCurrentRow(int row) { currentRow_ = std::clamp(row, 1, rowCount_ - 1); }
