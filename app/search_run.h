// The two search runs of the main window, free of any window code: the run
// over the file list and the run over the twenty folder rows. They write
// result rows into the grid and talk to the window through callbacks.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/search_step.h"
#include "results/results_grid.h"

// What a run needs of its window. Every callback may be left empty.
struct TRunHooks {
  // Sets the status bar text and repaints it at once.
  std::function<void(const std::string& text)> SetStatus;
  // Handles every pending window message (the file-list run only).
  std::function<void()> PumpMessages;
  // Selects or deselects entry i of the file list, or clears the selection (-1).
  std::function<void(int index, bool selected)> SelectEntry;
  // The warning "[ESC]キーを押しましたので検索を中断します" with a single Abort button.
  std::function<void()> ShowEscWarning;
  // Shows the results window modally; returns when the user closes it.
  std::function<void()> ShowResults;
  // Shows "ファイル【path】検索中" for the drawing about to be read; when
  // empty, the runs pass that text to SetStatus. The window shortens the
  // path to the file name when it does not fit.
  std::function<void(const std::string& path)> ShowFileStatus;
  // The drawings read so far of those found so far (the file list's
  // drawings, or those the folder listings met until now).
  std::function<void(int read, int found)> Progress;
  // The number of subfolders a folder walk has listed so far, while it lists.
  std::function<void(int folders)> FoldersListed;
};

// One folder row of the main window's second tab.
struct TFolderRow {
  bool Search = false;      // the row takes part in a folder run
  std::string Folder;       // CP932 path as the user sees it
  bool Subfolders = false;  // subfolders at every depth are searched too
};
inline constexpr int kFolderRowCount = 20;

// The status texts the runs show.
const std::string& FileListIdleStatus();
const std::string& FolderIdleStatus();
// "ファイル【path】検索中".
std::string FileStatusText(const std::string& path);

// The state of one run.
struct TSearchRun {
  TDrawingReaders& Readers;
  TResultsGrid& Grid;
  TRunHooks Hooks;
  int RowCounter = 0;
  bool AbortFlag = false;
  bool LimitReached = false;
  // File-system names met by this run's folder listings that CP932 cannot
  // hold, so their drawings (or folders) were left out (see LeftOutNames).
  int NamesLeftOut = 0;
  // Drawings whose signature matched but whose load did not read to the end;
  // the definitions read before the failure are listed.
  int PartlyRead = 0;
  // Drawings read by this run (the per-file step's calls), and the drawings
  // found so far that it will read.
  int DrawingsRead = 0;
  int DrawingsFound = 0;
  // Drawings that could not be read at all (no read rights, gone, a dangling
  // or looping link) and subfolders that could not be listed.
  int Unreadable = 0;
  // A folder walk ended at its bound (kFolderTreeLimit) with folders left.
  bool WalkStoppedAtLimit = false;
};

// The per-file step: reads P (upper-cased extension E) and appends its rows
// at RowCounter + 1 onward, each numbered with the drawing's position in the
// run (DrawingsRead, counted up first); counts the drawing in PartlyRead when
// its load failed after the signature matched. Returns true when the row
// limit was reached.
bool SearchOneFile(TSearchRun& run, const std::string& path, const std::string& upperExt);

// Sets the status text, the grid's row count (or the empty row 1) and shows
// the results window.
void EndSearchRun(TSearchRun& run, const std::string& statusText);

// The run over the file list (the first tab's "検索(&S)"). The run works on
// its own copy of the list, taken at its start: the messages it pumps may
// change or empty the window's list. An entry whose name holds a control
// character is left out and counted in NamesLeftOut. Both runs reset
// NamesLeftOut, PartlyRead, Unreadable and WalkStoppedAtLimit at their start.
void RunFileListSearch(TSearchRun& run, std::vector<std::string> fileList);

// The run over the folder rows (the second tab's "検索(&S)"). Empties
// LeftOutNames and UnreadNames at its start; NamesLeftOut is the number of
// the first (and of folder rows holding a control character), Unreadable
// counts the second too at its end.
void RunFolderSearch(TSearchRun& run, const std::array<TFolderRow, kFolderRowCount>& rows);
