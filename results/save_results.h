// Saving the data rows of the results grid as a TXT file (fields separated
// by tabs) or a CSV file (every field in double quotes), one CR LF line per
// row, no header line, texts written byte for byte.
//
// A save never costs the user a file they had: the rows are written to a new
// file beside the chosen one, which replaces it only once everything is on
// the disk. When the save fails the old file (if any) stays as it was and no
// partly written file remains.
#pragma once

#include <string>
#include <vector>

#include "results/result_line.h"
#include "results/results_grid.h"

enum class TSaveOutcome {
  Saved,        // the file holds every data row
  NotCreated,   // the file could not be created (missing or read-only folder, bad name); nothing changed on disk
  WriteFailed,  // writing failed part-way (a full disk); nothing changed on disk
  NotSaved,     // the chosen name has neither the extension .txt nor .csv; nothing was written
};

// The given data rows, in the given order, as the lines of a results file
// (what the results window copies to the clipboard, in the TXT layout).
std::string ResultLines(const TResultsGrid& grid, const std::vector<int>& rows, TResultLayout layout);

// Write rows 1 to RowCount() - 1 in the TXT or CSV layout.
TSaveOutcome SaveAsText(const TResultsGrid& grid, const std::string& path);
TSaveOutcome SaveAsCsv(const TResultsGrid& grid, const std::string& path);

// The save of the results window's "保存(&S)" button once the dialog returned
// a name: the upper-cased extension chooses the layout, ".TXT" or ".CSV";
// any other extension, or none, writes nothing and changes nothing. After a
// write, successful or not, lastSaveFileName becomes the chosen name.
TSaveOutcome SaveResults(const TResultsGrid& grid, const std::string& chosenPath, std::string& lastSaveFileName);

// Where the save dialog opens: the folder of the last saved file and its
// name without the extension.
struct TSaveDialogStart {
  std::string Folder;
  std::string FileName;
};
TSaveDialogStart SaveDialogStartOf(const std::string& lastSaveFileName);
