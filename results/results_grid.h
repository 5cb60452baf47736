// The results grid as plain data: row 0 is the header row, rows 1 to
// RowCount() - 1 are data rows of three CP932 byte strings (file name, full
// path, block name). The runs write rows from 1 on and then set the row
// count; rows beyond the row count keep no meaning.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TResultsGrid {
 public:
  static constexpr int kColumns = 3;
  static constexpr int kMaxDataRows = 32766;

  // Two rows (the header and one empty data row), as the window starts.
  TResultsGrid();

  // Row 0: "ファイル名", "フルパスファイル名", "定義ブロック名".
  void WriteHeaderRow();

  // Cells outside the grid's storage (column beyond 2, row beyond 32766)
  // are ignored on writing and read as empty.
  void SetCell(int column, int row, std::string text);
  const std::string& Cell(int column, int row) const;

  // Which block definition of its drawing a data row came from (0-based, in
  // the reader's order), or -1: kept beside the cells for the preview, never
  // saved with them.
  void SetDefinition(int row, std::int32_t definitionIndex);
  std::int32_t Definition(int row) const;
  // The 1-based position, among the drawings of its run, of the drawing a
  // data row came from, or 0: names the row's picture as tessaro-cli does.
  void SetDrawingNumber(int row, int number);
  int DrawingNumber(int row) const;

  // Puts the data rows in the order of one column's texts, compared as find
  // keys (letter case, width and kana not told apart) and then byte for
  // byte; rows that compare equal keep their order. descending reverses the
  // order but not that of equal rows. The current row stays on its data.
  void SortRows(int column, bool descending);

  int RowCount() const { return rowCount_; }
  // At least 2 (the header and one row), at most 32767.
  void SetRowCount(int rowCount);

  // The selected row; the find moves it. Kept within 1 .. RowCount() - 1.
  int CurrentRow() const { return currentRow_; }
  void SetCurrentRow(int row);

 private:
  std::vector<std::array<std::string, kColumns>> rows_;
  std::vector<std::int32_t> definitions_;
  std::vector<int> drawingNumbers_;
  int rowCount_ = 2;
  int currentRow_ = 1;
};
