#include "results/results_grid.h"

#include <algorithm>

#include "platform/codepage.h"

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
  if (static_cast<std::size_t>(row) >= definitions_.size()) definitions_.resize(static_cast<std::size_t>(row) + 1, -1);
  definitions_[static_cast<std::size_t>(row)] = definitionIndex;
}

std::int32_t TResultsGrid::Definition(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= definitions_.size()) return -1;
  return definitions_[static_cast<std::size_t>(row)];
}

const std::string& TResultsGrid::Cell(int column, int row) const {
  static const std::string kEmpty;
  if (column < 0 || column >= kColumns || row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return kEmpty;
  return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void TResultsGrid::SetRowCount(int rowCount) {
  rowCount_ = std::clamp(rowCount, 2, kMaxDataRows + 1);
  if (rows_.size() < static_cast<std::size_t>(rowCount_)) rows_.resize(static_cast<std::size_t>(rowCount_));
  SetCurrentRow(currentRow_);
}

void TResultsGrid::SetCurrentRow(int row) { currentRow_ = std::clamp(row, 1, rowCount_ - 1); }
