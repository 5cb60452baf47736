/*
 * Takes a regular file's identity from a single stat call, so that its parts belong to one moment,
 * and reads the system clock in nanoseconds for comparison with write times.
 */
#include <sys/stat.h>

#include <chrono>

#include "platform/codepage.h"
#include "platform/file_identity.h"
#include "platform/file_status_posix.h"

namespace platform {

bool FileIdentityOf(const std::string& cp932Path, TFileIdentity& identity) {
  std::string fsName;
  if (cp932Path.empty() || !Cp932ToFsName(cp932Path, fsName)) return false;
  struct stat st {};
  // A link yields the identity of the file behind it.
  if (::stat(fsName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  identity = FileIdentityOfStatus(st);
  return true;
}

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace platform
