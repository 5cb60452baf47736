// tessaro-bench-folder-run FOLDER
// Runs the core's folder run, as the window program's second-tab search
// does, over FOLDER and all its subfolders (one folder row, subfolders
// switched on), with no window: the status texts and the results window are
// left out. Prints the number of result rows.
#include <array>
#include <cstdio>
#include <string>

#include "app/search_run.h"
#include "platform/codepage.h"
#include "platform/memory.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tessaro-bench-folder-run FOLDER\n");
    return 2;
  }
  std::string folder;
  if (!platform::FsNameToCp932(argv[1], folder)) {
    std::fprintf(stderr, "tessaro-bench-folder-run: the folder name has no CP932 form\n");
    return 2;
  }
  // As the window program does at its start.
  platform::KeepFreedMemoryForReuse();
  TDrawingReaders readers;
  TResultsGrid grid;
  TSearchRun run{readers, grid, {}};
  std::array<TFolderRow, kFolderRowCount> rows{};
  rows[0] = TFolderRow{true, folder, true};
  RunFolderSearch(run, rows);
  std::printf("%d\n", run.RowCounter);
  return 0;
}
