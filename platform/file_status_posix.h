// A file's identity from its status, for the POSIX halves that examine
// files: the identity check and the folder listings take it alike.
#pragma once

#include <sys/stat.h>

#include "platform/file_identity.h"

namespace platform {

inline TFileIdentity FileIdentityOfStatus(const struct stat& st) {
  const auto ns = [](const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + static_cast<std::int64_t>(t.tv_nsec);
  };
  TFileIdentity identity;
  identity.Size = static_cast<std::uint64_t>(st.st_size);
  identity.WriteTimeNs = ns(st.st_mtim);
  identity.ChangeTimeNs = ns(st.st_ctim);
  identity.Volume = static_cast<std::uint64_t>(st.st_dev);
  identity.FileId = static_cast<std::uint64_t>(st.st_ino);
  return identity;
}

}  // namespace platform
