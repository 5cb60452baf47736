#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "platform/atomic_file.h"
#include "platform/codepage.h"

namespace platform {

namespace {

std::atomic<int> gFailingStep{-1};
std::atomic<unsigned> gTempCounter{0};

bool StepFails(AtomicWriteStep step) { return gFailingStep.load() == static_cast<int>(step); }

// The folder part of a file-system path, for the new file and the folder
// flush: everything up to and including the last slash, or "" for a bare name.
std::string FolderPartOf(const std::string& fsPath) {
  auto slash = fsPath.rfind('/');
  return slash == std::string::npos ? std::string() : fsPath.substr(0, slash + 1);
}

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

// Creates a new, empty file beside the target under a name nobody else uses.
int CreateTempBeside(const std::string& folder, std::string& tempPath) {
  const std::string pid = std::to_string(::getpid());
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = folder + ".tessaro-" + pid + "-" + std::to_string(gTempCounter.fetch_add(1)) + ".tmp";
    int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool WriteAll(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t r = ::write(fd, data, left);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    data += r;
    left -= static_cast<std::size_t>(r);
  }
  return true;
}

bool WriteAll(int fd, std::span<const std::string_view> pieces) {
  // A failing write step lets half of the bytes reach the disk, then fails.
  std::size_t total = 0;
  for (std::string_view piece : pieces) total += piece.size();
  std::size_t allowed = StepFails(AtomicWriteStep::Write) ? total / 2 : total;
  for (std::string_view piece : pieces) {
    const std::string_view part = piece.substr(0, allowed);
    if (!WriteAll(fd, part)) return false;
    allowed -= part.size();
  }
  return !StepFails(AtomicWriteStep::Write);
}

void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // the rename is done; a folder that cannot be flushed changes nothing
  ::close(fd);
}

}  // namespace

void FailAtomicWriteStepForTesting(std::optional<AtomicWriteStep> step) {
  gFailingStep.store(step ? static_cast<int>(*step) : -1);
}

AtomicWriteStatus WriteFileAtomically(const std::string& cp932Path, std::string_view bytes) {
  return WriteFileAtomically(cp932Path, std::span<const std::string_view>(&bytes, 1));
}

AtomicWriteStatus WriteFileAtomically(const std::string& cp932Path, std::span<const std::string_view> pieces) {
  std::string fsName;
  if (cp932Path.empty() || !Cp932ToFsName(cp932Path, fsName)) return AtomicWriteStatus::CannotCreate;
  return WriteFsFileAtomically(fsName, pieces, AtomicFlush::ToDisk);
}

AtomicWriteStatus WriteFsFileAtomically(const std::string& fsName, std::string_view bytes, AtomicFlush flush) {
  return WriteFsFileAtomically(fsName, std::span<const std::string_view>(&bytes, 1), flush);
}

AtomicWriteStatus WriteFsFileAtomically(const std::string& fsName, std::span<const std::string_view> pieces,
                                        AtomicFlush flush) {
  if (fsName.empty()) return AtomicWriteStatus::CannotCreate;
  const bool toDisk = flush == AtomicFlush::ToDisk;
  const std::string target = ResolvedTarget(fsName);

  // An existing target must be a plain file the process may write: a folder
  // or a device is never replaced, and a read-only file stays read-only.
  struct stat old {};
  bool existed = false;
  if (::stat(target.c_str(), &old) == 0) {
    if (!S_ISREG(old.st_mode) || ::access(target.c_str(), W_OK) != 0) return AtomicWriteStatus::CannotCreate;
    existed = true;
  } else if (errno != ENOENT) {
    return AtomicWriteStatus::CannotCreate;
  }

  const std::string folder = FolderPartOf(target);
  if (StepFails(AtomicWriteStep::Create)) return AtomicWriteStatus::CannotCreate;
  std::string tempPath;
  int fd = CreateTempBeside(folder, tempPath);
  if (fd < 0) return AtomicWriteStatus::CannotCreate;

  if (existed) {
    // Best effort: the replacement looks like the file it replaces.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Only a privileged process may hand a file to another owner; it stays the process's then.
    }
    ::fchmod(fd, old.st_mode & 07777);
  }

  bool ok = WriteAll(fd, pieces);
  ok = ok && !StepFails(AtomicWriteStep::Sync) && (!toDisk || ::fsync(fd) == 0);
  bool closed = ::close(fd) == 0 && !StepFails(AtomicWriteStep::Close);
  ok = ok && closed;
  ok = ok && !StepFails(AtomicWriteStep::Rename) && ::rename(tempPath.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(tempPath.c_str());
    return AtomicWriteStatus::WriteFailed;
  }
  if (toDisk) SyncFolder(folder);
  return AtomicWriteStatus::Written;
}

}  // namespace platform
