/*
 * Builds the new content in a file beside the target and swaps it in with rename, which replaces a
 * name in one step. The other writers all end in the WriteFsFileAtomically that takes pieces;
 * those given a CP932 path convert it first and ask for the flush to disk. Each step also consults
 * gFailingStep, so a test can make it fail.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/file_beside.h"

namespace platform {

namespace {

// -1 matches no step, as the enumerators count from 0.
std::atomic<int> gFailingStep{-1};

bool StepFails(AtomicWriteStep step) { return gFailingStep.load() == static_cast<int>(step); }

bool WriteAll(int fd, std::span<const std::string_view> pieces) {
  if (!StepFails(AtomicWriteStep::Write)) return beside::WriteAll(fd, pieces);
  // A failing write step lets half of the bytes reach the disk, then fails.
  std::size_t total = 0;
  for (std::string_view piece : pieces) total += piece.size();
  std::size_t allowed = total / 2;
  for (std::string_view piece : pieces) {
    // substr cuts at the piece's end, so allowed cannot drop below 0. Pieces of 6 and 4 bytes
    // allow 5: the first gives 5, the second none.
    const std::string_view part = piece.substr(0, allowed);
    if (!beside::WriteAll(fd, part)) return false;
    allowed -= part.size();
  }
  return false;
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
  // The span points at the parameter, which lives until the call returns.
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
  // Later steps use the resolved name, since a rename over a link would replace the link itself.
  const std::string target = beside::ResolvedTarget(fsName);
  struct stat old {};
  const beside::TargetKind kind = beside::KindOf(target, old);
  if (kind == beside::TargetKind::Refused) return AtomicWriteStatus::CannotCreate;
  const bool existed = kind == beside::TargetKind::Replaceable;

  const std::string folder = beside::FolderPartOf(target);
  if (StepFails(AtomicWriteStep::Create)) return AtomicWriteStatus::CannotCreate;
  std::string tempPath;
  // The new file shares the target's folder because rename cannot cross file systems.
  int fd = beside::CreateNewBeside(folder, tempPath);
  if (fd < 0) return AtomicWriteStatus::CannotCreate;

  // The owner is set before the mode, as changing it may clear the set-user-ID and set-group-ID
  // bits.
  if (existed) {
    // Best effort: the replacement looks like the file it replaces.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Only a privileged process may hand a file to another owner; it stays the process's then.
    }
    ::fchmod(fd, old.st_mode & 07777);
  }

  bool ok = WriteAll(fd, pieces);
  // The flush precedes the rename, or a power loss could leave the target's name on a file whose
  // data never reached the disk.
  ok = ok && !StepFails(AtomicWriteStep::Sync) && (!toDisk || ::fsync(fd) == 0);
  // The close does not depend on ok, so the descriptor is released after a failed write too.
  bool closed = ::close(fd) == 0 && !StepFails(AtomicWriteStep::Close);
  ok = ok && closed;
  ok = ok && !StepFails(AtomicWriteStep::Rename) && ::rename(tempPath.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(tempPath.c_str());
    return AtomicWriteStatus::WriteFailed;
  }
  // By now the target is replaced, so a failed folder flush does not change the status.
  if (toDisk) SyncFolder(folder);
  return AtomicWriteStatus::Written;
}

}  // namespace platform
