// What tells a file apart from the same file changed: its size, its last
// write and what the system knows it by (device and inode with the status
// change time on Linux; volume serial number, file index and change time
// on Windows).
// Any write, replacement, rename over it or change of its attributes
// changes some part of it.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct TFileIdentity {
  std::uint64_t Size = 0;
  std::int64_t WriteTimeNs = 0;   // last write, nanoseconds since 1970
  std::int64_t ChangeTimeNs = 0;  // last status change (Windows: the change time, or the last write where none is kept)
  std::uint64_t Volume = 0;       // device number, or the volume's serial number
  std::uint64_t FileId = 0;       // inode, or the file index
  friend bool operator==(const TFileIdentity&, const TFileIdentity&) = default;
};

// The identity of a regular file named by its CP932 path; false when it
// cannot be taken (no such file, not a regular file, a name CP932 cannot
// hold).
bool FileIdentityOf(const std::string& cp932Path, TFileIdentity& identity);

// The system clock now, in the unit of the write times.
std::int64_t NowNs();

}  // namespace platform
