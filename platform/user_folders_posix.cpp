/*
 * Finds, tests and creates folders through POSIX calls, converting between the program's CP932
 * paths and file-system names at the edges. Text that cannot be converted gives false or an empty
 * path.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/codepage.h"
#include "platform/user_folders.h"

namespace platform {

namespace {

// A relative value counts as unset.
std::string AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

bool IsFolder(const std::string& fsPath) {
  struct stat st {};
  return ::stat(fsPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool FolderWritable(const std::string& cp932Folder) {
  std::string fsName;
  if (cp932Folder.empty() || !Cp932ToFsName(cp932Folder, fsName)) return false;
  // Making an entry in a folder takes the search right as well as the write right.
  return ::access(fsName.c_str(), W_OK | X_OK) == 0;
}

std::string UserConfigFolder() {
  std::string fsFolder = AbsoluteEnv("XDG_CONFIG_HOME");
  if (fsFolder.empty()) {
    fsFolder = AbsoluteEnv("HOME");
    if (fsFolder.empty()) return {};
    if (fsFolder.back() != '/') fsFolder += '/';
    fsFolder += ".config";
  }
  if (fsFolder.back() != '/') fsFolder += '/';
  std::string cp932;
  if (!FsNameToCp932(fsFolder, cp932)) return {};
  return cp932;
}

bool MakeFolders(const std::string& cp932Folder) {
  std::string fsName;
  if (cp932Folder.empty() || !Cp932ToFsName(cp932Folder, fsName)) return false;
  while (fsName.size() > 1 && fsName.back() == '/') fsName.pop_back();
  if (IsFolder(fsName)) return true;
  // Each missing folder from the top down; one made meanwhile by another
  // program is as good as our own.
  for (std::size_t slash = fsName.find('/', 1);; slash = fsName.find('/', slash + 1)) {
    // For "/a/b" the rounds take "/a", then "/a/b", where slash is npos and substr gives the whole
    // path.
    const std::string part = fsName.substr(0, slash);
    if (!IsFolder(part) && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  // EEXIST also comes from a plain file of that name, so the result is tested once more.
  return IsFolder(fsName);
}

}  // namespace platform
