// Path helpers, the directory listings and the Esc poll. Paths are CP932
// strings; a folder path handed to a listing routine ends with the path
// separator, because the routines append names to it directly.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// One entry of a folder, as ListFiles records it.
struct TFileListFormat {
  std::string Name;       // entry name
  std::string FullPath;   // the listed folder followed by Name
  std::string Ext;        // UpperFileExt(Name): ".JWW"; empty when there is none
  std::int32_t Size = 0;  // low 32 bits of the size in bytes
  std::string DateText;   // last write, local time: "yyyy/mm/dd"
  std::string TimeText;   // "hh:mm:ss", seconds in two-second steps
  std::uint8_t IsArchive = 0;
  std::uint8_t IsReadOnly = 0;
  std::uint8_t IsFolder = 0;
};

// One folder of a folder tree, as ListFolderTree records it.
struct TFolderTreeFormat {
  std::string Name;
  std::string FullPath;           // ParentPath followed by Name, no trailing separator
  std::string ParentPath;         // ends with the separator
  std::int32_t ParentIndex = -1;  // index of the parent's record; -1 directly in the top folder
  std::int32_t Depth = 0;         // 0 directly in the top folder
  std::string DateText;
  std::string TimeText;
};

// The listings. Entries 0 .. count - 1 are valid; the arrays grow in steps of
// 100 and are not shrunk while a listing runs, so their length is the count
// rounded up to a multiple of 100. A listing call replaces what was there.
extern std::vector<TFileListFormat> FileList;
extern int FileListCount;
extern std::vector<TFolderTreeFormat> FolderTree;
extern int FolderTreeCount;

// The entries the listings would have taken but left out because CP932
// cannot hold their names exactly or because their names hold a control
// character (see support/control_characters.h), as file-system paths (not CP932: the
// folder and the name as the file system has them), in the order met. Unlike
// the listings, every ListFiles and ListFolderTree call adds to it; only
// ClearLeftOutNames() empties it, so that a run of many listings can report
// them all.
extern std::vector<std::string> LeftOutNames;
void ClearLeftOutNames();

// The entries the listings met but could not read, as file-system paths in
// the order met: an entry ListFiles would have taken whose target cannot be
// examined (a dangling link, a link in a loop, a name too long for the
// system), and a subfolder ListFolderTree could not list (no read rights),
// whose own subfolders are not walked then. Added to by every listing like
// LeftOutNames; only ClearUnreadNames() empties it.
struct TUnreadName {
  std::string FsPath;
  bool IsFolder = false;  // a subfolder that could not be listed; otherwise an entry that could not be examined
};
extern std::vector<TUnreadName> UnreadNames;
void ClearUnreadNames();

// Full path of the running program file; empty when it cannot be told.
std::string ExeFileName();

// The folder part of path, up to and including the last separator (or drive
// colon); empty when there is none.
std::string FilePathOf(std::string_view path);

// The part of path behind the last separator (or drive colon).
std::string FileNameOf(std::string_view path);

// The extension of the name part, from its last dot, dot included, upper-cased
// (".JWW"); empty when the name part has no dot.
std::string UpperFileExt(std::string_view path);

// path with its extension replaced by newExt (dot included), or newExt added
// when there is none; an empty newExt removes the extension.
std::string ChangeExt(std::string_view path, std::string_view newExt);

// True when an entry that is not a folder exists at path.
bool FileExistsAt(const std::string& path);

// True when a folder exists at path.
bool FolderExistsAt(const std::string& path);

// True when the Esc key is down at the moment of the call.
bool EscPressed();

// Empties both listings and sets both counts to 0.
void ClearListings();

// Lists the entries of folder whose names match mask ('*' and '?' wildcards,
// letter case ignored, "*.*" matches every name), in the listing's order (by
// name on Linux, the file system's own on Windows); hidden
// entries and "." and ".." never appear, folders only when includeFolders.
// An entry that would be listed but whose name CP932 cannot hold, or holds a
// control character, is left out and added to LeftOutNames. Returns FileListCount; 0 for a folder that does
// not exist or cannot be read.
int ListFiles(const std::string& folder, const std::string& mask, bool includeFolders);

// Whether ListFiles with mask would list an entry of this name (CP932),
// folders and hidden entries aside.
bool NameMatchesMask(const std::string& mask, std::string_view name);

// The most folders one ListFolderTree call lists. Links can make a small tree
// look exponentially large (each of twenty folders holding two links to the
// next is a million paths), so the walk ends there, as if the tree were done.
inline constexpr int kFolderTreeLimit = 1000000;

// Lists every subfolder of folder at any depth, breadth first: first the
// folders directly inside it, then the children of the first of them, and so
// on. Hidden folders and everything below them are left out, and so is a
// folder whose name CP932 cannot hold or that holds a control character
// (added to LeftOutNames) with everything
// below it. A symbolic link back to a folder on the current path (the folder
// being listed, one of its ancestors or the top folder) is neither listed nor
// entered, which is what would make the walk endless; a folder reached twice
// in other ways (a link to a sibling, to a folder outside, two links to one
// folder) is listed, and walked, each time, as the same folder named in two
// folder rows is. At most folderLimit folders are listed (kFolderTreeLimit;
// smaller only for tests). Esc is polled once for every entry the folder
// searches meet, "." and ".." and hidden entries included, and before each
// listed folder is entered. Returns FolderTreeCount, or -1 when Esc stopped
// the walk; the folders found until then stay listed. When stoppedAtLimit is
// given, it tells whether the walk ended at folderLimit with more to list.
// folderListed, when given, is told FolderTreeCount after each folder whose
// subfolders were listed, so that a long walk can show that it goes on.
int ListFolderTree(const std::string& folder, int folderLimit = kFolderTreeLimit, bool* stoppedAtLimit = nullptr,
                   const std::function<void(int folders)>& folderListed = nullptr);
