#include <sys/stat.h>

#include <chrono>

#include "platform/codepage.h"
#include "platform/file_identity.h"

namespace platform {

namespace {
std::int64_t Ns(const struct timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + static_cast<std::int64_t>(t.tv_nsec);
}
}  // namespace

bool FileIdentityOf(const std::string& cp932Path, TFileIdentity& identity) {
  std::string fsName;
  if (cp932Path.empty() || !Cp932ToFsName(cp932Path, fsName)) return false;
  struct stat st {};
  if (::stat(fsName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  identity.Size = static_cast<std::uint64_t>(st.st_size);
  identity.WriteTimeNs = Ns(st.st_mtim);
  identity.ChangeTimeNs = Ns(st.st_ctim);
  identity.Volume = static_cast<std::uint64_t>(st.st_dev);
  identity.FileId = static_cast<std::uint64_t>(st.st_ino);
  return true;
}

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace platform
