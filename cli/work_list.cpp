#include "cli/work_list.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/access.h"
#include "platform/codepage.h"
#include "platform/file_search.h"
#include "platform/path_rules.h"
#include "support/control_characters.h"
#include "support/file_f.h"

namespace {

constexpr const char* kDrawingMask = "*.jw*";

template <typename Entry>
bool Listable(const Entry& entry) {
  return !entry.IsHidden && !entry.IsSystem;
}

// Lists the folders of a walk ahead of it, on threads of their own, so that
// the walk, which must take the listings one by one in its order, waits for
// the system's folder searches less. The walk queues each folder it finds
// and takes the listings back in the same order; one that no thread has
// begun yet it lists itself.
class TListingAhead {
 public:
  explicit TListingAhead(int threads) {
    for (int t = 0; t < threads; ++t) threads_.emplace_back([this] { Work(); });
  }
  ~TListingAhead() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      done_ = true;
    }
    work_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  TListingAhead(const TListingAhead&) = delete;
  TListingAhead& operator=(const TListingAhead&) = delete;

  void Queue(std::string prefix) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      queued_.push_back(std::make_unique<TListing>());
      queued_.back()->Prefix = std::move(prefix);
    }
    work_.notify_one();
  }

  // The listing of the first folder queued and not yet taken.
  bool Take(std::vector<platform::FolderEntry>& entries, platform::FolderListingNotes& notes) {
    std::unique_lock<std::mutex> hold(lock_);
    TListing& first = *queued_.front();
    if (begun_ == 0) {
      begun_ = 1;
      hold.unlock();
      first.Listed = platform::ListFolderEntries(first.Prefix, first.Entries, &first.Notes);
      hold.lock();
    } else {
      listed_.wait(hold, [&] { return first.Done; });
    }
    entries = std::move(first.Entries);
    notes = std::move(first.Notes);
    const bool listed = first.Listed;
    queued_.pop_front();
    --begun_;
    hold.unlock();
    work_.notify_one();  // room for one more ahead
    return listed;
  }

 private:
  // No more than this many folders are listed ahead of the walk.
  static constexpr std::size_t kAhead = 256;

  struct TListing {
    std::string Prefix;
    std::vector<platform::FolderEntry> Entries;
    platform::FolderListingNotes Notes;
    bool Listed = false;
    bool Done = false;
  };

  void Work() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      work_.wait(hold, [&] { return done_ || (begun_ < queued_.size() && begun_ < kAhead); });
      if (done_) return;
      // The queue's entries stay where they are while others are added or
      // the first is taken.
      TListing& next = *queued_[begun_++];
      hold.unlock();
      next.Listed = platform::ListFolderEntries(next.Prefix, next.Entries, &next.Notes);
      hold.lock();
      next.Done = true;
      // Only the walk waits for a listing, and only for the first.
      if (&next == queued_.front().get()) listed_.notify_one();
    }
  }

  std::mutex lock_;
  std::condition_variable work_;    // for the listing threads: a folder to list, or the end
  std::condition_variable listed_;  // for the walk: the first folder's listing is done
  std::deque<std::unique_ptr<TListing>> queued_;  // in walk order, from the first not yet taken
  std::size_t begun_ = 0;                         // how many of them a thread has begun to list
  bool done_ = false;
  std::vector<std::thread> threads_;
};

// The folder walk of one folder PATH, as a folder row walks it (ListFiles of
// the folder, then with subfolders ListFolderTree and ListFiles of each of its
// folders), but with one listing per folder: each listing gives the folder's
// drawings and its subfolders at once, so that every folder is read and
// every entry examined once instead of twice. The drawings come in the same
// order, and so do the names left out: the top folder's drawings, then the
// folders met by the tree walk, then the other folders' drawings. With
// listing threads, the folders are listed ahead of the walk.
class TFolderWalk {
 public:
  TFolderWalk(const std::function<void(std::vector<TWorkItem>& drawings)>& onDrawings, int listingThreads)
      : onDrawings_(onDrawings), listingThreads_(listingThreads) {}

  void Walk(const std::string& prefix, bool recursive) {
    haveTop_ = platform::FolderIdentityOf(prefix, top_);
    if (recursive && listingThreads_ > 0) ahead_ = std::make_unique<TListingAhead>(listingThreads_);
    platform::ListFolderEntries(prefix, entries_, &notes_);
    TakeListing(prefix, -1, recursive, true);
    topLeftOut_ = std::move(leftOutFiles_);
    leftOutFiles_.clear();
    topUnread_ = std::move(unreadFiles_);
    unreadFiles_.clear();
    for (std::size_t i = 0; i < folders_.size(); ++i) {
      // Copied: taking the listing may move the records.
      const std::string sub = folders_[i].FullPath + platform::kPathSeparator;
      const bool listed = ahead_ ? ahead_->Take(entries_, notes_) : platform::ListFolderEntries(sub, entries_, &notes_);
      TakeListing(sub, static_cast<int>(i), true, listed);
    }
    ahead_.reset();
  }

  // Every name left out (CP932 cannot hold it, or it holds a control
  // character), in the order the folder row's listings add them.
  std::vector<std::string> LeftOut() const {
    std::vector<std::string> all = topLeftOut_;
    all.insert(all.end(), leftOutFolders_.begin(), leftOutFolders_.end());
    all.insert(all.end(), leftOutFiles_.begin(), leftOutFiles_.end());
    return all;
  }

