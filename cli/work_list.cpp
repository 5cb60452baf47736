#include "cli/work_list.h"

#include "platform/access.h"
#include "platform/codepage.h"
#include "platform/file_search.h"
#include "platform/path_rules.h"
#include "support/file_f.h"

namespace {

constexpr const char* kDrawingMask = "*.jw*";

template <typename Entry>
bool Listable(const Entry& entry) {
  return !entry.IsHidden && !entry.IsSystem;
}

// The folder walk of one folder PATH, as a folder row walks it (ListFiles of
// the folder, then with subfolders ListFolderTree and ListFiles of each of its
// folders), but with one listing per folder: each listing gives the folder's
// drawings and its subfolders at once, so that every folder is read and
// every entry examined once instead of twice. The drawings come in the same
// order, and so do the names left out: the top folder's drawings, then the
// folders met by the tree walk, then the other folders' drawings.
class TFolderWalk {
 public:
  TFolderWalk(const std::function<void(std::vector<TWorkItem>& drawings)>& onDrawings) : onDrawings_(onDrawings) {}

  void Walk(const std::string& prefix, bool recursive) {
    haveTop_ = platform::FolderIdentityOf(prefix, top_);
    ListFolder(prefix, -1, recursive);
    topLeftOut_ = std::move(leftOutFiles_);
    leftOutFiles_.clear();
    for (std::size_t i = 0; i < folders_.size(); ++i) {
      // Copied: listing the folder may move the records.
      const std::string sub = folders_[i].FullPath + platform::kPathSeparator;
      ListFolder(sub, static_cast<int>(i), true);
    }
  }

  // Every name left out, in the order the folder row's listings add them.
  std::vector<std::string> LeftOut() const {
    std::vector<std::string> all = topLeftOut_;
    all.insert(all.end(), leftOutFolders_.begin(), leftOutFolders_.end());
    all.insert(all.end(), leftOutFiles_.begin(), leftOutFiles_.end());
    return all;
  }

 private:
  struct TFolder {
    std::string FullPath;  // CP932, no trailing separator
    int Parent = -1;       // index of the parent's record; -1 directly in the top folder
    platform::FolderIdentity Identity;
  };

  // A link back to a folder on the current path (the folder listed or one
  // of its ancestors, the top folder included) is not walked again.
  bool OnCurrentPath(const platform::FolderIdentity& id, int parent) const {
    for (int i = parent; i >= 0; i = folders_[static_cast<std::size_t>(i)].Parent)
      if (folders_[static_cast<std::size_t>(i)].Identity == id) return true;
    return haveTop_ && id == top_;
  }

  void ListFolder(const std::string& prefix, int index, bool subfolders) {
    platform::ListFolderEntries(prefix, entries_, &notes_);
    for (const platform::UnrepresentableEntry& entry : notes_.Unrepresentable) {
      if (!Listable(entry)) continue;
      if (!entry.IsFolder && NameMatchesMask(kDrawingMask, entry.MaskName)) leftOutFiles_.push_back(entry.FsPath);
      if (entry.IsFolder && subfolders && !full_) leftOutFolders_.push_back(entry.FsPath);
    }
    std::vector<TWorkItem> drawings;
    for (platform::FolderEntry& entry : entries_) {
      if (!Listable(entry)) continue;
      if (entry.IsFolder) {
        if (!subfolders || full_ || OnCurrentPath(entry.Identity, index)) continue;
        if (folders_.size() >= static_cast<std::size_t>(kFolderTreeLimit)) {
          // As many folders as one tree lists: the tree ends here, and the
          // folders found so far are still searched.
          full_ = true;
          continue;
        }
        folders_.push_back({prefix + entry.Name, index, entry.Identity});
        continue;
      }
      if (!NameMatchesMask(kDrawingMask, entry.Name)) continue;
      const TDrawingKind kind = DrawingKindOf(UpperFileExt(entry.Name));
      if (kind != TDrawingKind::None) drawings.push_back({prefix + entry.Name, kind});
    }
    if (!drawings.empty()) onDrawings_(drawings);
  }

  const std::function<void(std::vector<TWorkItem>& drawings)>& onDrawings_;
  std::vector<TFolder> folders_;
  platform::FolderIdentity top_;
  bool haveTop_ = false;
  bool full_ = false;
  std::vector<platform::FolderEntry> entries_;
  platform::FolderListingNotes notes_;
  std::vector<std::string> topLeftOut_, leftOutFolders_, leftOutFiles_;
};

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
      TFolderWalk walk(onDrawings);
      walk.Walk(prefix, recursive);
      // A drawing or folder whose name CP932 cannot hold has no name to be
      // read by: each is named as the file system has it.
      for (const std::string& leftOut : walk.LeftOut())
        problem(leftOut, "the name cannot be written in CP932, so it is left out");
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
  return allGood;
}
