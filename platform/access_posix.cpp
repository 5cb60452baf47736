/*
 * Learns whether a file or folder can be read by opening it, not by judging permission bits; a
 * folder path without a file-system name counts as unreadable.
 */
#include <dirent.h>

#include "platform/access.h"
#include "platform/codepage.h"
#include "platform/input_file.h"

namespace platform {

bool FileReadable(const std::string& cp932Path) {
  InputFile file;
  return file.Open(cp932Path);
}

bool FolderReadable(const std::string& cp932Path) {
  std::string fsName;
  if (!Cp932ToFsName(cp932Path, fsName)) return false;
  DIR* dir = ::opendir(fsName.c_str());
  if (dir == nullptr) return false;
  ::closedir(dir);
  return true;
}

}  // namespace platform
