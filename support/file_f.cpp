#include "support/file_f.h"

#include <cstdio>

#include "platform/codepage.h"
#include "platform/file_search.h"
#include "platform/key_state.h"
#include "platform/path_rules.h"
#include "support/control_characters.h"
#include "support/text_map.h"

std::vector<TFileListFormat> FileList;
int FileListCount = 0;
std::vector<TFolderTreeFormat> FolderTree;
int FolderTreeCount = 0;
std::vector<std::string> LeftOutNames;
std::vector<TUnreadName> UnreadNames;

namespace {

constexpr std::size_t kListingStep = 100;

std::size_t CharLength(std::string_view text, std::size_t i) {
  return platform::IsPathLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

// Index of the dot that starts the extension of the name part, or npos. Dots
// are looked for only where a character starts.
std::size_t ExtensionDot(std::string_view path) {
  const std::size_t brk = platform::LastPathBreak(path);
  std::size_t i = brk == std::string_view::npos ? 0 : brk + 1;
  std::size_t dot = std::string_view::npos;
  for (; i < path.size(); i += CharLength(path, i)) {
    if (path[i] == '.') dot = i;
  }
  return dot;
}

// '*' matches any run of characters, '?' exactly one; a double-byte character
// counts as one. Both texts are upper-cased already.
bool WildcardMatch(std::string_view mask, std::string_view name) {
  constexpr std::size_t npos = std::string_view::npos;
  std::size_t m = 0, n = 0, starMask = npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      starMask = ++m;
      starName = n;
      continue;
    }
    if (m < mask.size()) {
      const std::size_t ml = CharLength(mask, m), nl = CharLength(name, n);
      if ((ml == 1 && mask[m] == '?') || mask.substr(m, ml) == name.substr(n, nl)) {
        m += ml;
        n += nl;
        continue;
      }
    }
    if (starMask == npos) return false;
    starName += CharLength(name, starName);
    n = starName;
    m = starMask;
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

// Matches as the system's file search does: letter case ignored, and a mask
// ending in ".*" also takes a name without an extension ("*.*" takes all).
bool MaskMatches(const std::string& upperMask, std::string_view name) {
  const std::string upperName = text_map::AnsiUpper(name);
  if (WildcardMatch(upperMask, upperName)) return true;
  const std::string_view mask = upperMask;
  return mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*" &&
         WildcardMatch(mask.substr(0, mask.size() - 2), upperName);
}

std::string DateTextOf(const platform::WriteTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d", t.Year, t.Month, t.Day);
  return text;
}

std::string TimeTextOf(const platform::WriteTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.Hour, t.Minute, t.Second);
  return text;
}

// The entries the system's search would show: no hidden or system entries.
template <typename Entry>
bool Listable(const Entry& entry) {
  return !entry.IsHidden && !entry.IsSystem;
}

// A name with a control character is left out like one CP932 cannot hold:
// a row holding it would break. Recorded by its file-system path.
bool LeftOutForControlCharacter(const std::string& folder, const std::string& name) {
  if (!HoldsControlCharacter(name)) return false;
  std::string fsPath;
  if (!platform::Cp932ToFsName(folder + name, fsPath)) fsPath = folder + name;
  LeftOutNames.push_back(fsPath);
  return true;
}

// Makes room for one more record: the array grows by a whole step when the
// count passes a multiple of 100.
template <typename Record>
Record& AppendRecord(std::vector<Record>& list, int& count) {
  ++count;
  const auto n = static_cast<std::size_t>(count);
  if (n % kListingStep == 1) list.resize(n + kListingStep - 1);
  return list[n - 1];
}

void AddFolderRecord(const platform::FolderEntry& entry, const std::string& parentPath, int parentIndex, int depth) {
  TFolderTreeFormat& record = AppendRecord(FolderTree, FolderTreeCount);
  record.Name = entry.Name;
  record.FullPath = parentPath + entry.Name;
  record.ParentPath = parentPath;
  record.ParentIndex = parentIndex;
  record.Depth = depth;
  record.DateText = DateTextOf(entry.LastWrite);
  record.TimeText = TimeTextOf(entry.LastWrite);
}

}  // namespace

std::string ExeFileName() { return platform::ExecutablePath(); }

std::string FilePathOf(std::string_view path) {
  const std::size_t brk = platform::LastPathBreak(path);
  return brk == std::string_view::npos ? std::string() : std::string(path.substr(0, brk + 1));
}

std::string FileNameOf(std::string_view path) {
  const std::size_t brk = platform::LastPathBreak(path);
  return std::string(brk == std::string_view::npos ? path : path.substr(brk + 1));
}

std::string UpperFileExt(std::string_view path) {
  const std::size_t dot = ExtensionDot(path);
  return dot == std::string_view::npos ? std::string() : text_map::AnsiUpper(path.substr(dot));
}

std::string ChangeExt(std::string_view path, std::string_view newExt) {
  const std::size_t dot = ExtensionDot(path);
  std::string changed(dot == std::string_view::npos ? path : path.substr(0, dot));
  changed += newExt;
  return changed;
}

bool FileExistsAt(const std::string& path) { return platform::FileExists(path); }

bool FolderExistsAt(const std::string& path) { return platform::FolderExists(path); }

bool EscPressed() { return platform::EscKeyDown(); }

void ClearLeftOutNames() { LeftOutNames.clear(); }

void ClearUnreadNames() { UnreadNames.clear(); }