  // Every drawing that could not be examined and every subfolder that could
  // not be listed, in the order the folder row's listings meet them.
  std::vector<TUnreadName> Unread() const {
    std::vector<TUnreadName> all;
    for (const std::string& f : topUnread_) all.push_back({f, false});
    for (const std::string& f : unreadFolders_) all.push_back({f, true});
    for (const std::string& f : unreadFiles_) all.push_back({f, false});
    return all;
  }

  // The walk ended at kFolderTreeLimit folders with more to list.
  bool StoppedAtLimit() const { return full_; }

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

  static std::string FsPathOf(const std::string& cp932Path) {
    std::string fsPath;
    if (!platform::Cp932ToFsName(cp932Path, fsPath)) fsPath = cp932Path;
    return fsPath;
  }

  // The drawings and subfolders of the listing in entries_ and notes_, of
  // the folder prefix (record index, -1 for the top folder); listed: the
  // folder search could read the folder.
  void TakeListing(const std::string& prefix, int index, bool subfolders, bool listed) {
    if (!listed && index >= 0) {
      std::string fsPath = FsPathOf(prefix);
      if (!fsPath.empty() && fsPath.back() == platform::kPathSeparator) fsPath.pop_back();
      unreadFolders_.push_back(std::move(fsPath));
    }
    for (const platform::UnrepresentableEntry& entry : notes_.Unrepresentable) {
      if (!Listable(entry)) continue;
      if (!entry.IsFolder && NameMatchesMask(kDrawingMask, entry.MaskName)) leftOutFiles_.push_back(entry.FsPath);
      if (entry.IsFolder && subfolders && !full_) leftOutFolders_.push_back(entry.FsPath);
    }
    for (const platform::UnexaminableEntry& entry : notes_.Unexaminable)
      if (!entry.IsHidden && NameMatchesMask(kDrawingMask, entry.MaskName)) unreadFiles_.push_back(entry.FsPath);
    std::vector<TWorkItem> drawings;
    for (platform::FolderEntry& entry : entries_) {
      if (!Listable(entry)) continue;
      if (entry.IsFolder) {
        if (!subfolders || full_ || OnCurrentPath(entry.Identity, index)) continue;
        // A name with a control character would break the rows of what the
        // folder holds: left out like a name CP932 cannot hold.
        if (HoldsControlCharacter(entry.Name)) {
          leftOutFolders_.push_back(FsPathOf(prefix + entry.Name));
          continue;
        }
        if (folders_.size() >= static_cast<std::size_t>(kFolderTreeLimit)) {
          // As many folders as one tree lists: the tree ends here, and the
          // folders found so far are still searched.
          full_ = true;
          continue;
        }
        folders_.push_back({prefix + entry.Name, index, entry.Identity});
        if (ahead_) ahead_->Queue(folders_.back().FullPath + platform::kPathSeparator);
        continue;
      }
      if (!NameMatchesMask(kDrawingMask, entry.Name)) continue;
      if (HoldsControlCharacter(entry.Name)) {
        leftOutFiles_.push_back(FsPathOf(prefix + entry.Name));
        continue;
      }
      const TDrawingKind kind = DrawingKindOf(UpperFileExt(entry.Name));
      if (kind != TDrawingKind::None)
        drawings.push_back({prefix + entry.Name, kind, entry.HasFileIdentity, entry.FileIdentity});
    }
    if (!drawings.empty()) onDrawings_(drawings);
  }

  const std::function<void(std::vector<TWorkItem>& drawings)>& onDrawings_;
  const int listingThreads_;
  std::unique_ptr<TListingAhead> ahead_;
  std::vector<TFolder> folders_;
  platform::FolderIdentity top_;
  bool haveTop_ = false;
  bool full_ = false;
  std::vector<platform::FolderEntry> entries_;
  platform::FolderListingNotes notes_;
  std::vector<std::string> topLeftOut_, leftOutFolders_, leftOutFiles_;
  std::vector<std::string> topUnread_, unreadFolders_, unreadFiles_;
};

}  // namespace

bool BuildWorkList(const std::vector<std::string>& fsPaths, bool recursive,
                   const std::function<void(std::vector<TWorkItem>& drawings)>& onDrawings,
                   const std::function<void(const std::string& message)>& onError, int listingThreads) {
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
      TFolderWalk walk(onDrawings, listingThreads);
      walk.Walk(prefix, recursive);
      // A drawing or folder whose name CP932 cannot hold has no name to be
      // read by, and one whose name holds a control character would break
      // its rows: each is named as the file system has it.
      for (const std::string& leftOut : walk.LeftOut())
        problem(leftOut, HoldsControlCharacter(leftOut)
                             ? "the name holds a control character, which a row cannot hold, so it is left out"
                             : "the name cannot be written in CP932, so it is left out");
      for (const TUnreadName& unread : walk.Unread())
        problem(unread.FsPath, unread.IsFolder ? "the folder cannot be read, so what it holds is left out"
                                               : "cannot be read (a dangling or looping link, or a name too long "
                                                 "for the system), so it is left out");
      if (walk.StoppedAtLimit())
        problem(fsPath, "the walk stopped at " + std::to_string(kFolderTreeLimit) +
                            " subfolders (links can make a tree look endless); the folders beyond are not searched");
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
    std::vector<TWorkItem> named{{path, kind, false, {}}};
    onDrawings(named);
  }
  return allGood;
}
