/*
 * Turns grid rows into the bytes of a TXT or CSV results file and writes them in one atomic step.
 * SaveResults picks the layout from the extension, and both layouts go through WriteRows, which
 * builds the whole text with ResultLines before the disk is touched. The write status is then
 * mapped to a TSaveOutcome.
 */
#include "results/save_results.h"

#include "platform/atomic_file.h"
#include "results/result_line.h"
#include "support/file_f.h"

namespace {

TSaveOutcome WriteRows(const TResultsGrid& grid, const std::string& path, TResultLayout layout) {
  std::vector<int> rows;
  rows.reserve(static_cast<std::size_t>(grid.RowCount()));
  // Starts at 1 to leave out the header row.
  for (int row = 1; row < grid.RowCount(); ++row) rows.push_back(row);
  const std::string bytes = ResultLines(grid, rows, layout);

  switch (platform::WriteFileAtomically(path, bytes)) {
    case platform::AtomicWriteStatus::Written:
      return TSaveOutcome::Saved;
    case platform::AtomicWriteStatus::CannotCreate:
      return TSaveOutcome::NotCreated;
    case platform::AtomicWriteStatus::WriteFailed:
      break;
  }
  return TSaveOutcome::WriteFailed;
}

}  // namespace

std::string ResultLines(const TResultsGrid& grid, const std::vector<int>& rows, TResultLayout layout) {
  // The 10 extra bytes are what a CSV line adds: six quotes, two commas, CR and LF. A TXT line
  // adds only 4, so the reserve suffices for both layouts.
  std::size_t size = 0;
  for (const int row : rows)
    size += grid.Cell(0, row).size() + grid.Cell(1, row).size() + grid.Cell(2, row).size() + 10;
  std::string bytes;
  bytes.reserve(size);
  for (const int row : rows) AppendResultLine(bytes, layout, grid.Cell(0, row), grid.Cell(1, row), grid.Cell(2, row));
  return bytes;
}

TSaveOutcome SaveAsText(const TResultsGrid& grid, const std::string& path) {
  return WriteRows(grid, path, TResultLayout::Text);
}

TSaveOutcome SaveAsCsv(const TResultsGrid& grid, const std::string& path) {
  return WriteRows(grid, path, TResultLayout::Csv);
}

TSaveOutcome SaveResults(const TResultsGrid& grid, const std::string& chosenPath, std::string& lastSaveFileName) {
  const std::string ext = UpperFileExt(chosenPath);
  TSaveOutcome outcome;
  if (ext == ".TXT") {
    outcome = SaveAsText(grid, chosenPath);
  } else if (ext == ".CSV") {
    outcome = SaveAsCsv(grid, chosenPath);
  } else {
    // Returns before the assignment below, so a refused extension keeps the remembered name.
    return TSaveOutcome::NotSaved;
  }
  // A failed write leaves no file behind, so the name is remembered either
  // way, and the next dialog opens where the user last aimed.
  lastSaveFileName = chosenPath;
  return outcome;
}

TSaveDialogStart SaveDialogStartOf(const std::string& lastSaveFileName) {
  return {FilePathOf(lastSaveFileName), ChangeExt(FileNameOf(lastSaveFileName), "")};
}