void ClearListings() {
  FileList.clear();
  FileListCount = 0;
  FolderTree.clear();
  FolderTreeCount = 0;
}

int ListFiles(const std::string& folder, const std::string& mask, bool includeFolders) {
  FileListCount = 0;
  FileList.clear();
  std::vector<platform::FolderEntry> entries;
  platform::FolderListingNotes notes;
  if (!platform::ListFolderEntries(folder, entries, &notes)) return 0;
  const std::string upperMask = text_map::AnsiUpper(mask);
  for (const platform::UnrepresentableEntry& entry : notes.Unrepresentable) {
    if (!Listable(entry) || !MaskMatches(upperMask, entry.MaskName)) continue;
    if (entry.IsFolder && !includeFolders) continue;
    LeftOutNames.push_back(entry.FsPath);
  }
  for (const platform::UnexaminableEntry& entry : notes.Unexaminable) {
    if (!entry.IsHidden && MaskMatches(upperMask, entry.MaskName)) UnreadNames.push_back({entry.FsPath, false});
  }
  for (const platform::FolderEntry& entry : entries) {
    if (!Listable(entry) || !MaskMatches(upperMask, entry.Name)) continue;
    if (entry.IsFolder && !includeFolders) continue;
    if (LeftOutForControlCharacter(folder, entry.Name)) continue;
    TFileListFormat& record = AppendRecord(FileList, FileListCount);
    record.Name = entry.Name;
    record.FullPath = folder + entry.Name;
    record.Ext = UpperFileExt(entry.Name);
    record.Size = static_cast<std::int32_t>(static_cast<std::uint32_t>(entry.Size));
    record.DateText = DateTextOf(entry.LastWrite);
    record.TimeText = TimeTextOf(entry.LastWrite);
    record.IsArchive = entry.IsArchive ? 1 : 0;
    record.IsReadOnly = entry.IsReadOnly ? 1 : 0;
    record.IsFolder = entry.IsFolder ? 1 : 0;
  }
  return FileListCount;
}

bool NameMatchesMask(const std::string& mask, std::string_view name) {
  return MaskMatches(text_map::AnsiUpper(mask), name);
}

int ListFolderTree(const std::string& folder, int folderLimit, bool* stoppedAtLimit,
                   const std::function<void(int folders)>& folderListed) {
  if (stoppedAtLimit != nullptr) *stoppedAtLimit = false;
  FolderTreeCount = 0;
  FolderTree.clear();

  // The identity of every listed folder, by record index, and of the top
  // folder: a subfolder whose identity is that of the folder being listed or
  // of one of its ancestors is a link back up the current path.
  std::vector<platform::FolderIdentity> identities;
  platform::FolderIdentity top;
  const bool haveTop = platform::FolderIdentityOf(folder, top);
  const auto onCurrentPath = [&](const platform::FolderIdentity& id, int parentIndex) {
    for (int i = parentIndex; i >= 0; i = FolderTree[static_cast<std::size_t>(i)].ParentIndex)
      if (identities[static_cast<std::size_t>(i)] == id) return true;
    return haveTop && id == top;
  };

  enum class Step { Go, Esc, Full };
  // Lists the subfolders of parentPath under record parentIndex.
  std::vector<platform::FolderEntry> entries;
  platform::FolderListingNotes notes;
  const auto listChildren = [&](const std::string& parentPath, int parentIndex, int depth) {
    if (!platform::ListFolderEntries(parentPath, entries, &notes) && parentIndex >= 0) {
      std::string fsPath;
      if (!platform::Cp932ToFsName(parentPath, fsPath)) fsPath = parentPath;
      if (!fsPath.empty() && fsPath.back() == platform::kPathSeparator) fsPath.pop_back();
      UnreadNames.push_back({fsPath, true});
    }
    // One poll for each entry met that is not in the list ("." and "..",
    // names CP932 cannot hold, dangling links), then one per listed entry.
    for (int k = notes.EntriesMet - static_cast<int>(entries.size()); k > 0; --k)
      if (EscPressed()) return Step::Esc;
    for (const platform::UnrepresentableEntry& entry : notes.Unrepresentable)
      if (Listable(entry) && entry.IsFolder) LeftOutNames.push_back(entry.FsPath);
    for (const platform::FolderEntry& entry : entries) {
      if (EscPressed()) return Step::Esc;
      if (!Listable(entry) || !entry.IsFolder) continue;
      if (onCurrentPath(entry.Identity, parentIndex)) continue;
      if (LeftOutForControlCharacter(parentPath, entry.Name)) continue;
      if (FolderTreeCount >= folderLimit) return Step::Full;
      AddFolderRecord(entry, parentPath, parentIndex, depth);
      identities.push_back(entry.Identity);
    }
    return Step::Go;
  };

  const auto tell = [&] {
    if (folderListed) folderListed(FolderTreeCount);
  };
  Step step = listChildren(folder, -1, 0);
  tell();
  for (int i = 0; step == Step::Go && i < FolderTreeCount; ++i) {
    if (EscPressed()) {
      step = Step::Esc;
      break;
    }
    const auto at = static_cast<std::size_t>(i);
    // Copied: appending children may move the records.
    const std::string sub = FolderTree[at].FullPath + platform::kPathSeparator;
    const int depth = FolderTree[at].Depth + 1;
    step = listChildren(sub, i, depth);
    tell();
  }
  if (stoppedAtLimit != nullptr) *stoppedAtLimit = step == Step::Full;
  return step == Step::Esc ? -1 : FolderTreeCount;
}
