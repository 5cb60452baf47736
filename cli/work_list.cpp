#include "cli/work_list.h"

#include "platform/access.h"
#include "platform/codepage.h"
#include "platform/path_rules.h"
#include "support/control_characters.h"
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
  auto problem = [&](const std::string& fsPath, const std::string& what) {
    onError(fsPath + ": " + what);
    allGood = false;
  };
  for (const std::string& fsPath : fsPaths) {
    std::string path;
    if (!platform::FsNameToCp932(fsPath, path)) {
      problem(fsPath, "the name cannot be written in CP932, so drawings cannot be named by it");
      continue;
    }
    if (HoldsControlCharacter(path)) {
      problem(fsPath, "the name holds a control character, which a row cannot hold; skipped");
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
      ClearUnreadNames();
      AddFolderDrawings(prefix, onDrawings);
      bool stoppedAtLimit = false;
      if (recursive) {
        ListFolderTree(prefix, kFolderTreeLimit, &stoppedAtLimit);
        for (int s = 0; s < FolderTreeCount; ++s)
          AddFolderDrawings(FolderTree[static_cast<std::size_t>(s)].FullPath + kPathSeparator, onDrawings);
      }
      // A drawing or folder whose name CP932 cannot hold has no name to be
      // read by, and one whose name holds a control character would break
      // its rows: each is named as the file system has it.
      for (const std::string& leftOut : LeftOutNames)
        problem(leftOut, HoldsControlCharacter(leftOut)
                             ? "the name holds a control character, which a row cannot hold, so it is left out"
                             : "the name cannot be written in CP932, so it is left out");
      for (const TUnreadName& unread : UnreadNames)
        problem(unread.FsPath, unread.IsFolder ? "the folder cannot be read, so what it holds is left out"
                                               : "cannot be read (a dangling or looping link, or a name too long "
                                                 "for the system), so it is left out");
      if (stoppedAtLimit)
        problem(fsPath, "the walk stopped at " + std::to_string(kFolderTreeLimit) +
                            " subfolders (links can make a tree look endless); the folders beyond are not searched");
      ClearLeftOutNames();
      ClearUnreadNames();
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
  ClearUnreadNames();
  return allGood;
}
