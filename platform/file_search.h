// Enumerating a folder's entries and testing paths, with names and paths as
// CP932 strings. Stands in for the system's find-first/find-next search.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_identity.h"

namespace platform {

// Identifies a folder however it is reached (through a symbolic link or not),
// so a walk can tell that it has been in a folder before.
struct FolderIdentity {
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  friend bool operator==(const FolderIdentity&, const FolderIdentity&) = default;
  friend auto operator<=>(const FolderIdentity&, const FolderIdentity&) = default;
};

// Local calendar time of the last write, the seconds rounded down to an even
// number (the two-second steps of the system's packed file times).
struct WriteTime {
  int Year = 0;
  int Month = 0;  // 1..12
  int Day = 0;    // 1..31
  int Hour = 0;
  int Minute = 0;
  int Second = 0;  // even
};

struct FolderEntry {
  std::string Name;  // CP932
  std::uint64_t Size = 0;
  WriteTime LastWrite;
  bool IsHidden = false;    // name starts with '.'
  bool IsSystem = false;    // neither a regular file nor a folder (device, pipe, socket)
  bool IsReadOnly = false;  // no write permission bit is set, for anyone (whoever runs the program)
  bool IsFolder = false;    // a folder, or a symbolic link to one
  bool IsArchive = false;   // a regular file, or a symbolic link to one
  FolderIdentity Identity;  // of the folder, when IsFolder
  // Of a regular file, when the listing could take it from what it examined
  // anyway (Linux): the same as FileIdentityOf would give at that moment, so
  // that a caller comparing identities need not examine the file again.
  bool HasFileIdentity = false;
  TFileIdentity FileIdentity;
};

// An entry whose name CP932 cannot hold exactly (see FsNameToCp932). It is
// never listed: a name made up for it would name another file or none.
struct UnrepresentableEntry {
  std::string FsPath;     // the folder and the name as the file system has them
  std::string MaskName;   // the name in CP932 with '?' for what CP932 lacks: for a mask test only, never a path
  bool IsHidden = false;  // name starts with '.'
  bool IsSystem = false;
  bool IsFolder = false;
};

// An entry that could not be examined: a dangling link, a link in a loop, a
// name too long for the system. It is never listed; a walk names it.
struct UnexaminableEntry {
  std::string FsPath;    // the folder and the name as the file system has them
  std::string MaskName;  // as in UnrepresentableEntry: for a mask test only
  bool IsHidden = false;
};

// What a folder search met besides the entries it lists.
struct FolderListingNotes {
  // Every entry the system's search met: "." and "..", the listed entries,
  // the unrepresentable ones and those that cannot be examined (a dangling
  // link). A walk that polls once per entry met polls this often.
  int EntriesMet = 0;
  std::vector<UnrepresentableEntry> Unrepresentable;  // in the order met
  std::vector<UnexaminableEntry> Unexaminable;        // in the order met (Linux; none on Windows)
};

// The entries of folder (a CP932 path; a trailing separator is allowed), without
// "." and "..", sorted by the bytes of their CP932 names on Linux, in the file
// system's own order on Windows. An entry whose name
// CP932 cannot represent, or whose target cannot be examined (a dangling link),
// is left out; the notes, when asked for, tell of them. False, with no entries
// (and empty notes), when the folder cannot be read.
bool ListFolderEntries(const std::string& cp932Folder, std::vector<FolderEntry>& entries,
                       FolderListingNotes* notes = nullptr);

// The identity of the folder at the path (links followed); false when there is none.
bool FolderIdentityOf(const std::string& cp932Folder, FolderIdentity& identity);

// True when something that is not a folder exists at the path (links followed).
bool FileExists(const std::string& cp932Path);

// True when a folder exists at the path (links followed).
bool FolderExists(const std::string& cp932Path);

// The full path of the running program file as CP932; empty when it cannot be
// found or CP932 cannot represent it.
std::string ExecutablePath();

}  // namespace platform
