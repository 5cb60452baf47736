// The settings file beside the executable: both windows' bounds, the results
// grid's column widths, the folders last used by the add and save dialogs,
// the twenty folder rows and the file list. A text file of CP932 lines whose
// meaning is their number:
//
//   1-4      main window left, top, width, height
//   5-8      results window left, top, width, height
//   9-11     results grid column widths (read back at least 32)
//   12, 13   LastOpenFolder, LastSaveFileName
//   14-53    CheckBox1 .. CheckBox40 as "1" or "0" (check box k on line 13 + k)
//   54-73    Edit1 .. Edit20 (edit n on line 53 + n)
//   74       N, the number of file-list entries
//   75-74+N  the file-list entries, one full path per line
//
// Lines are written with CR LF; on reading a line ends at LF and a CR just
// before the LF is dropped. A short file reads as if empty lines followed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct TWindowBounds {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;

  bool operator==(const TWindowBounds&) const = default;
};

// What the settings file holds. The initial values are those of the window
// layouts, which stand when no settings file is read.
struct TSettings {
  static constexpr int kSwitchCount = 40;
  static constexpr int kFolderCount = 20;
  static constexpr std::int32_t kMinColumnWidth = 32;

  TWindowBounds MainWindow{192, 103, 530, 461};
  TWindowBounds ResultsWindow{222, 129, 505, 293};
  std::array<std::int32_t, 3> ColumnWidths{99, 206, 120};
  std::string LastOpenFolder;
  std::string LastSaveFileName;
  // Switches[k - 1] is CheckBox k: folder row n has its search switch at
  // index 2n - 2 and its subfolder switch at index 2n - 1.
  std::array<bool, kSwitchCount> Switches{};
  // FolderTexts[n - 1] is Edit n, the folder of row n.
  std::array<std::string, kFolderCount> FolderTexts;
  std::vector<std::string> FileList;

  bool operator==(const TSettings&) const = default;
};

enum class TSettingsRead {
  NoFile,      // nothing at the path: the defaults stand
  Unreadable,  // the file exists but could not be opened: the defaults stand
  Read,        // the file was read (a short file as if empty lines followed)
  Stopped,     // reading failed part-way: the values read until then were applied
};

// Sets LastOpenFolder and LastSaveFileName to the program's folder and
// empties the file list, then applies the file's values over `settings` line
// by line. Values the file does not reach keep what `settings` held. Never
// throws for any file content; reads the file once, front to back, and stops
// as soon as the last line it needs is read.
TSettingsRead ReadSettingsFile(const std::string& path, TSettings& settings, const std::string& programFolder);

// Writes the 74 + N lines. The file is replaced only once it is completely
// written; on failure (a read-only folder, a full disk) the earlier settings
// file stays as it was. A text holding a line feed cannot be kept on its one
// line: it is written empty, and a file-list entry holding one is left out.
bool WriteSettingsFile(const std::string& path, const TSettings& settings);
