#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/codepage.h"
#include "platform/input_file.h"

namespace platform {

InputFile::~InputFile() { Close(); }

bool InputFile::Open(const std::string& cp932Path) {
  Close();
  std::string fsName;
  if (cp932Path.empty() || !Cp932ToFsName(cp932Path, fsName)) return false;
  // Non-blocking, so that a FIFO or device named like a drawing cannot stall
  // the open; anything but a regular file is refused right after.
  int fd = ::open(fsName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  handle_ = fd;
  size_ = static_cast<std::uint64_t>(st.st_size);
  return true;
}

void InputFile::Close() {
  if (handle_ != -1) ::close(static_cast<int>(handle_));
  handle_ = -1;
  size_ = 0;
}

std::size_t InputFile::Read(void* dst, std::size_t n) {
  if (handle_ == -1) return 0;
  auto* out = static_cast<char*>(dst);
  std::size_t done = 0;
  while (done < n) {
    ssize_t r = ::read(static_cast<int>(handle_), out + done, n - done);
    if (r > 0) {
      done += static_cast<std::size_t>(r);
    } else if (r < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  return done;
}

}  // namespace platform
