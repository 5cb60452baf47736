/*
 * Lists folders and answers questions about paths, converting each CP932 path to a file-system
 * name before the system sees it and each name found back to CP932. ListFolderEntries reads the
 * folder stream once, examines the entries through the stream's own descriptor, and sorts them
 * into listed entries and, when the caller asks, notes on those left out. The path tests share
 * StatPath, which follows links.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "platform/codepage.h"
#include "platform/file_search.h"
#include "platform/file_status_posix.h"

namespace platform {
namespace {

WriteTime WriteTimeOf(const struct stat& st) {
  WriteTime t;
  const std::time_t seconds = st.st_mtim.tv_sec;
  struct tm local {};
  // A time that cannot be converted leaves all fields 0, so Month and Day may be 0 as well.
  if (::localtime_r(&seconds, &local) == nullptr) return t;
  t.Year = local.tm_year + 1900;
  t.Month = local.tm_mon + 1;
  t.Day = local.tm_mday;
  t.Hour = local.tm_hour;
  t.Minute = local.tm_min;
  // 37 becomes 36, while 36 stays.
  t.Second = local.tm_sec - local.tm_sec % 2;
  return t;
}

// Closes the folder stream on every way out.
class DirStream {
 public:
  explicit DirStream(const std::string& fsName) : dir_(::opendir(fsName.c_str())) {}
  ~DirStream() {
    if (dir_ != nullptr) ::closedir(dir_);
  }
  DirStream(const DirStream&) = delete;
  DirStream& operator=(const DirStream&) = delete;
  DIR* get() const { return dir_; }

 private:
  DIR* dir_;
};

bool StatPath(const std::string& cp932Path, struct stat& st) {
  std::string fsName;
  // A path that is empty or does not convert counts as nothing there, so the tests built on this
  // answer false.
  if (cp932Path.empty() || !Cp932ToFsName(cp932Path, fsName)) return false;
  return ::stat(fsName.c_str(), &st) == 0;
}

}  // namespace

bool ListFolderEntries(const std::string& cp932Folder, std::vector<FolderEntry>& entries, FolderListingNotes* notes) {
  entries.clear();
  if (notes != nullptr) *notes = {};
  std::string fsFolder;
  if (cp932Folder.empty() || !Cp932ToFsName(cp932Folder, fsFolder)) return false;
  DirStream dir(fsFolder);
  if (dir.get() == nullptr) return false;
  // The paths in the notes are made by appending a name, so the folder must end in a slash; the
  // conversion of a non-empty path leaves back() valid.
  if (fsFolder.back() != '/') fsFolder += '/';
  // The descriptor belongs to the stream and is closed with it; it must not be closed separately.
  const int dirFd = ::dirfd(dir.get());
  while (const dirent* d = ::readdir(dir.get())) {
    if (notes != nullptr) ++notes->EntriesMet;
    const std::string_view fsName = d->d_name;
    if (fsName == "." || fsName == "..") continue;
    FolderEntry entry;
    const bool representable = FsNameToCp932(fsName, entry.Name);
    // Without notes nobody would learn of this entry, so the call that examines it is saved. It
    // also means that notes is not null where an unrepresentable entry is recorded below.
    if (!representable && notes == nullptr) continue;
    struct stat st {};
    // Flag 0 follows links, so a link is described by its target and a dangling one fails here.
    if (::fstatat(dirFd, d->d_name, &st, 0) != 0) {
      if (notes != nullptr)
        notes->Unexaminable.push_back({fsFolder + std::string(fsName), Utf8ToCp932(fsName), fsName.front() == '.'});
      continue;
    }
    entry.IsFolder = S_ISDIR(st.st_mode);
    entry.IsArchive = S_ISREG(st.st_mode);
    entry.IsSystem = !entry.IsFolder && !entry.IsArchive;
    entry.IsHidden = fsName.front() == '.';
    if (!representable) {
      notes->Unrepresentable.push_back(
          {fsFolder + std::string(fsName), Utf8ToCp932(fsName), entry.IsHidden, entry.IsSystem, entry.IsFolder});
      continue;
    }
    // The mode bits, as the read-only attribute is a property of the file:
    // access() would answer for the caller, and root may write anything.
    entry.IsReadOnly = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    entry.Size = entry.IsArchive ? static_cast<std::uint64_t>(st.st_size) : 0;
    entry.LastWrite = WriteTimeOf(st);
    if (entry.IsArchive) {
      entry.HasFileIdentity = true;
      entry.FileIdentity = FileIdentityOfStatus(st);
    }
    if (entry.IsFolder) {
      entry.Identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    }
    entries.push_back(std::move(entry));
  }
  // readdir promises no order; sorting by name bytes makes the result repeatable.
  std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.Name < b.Name; });
  if (notes != nullptr)
    std::sort(notes->Unexaminable.begin(), notes->Unexaminable.end(),
              [](const UnexaminableEntry& a, const UnexaminableEntry& b) { return a.FsPath < b.FsPath; });
  return true;
}

bool FolderIdentityOf(const std::string& cp932Folder, FolderIdentity& identity) {
  struct stat st {};
  if (!StatPath(cp932Folder, st) || !S_ISDIR(st.st_mode)) return false;
  identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  return true;
}

bool FileExists(const std::string& cp932Path) {
  struct stat st {};
  return StatPath(cp932Path, st) && !S_ISDIR(st.st_mode);
}

bool FolderExists(const std::string& cp932Path) {
  struct stat st {};
  return StatPath(cp932Path, st) && S_ISDIR(st.st_mode);
}

std::string ExecutablePath() {
  std::string fsName(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", fsName.data(), fsName.size());
    if (n < 0) return {};
    // readlink cuts a long path without an error and adds no terminator, so a completely filled
    // buffer may hold only part of it. Then the buffer doubles, from 256 to 512 and so on, and the
    // link is read again.
    if (static_cast<std::size_t>(n) < fsName.size()) {
      fsName.resize(static_cast<std::size_t>(n));
      break;
    }
    fsName.resize(fsName.size() * 2);
  }
  std::string cp932;
  if (!FsNameToCp932(fsName, cp932)) return {};
  return cp932;
}

}  // namespace platform
