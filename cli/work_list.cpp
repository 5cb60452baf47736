#include "cli/work_list.h"

#include "platform/access.h"
#include "platform/codepage.h"
#include "platform/path_rules.h"
#include "support/file_f.h"

namespace {

// Copied out of the listing, which the next listing replaces.
void AddFolderDrawings(const std::string& prefix,
                       const std::function<void(std::vector<TWorkItem>& drawings)>& onDrawings) {
  ListFiles(prefix, "*.jw*", false);
  std::vector<TWorkItem> drawings;
  for (int i = 0; i < FileListCount; ++i) {
    const TFileListFormat& entry = FileList[static_cast<std::size_t>(i)];
    const TDrawingKind kind = DrawingKindOf(entry.Ext);
    if (kind != TDrawingKind::None) drawings.push_back({entry.FullPath, kind});
  }
  if (!drawings.empty()) onDrawings(drawings);
}

}  // namespace

bool BuildWorkList(const std::vector<std::string>& fsPaths, bool recursive,
                   const std::function<void(std::vector<TWorkItem>& drawings)>& onDrawings,
                   const std::function<void(const std::string& message)>& onError) {
  bool allGood = true;
  auto problem = [&](const std::string& fsPath, const char* what) {
    onError(fsPath + ": " + what);
    allGood = false;
  };
  for (const std::string& fsPath : fsPaths) {
    std::string path;
    if (!platform::FsNameToCp932(fsPath, path)) {
      problem(fsPath, "the name cannot be written in CP932, so drawings cannot be named by it");
      continue;
    }
    if (FolderExistsAt(path)) {
      if (!platform::FolderReadable(path)) {
        problem(fsPath, "the folder cannot be read");
        continue;
      }
      std::string prefix = path;
      if (!EndsWithPathSeparator(prefix)) prefix += kPathSeparator;
      ClearLeftOutNames();
      AddFolderDrawings(prefix, onDrawings);
      if (recursive) {
        ListFolderTree(prefix);
        for (int s = 0; s < FolderTreeCount; ++s)
          AddFolderDrawings(FolderTree[static_cast<std::size_t>(s)].FullPath + kPathSeparator, onDrawings);
      }
      // A drawing or folder whose name CP932 cannot hold has no name to be
      // read by: each is named as the file system has it.
      for (const std::string& leftOut : LeftOutNames)
        problem(leftOut, "the name cannot be written in CP932, so it is left out");
      ClearLeftOutNames();
      continue;
    }
    if (!FileExistsAt(path)) {
      problem(fsPath, "no such file or folder");
      continue;
    }
    if (!platform::FileReadable(path)) {
      problem(fsPath, "the file cannot be read");
      continue;
    }
    const TDrawingKind kind = DrawingKindOf(UpperFileExt(path));
    if (kind == TDrawingKind::None) {
      onError(fsPath + ": not a .jww or .jws file name; skipped");
      continue;
    }
    std::vector<TWorkItem> named{{path, kind}};
    onDrawings(named);
  }
  ClearListings();
  ClearLeftOutNames();
  return allGood;
}
