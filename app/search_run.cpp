/*
 * Searches a file list or a set of folder rows and writes one grid row for each block definition
 * name. Both runs hand each drawing they read to SearchOneFile and, unless the file list is empty,
 * finish in EndSearchRun, which sizes the grid and shows it. TSearchRun carries the state between
 * the steps: RowCounter is the last row written, while AbortFlag and LimitReached end the work at
 * the next check.
 */
#include "app/search_run.h"

#include "platform/access.h"
#include "platform/codepage.h"
#include "platform/path_rules.h"
#include "support/control_characters.h"
#include "support/file_f.h"

namespace {

// The status texts of the runs, in CP932, made once.
struct TRunTexts {
  // Converted here because the paths placed between prefix and suffix are CP932 bytes already, and
  // one string must not mix two encodings.
  std::string FilePrefix = platform::Utf8ToCp932("ファイル【");
  std::string FolderPrefix = platform::Utf8ToCp932("フォルダ【");
  std::string Suffix = platform::Utf8ToCp932("】検索中");
  std::string Searching = platform::Utf8ToCp932("検索中");
  std::string FileListIdle =
      platform::Utf8ToCp932("[追加]又はドラッグ＆ドロップで JWW/JWSファイルを指示し、[検索]をクリックして下さい");
  std::string FolderIdle =
      platform::Utf8ToCp932("検索するフォルダを指定し、□検索にチェックを入れ、[検索]をクリックして下さい");
};

// The texts are converted on the first call and live until the program ends, so the references the
// idle-status functions return stay valid.
const TRunTexts& Texts() {
  static const TRunTexts texts;
  return texts;
}

// Calling an empty std::function throws, so this and the wrappers below test the hook first.
void SetStatus(TSearchRun& run, const std::string& text) {
  if (run.Hooks.SetStatus) run.Hooks.SetStatus(text);
}
void Pump(TSearchRun& run) {
  if (run.Hooks.PumpMessages) run.Hooks.PumpMessages();
}
void Select(TSearchRun& run, int index, bool selected) {
  if (run.Hooks.SelectEntry) run.Hooks.SelectEntry(index, selected);
}
void WarnEsc(TSearchRun& run) {
  if (run.Hooks.ShowEscWarning) run.Hooks.ShowEscWarning();
}

void ShowFile(TSearchRun& run, const std::string& path) {
  if (run.Hooks.ShowFileStatus) {
    run.Hooks.ShowFileStatus(path);
  } else {
    SetStatus(run, FileStatusText(path));
  }
}
void Progress(TSearchRun& run) {
  if (run.Hooks.Progress) run.Hooks.Progress(run.DrawingsRead, run.DrawingsFound);
}

bool ShouldStop(const TSearchRun& run) { return run.AbortFlag || run.LimitReached; }

// Searches the drawings directly in one folder; the prefix ends in a separator.
void SearchOneFolder(TSearchRun& run, const std::string& prefix) {
  // The pattern also matches extensions such as .jwc, so both loops below filter with
  // DrawingKindOf, and the count agrees with what would be read.
  ListFiles(prefix, "*.jw*", false);
  // The whole folder is counted before its first drawing is read. In a folder run the total
  // therefore grows folder by folder.
  for (int i = 0; i < FileListCount; ++i)
    if (DrawingKindOf(FileList[static_cast<std::size_t>(i)].Ext) != TDrawingKind::None) ++run.DrawingsFound;
  Progress(run);
  for (int i = 0; i < FileListCount; ++i) {
    if (EscPressed()) run.AbortFlag = true;
    // Returning is enough to end the run: the flags stay set, and RunFolderSearch tests them
    // before going on to another folder.
    if (ShouldStop(run)) return;
    // The listing owns its entries until the next listing call; copy the two we need.
    const std::string path = FileList[static_cast<std::size_t>(i)].FullPath;
    const std::string ext = FileList[static_cast<std::size_t>(i)].Ext;
    if (DrawingKindOf(ext) == TDrawingKind::None) continue;
    ShowFile(run, path);
    const bool limit = SearchOneFile(run, path, ext);
    Progress(run);
    if (limit) {
      run.LimitReached = true;
      return;
    }
  }
}

}  // namespace

const std::string& FileListIdleStatus() { return Texts().FileListIdle; }

const std::string& FolderIdleStatus() { return Texts().FolderIdle; }

std::string FileStatusText(const std::string& path) { return Texts().FilePrefix + path + Texts().Suffix; }

bool SearchOneFile(TSearchRun& run, const std::string& path, const std::string& upperExt) {
  bool limit = false;
  const std::string fileName = FileNameOf(path);
  // The number is taken before reading, so a drawing without definitions uses one up too: if the
  // second of three has none, the rows carry 1 and 3.
  const int drawing = ++run.DrawingsRead;
  const TDrawingOutcome outcome = ReadDrawing(
      run.Readers, DrawingKindOf(upperExt), path, [](const auto&) {},
      [&](std::string name, std::int32_t definitionIndex) {
        // The limit is reported only when a name arrives that no longer fits. A drawing whose last
        // name fills the last row still returns false, and the next drawing with a definition
        // returns true.
        if (run.RowCounter >= TResultsGrid::kMaxDataRows) {
          limit = true;
          return false;
        }
        ++run.RowCounter;
        run.Grid.SetCell(0, run.RowCounter, fileName);
        run.Grid.SetCell(1, run.RowCounter, path);
        run.Grid.SetCell(2, run.RowCounter, std::move(name));
        run.Grid.SetDefinition(run.RowCounter, definitionIndex);
        run.Grid.SetDrawingNumber(run.RowCounter, drawing);
        return true;
      },
      // The runs list names only: the entity records are decoded and
      // dropped, and no block tree is built.
      TLoadDepth::Names);
  if (outcome.Probed && !outcome.Loaded) ++run.PartlyRead;
  // A failed probe can also mean a readable file with another signature; that one is counted
  // neither here nor in PartlyRead.
  if (!outcome.Probed && !platform::FileReadable(path)) ++run.Unreadable;
  return limit;
}

