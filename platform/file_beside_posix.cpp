/*
 * Supplies the POSIX steps for putting a new file next to the one it will replace. A caller
 * resolves the target first, asks whether it may be replaced, creates a file in its folder and
 * writes the bytes to the returned descriptor, which the caller then owns and must close. Only the
 * name counter is shared between calls.
 */
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "platform/file_beside.h"

namespace platform::beside {

namespace {

// One counter for every new file of the process, so that no two of its
// threads try the same name.
std::atomic<unsigned> gCounter{0};

}  // namespace

std::string ResolvedTarget(const std::string& fsPath) {
  struct stat st {};
  if (::lstat(fsPath.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return fsPath;
  char* resolved = ::realpath(fsPath.c_str(), nullptr);
  // When the link leads nowhere realpath fails, and the link's own path is the target.
  if (resolved == nullptr) return fsPath;
  std::string result(resolved);
  std::free(resolved);
  return result;
}

std::string FolderPartOf(const std::string& fsPath) {
  // "/a/b.txt" gives "/a/", so a file name can be appended directly.
  const auto slash = fsPath.rfind('/');
  return slash == std::string::npos ? std::string() : fsPath.substr(0, slash + 1);
}

TargetKind KindOf(const std::string& target, struct stat& old) {
  if (::stat(target.c_str(), &old) == 0)
    return S_ISREG(old.st_mode) && ::access(target.c_str(), W_OK) == 0 ? TargetKind::Replaceable : TargetKind::Refused;
  // ENOENT also covers a missing folder; that case only fails later, in CreateNewBeside.
  return errno == ENOENT ? TargetKind::Missing : TargetKind::Refused;
}

int CreateNewBeside(const std::string& folder, std::string& path) {
  const std::string pid = std::to_string(::getpid());
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = folder + ".tessaro-" + pid + "-" + std::to_string(gCounter.fetch_add(1)) + ".tmp";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a name already taken is worth another number; any other error would meet the next name
    // too. O_EXCL makes the check and the creation one step.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t r = ::write(fd, bytes.data(), bytes.size());
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(r));
  }
  return true;
}

bool WriteAll(int fd, std::span<const std::string_view> pieces) {
  constexpr std::size_t kMostAtOnce = 64;  // well below every system's IOV_MAX
  std::size_t next = 0;                    // the first piece not wholly written
  std::size_t done = 0;                    // its bytes written already
  while (next < pieces.size()) {
    iovec vectors[kMostAtOnce];
    std::size_t count = 0;
    for (std::size_t i = next; i < pieces.size() && count < kMostAtOnce; ++i) {
      const std::string_view piece = i == next ? pieces[i].substr(done) : pieces[i];
      if (piece.empty()) continue;
      vectors[count++] = {const_cast<char*>(piece.data()), piece.size()};
    }
    // The scan stops early only when the array is full, so a count of 0 means that nothing but
    // empty pieces is left.
    if (count == 0) return true;
    const ssize_t r = ::writev(fd, vectors, static_cast<int>(count));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    // Past the pieces the call wrote whole, into the one it wrote in part.
    auto left = static_cast<std::size_t>(r);
    // With pieces of 5, 0 and 4 bytes and r = 7, the first takes 5, the empty one takes 0, and
    // left = 2 becomes done = 2 in the third.
    while (next < pieces.size() && left >= pieces[next].size() - done) {
      left -= pieces[next].size() - done;
      ++next;
      done = 0;
    }
    done += left;
  }
  return true;
}

}  // namespace platform::beside
