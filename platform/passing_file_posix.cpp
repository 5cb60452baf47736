#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "platform/passing_file.h"

namespace platform {

namespace {

std::atomic<int> gFailingStep{-1};
std::atomic<unsigned> gPassingCounter{0};

bool StepFails(PassingFileStep step) { return gFailingStep.load() == static_cast<int>(step); }

// Follows a symbolic link to the file it names, so that the link stays and
// the file behind it is replaced. A dangling link is replaced itself.
std::string ResolvedTarget(const std::string& fsPath) {
  struct stat st {};
  if (::lstat(fsPath.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return fsPath;
  char* resolved = ::realpath(fsPath.c_str(), nullptr);
  if (resolved == nullptr) return fsPath;
  std::string result(resolved);
  std::free(resolved);
  return result;
}

}  // namespace

void FailPassingFileStepForTesting(std::optional<PassingFileStep> step) {
  gFailingStep.store(step ? static_cast<int>(*step) : -1);
}

bool TPassingFile::Open(const std::string& fsPath) {
  Discard();
  if (fsPath.empty() || StepFails(PassingFileStep::Open)) return false;
  const std::string target = ResolvedTarget(fsPath);
  // An existing target must be a plain file the process may write: a folder
  // or a device is never replaced, and a read-only file stays read-only.
  struct stat old {};
  bool existed = false;
  if (::stat(target.c_str(), &old) == 0) {
    if (!S_ISREG(old.st_mode) || ::access(target.c_str(), W_OK) != 0) return false;
    existed = true;
  } else if (errno != ENOENT) {
    return false;
  }
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string pid = std::to_string(::getpid());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string passing = folder + ".tessaro-" + pid + "-" + std::to_string(gPassingCounter.fetch_add(1)) + ".tmp";
    const int fd = ::open(passing.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return false;
    if (existed) {
      // Best effort: the new file looks like the one it replaces.
      if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Only a privileged process may hand a file to another owner; it stays the process's then.
      }
      ::fchmod(fd, old.st_mode & 07777);
    }
    if (::close(fd) != 0) {
      ::unlink(passing.c_str());
      return false;
    }
    passing_ = std::move(passing);
    target_ = target;
    return true;
  }
  return false;
}

bool TPassingFile::Append(std::string_view bytes) {
  if (!IsOpen() || StepFails(PassingFileStep::Append)) return false;
  // The passing file is this object's own: a link put in its place is not followed.
  const int fd = ::open(passing_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  bool written = true;
  while (written && !bytes.empty()) {
    const ssize_t r = ::write(fd, bytes.data(), bytes.size());
    if (r < 0 && errno == EINTR) continue;
    written = r > 0;
    if (written) bytes.remove_prefix(static_cast<std::size_t>(r));
  }
  return ::close(fd) == 0 && written;
}

bool TPassingFile::Commit() {
  if (!IsOpen()) return false;
  const bool renamed = !StepFails(PassingFileStep::Commit) && ::rename(passing_.c_str(), target_.c_str()) == 0;
  if (!renamed) ::unlink(passing_.c_str());
  passing_.clear();
  return renamed;
}

void TPassingFile::Discard() {
  if (!IsOpen()) return;
  ::unlink(passing_.c_str());
  passing_.clear();
}

}  // namespace platform