void EndSearchRun(TSearchRun& run, const std::string& statusText) {
  SetStatus(run, statusText);
  if (run.RowCounter == 0) {
    // Without results the grid keeps row 0 and one blank row. Definition -1 and drawing number 0
    // match no real result, since definitions count from 0 and drawings from 1.
    run.Grid.SetRowCount(2);
    for (int c = 0; c < TResultsGrid::kColumns; ++c) run.Grid.SetCell(c, 1, std::string());
    run.Grid.SetDefinition(1, -1);
    run.Grid.SetDrawingNumber(1, 0);
  } else {
    // Results start at row 1, so three names need four rows.
    run.Grid.SetRowCount(run.RowCounter + 1);
  }
  if (run.Hooks.ShowResults) run.Hooks.ShowResults();
}

namespace {
void ResetRunCounts(TSearchRun& run) {
  run.NamesLeftOut = 0;
  run.PartlyRead = 0;
  run.Unreadable = 0;
  run.WalkStoppedAtLimit = false;
  run.DrawingsRead = 0;
  run.DrawingsFound = 0;
}
}  // namespace

void RunFileListSearch(TSearchRun& run, std::vector<std::string> fileList) {
  ResetRunCounts(run);
  // An empty list returns before the grid, RowCounter and the stop flags are touched, and no
  // results window opens.
  if (fileList.empty()) return;
  for (const std::string& path : fileList)
    if (DrawingKindOf(UpperFileExt(path)) != TDrawingKind::None) ++run.DrawingsFound;
  Progress(run);
  Select(run, -1, false);
  run.RowCounter = 0;
  run.AbortFlag = false;
  run.LimitReached = false;
  const int n = static_cast<int>(fileList.size());
  for (int i = 0; i < n; ++i) {
    // Tested before every entry, also before entries that are skipped.
    if (EscPressed()) {
      run.AbortFlag = true;
      WarnEsc(run);
      break;
    }
    const std::string& path = fileList[static_cast<std::size_t>(i)];
    const std::string ext = UpperFileExt(path);
    if (DrawingKindOf(ext) == TDrawingKind::None) continue;
    if (HoldsControlCharacter(path)) {
      ++run.NamesLeftOut;  // its rows would break
      continue;
    }
    Select(run, i, true);
    ShowFile(run, path);
    Pump(run);
    const bool limit = SearchOneFile(run, path, ext);
    Progress(run);
    if (limit) {
      // The entry being read stays selected.
      run.LimitReached = true;
      break;
    }
    Select(run, i, false);
    Pump(run);
  }
  EndSearchRun(run, FileListIdleStatus());
}

void RunFolderSearch(TSearchRun& run, const std::array<TFolderRow, kFolderRowCount>& rows) {
  run.AbortFlag = false;
  run.LimitReached = false;
  run.RowCounter = 0;
  ResetRunCounts(run);
  int rowsLeftOut = 0;
  ClearLeftOutNames();
  ClearUnreadNames();
  SetStatus(run, Texts().Searching);
  for (const TFolderRow& row : rows) {
    if (EscPressed()) run.AbortFlag = true;
    if (ShouldStop(run)) break;
    if (!row.Search) continue;
    const std::string& folder = row.Folder;
    if (folder.empty() || !FolderExistsAt(folder)) continue;
    // Tested after the existence check, so only folders that exist are counted as left out.
    if (HoldsControlCharacter(folder)) {
      ++rowsLeftOut;
      continue;
    }
    std::string prefix = folder;
    if (!EndsWithPathSeparator(prefix)) prefix += kPathSeparator;
    const bool subfolders = row.Subfolders;
    SetStatus(run, Texts().FolderPrefix + folder + Texts().Suffix);
    SearchOneFolder(run, prefix);
    if (subfolders && !ShouldStop(run)) {
      const auto listed = [&run](int folders) {
        if (run.Hooks.FoldersListed) run.Hooks.FoldersListed(folders);
      };
      bool stoppedAtLimit = false;
      // A result of -1 sets the abort flag, so the loop below stops at its first entry without
      // searching it. Reaching the folder limit is no abort: the folders listed until then are
      // still searched.
      if (ListFolderTree(prefix, kFolderTreeLimit, &stoppedAtLimit, listed) == -1) run.AbortFlag = true;
      if (stoppedAtLimit) run.WalkStoppedAtLimit = true;
      for (int s = 0; s < FolderTreeCount; ++s) {
        if (EscPressed()) run.AbortFlag = true;
        if (ShouldStop(run)) break;
        SearchOneFolder(run, FolderTree[static_cast<std::size_t>(s)].FullPath + kPathSeparator);
      }
    }
  }
  run.NamesLeftOut = static_cast<int>(LeftOutNames.size()) + rowsLeftOut;
  // Added, not assigned, because SearchOneFile has already counted the drawings it could not read.
  run.Unreadable += static_cast<int>(UnreadNames.size());
  // ESC can be noticed at several depths, so the warning waits until the loops are left and
  // appears once. The rows found until then are still shown.
  if (run.AbortFlag) WarnEsc(run);
  EndSearchRun(run, FolderIdleStatus());
}
