// Enumerating a folder's entries and testing paths, with names and paths as
// CP932 strings. Stands in for the system's find-first/find-next search.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
  bool IsReadOnly = false;  // the user may not write it
  bool IsFolder = false;    // a folder, or a symbolic link to one
  bool IsArchive = false;   // a regular file, or a symbolic link to one
  FolderIdentity Identity;  // of the folder, when IsFolder
};

// The entries of folder (a CP932 path; a trailing separator is allowed), without
// "." and "..", sorted by the bytes of their CP932 names. An entry whose name
// CP932 cannot represent, or whose target cannot be examined (a dangling link),
// is left out. False, with no entries, when the folder cannot be read.
bool ListFolderEntries(const std::string& cp932Folder, std::vector<FolderEntry>& entries);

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
