/*
 * Builds a file across separate calls that share no descriptor: an open step creates it and
 * records its device and inode numbers, each append finds it again by name and compares those
 * numbers before writing, and Commit or Discard ends the work. A non-empty passing_ marks a file
 * in progress, so both endings clear it. inPlace_ decides whether Commit has a rename to do.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

#include "platform/file_beside.h"
#include "platform/passing_file.h"

namespace platform {

namespace {

// The value -1 equals no step, as the enumerators count from 0.
std::atomic<int> gFailingStep{-1};

bool StepFails(PassingFileStep step) { return gFailingStep.load() == static_cast<int>(step); }

bool IdentityOf(int fd, std::uint64_t (&identity)[2]) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  identity[0] = static_cast<std::uint64_t>(st.st_dev);
  identity[1] = static_cast<std::uint64_t>(st.st_ino);
  return true;
}

// Inode numbers are unique only within one device, so both must match.
bool IsFile(const struct stat& st, const std::uint64_t (&identity)[2]) {
  return static_cast<std::uint64_t>(st.st_dev) == identity[0] && static_cast<std::uint64_t>(st.st_ino) == identity[1];
}

}  // namespace

void FailPassingFileStepForTesting(std::optional<PassingFileStep> step) {
  gFailingStep.store(step ? static_cast<int>(*step) : -1);
}

bool TPassingFile::Open(const std::string& fsPath) {
  Discard();
  if (fsPath.empty() || StepFails(PassingFileStep::Open)) return false;
  const std::string target = beside::ResolvedTarget(fsPath);
  struct stat old {};
  const beside::TargetKind kind = beside::KindOf(target, old);
  if (kind == beside::TargetKind::Refused) return false;
  std::string passing;
  // Made in the resolved target's folder, since rename cannot cross file systems.
  const int fd = beside::CreateNewBeside(beside::FolderPartOf(target), passing);
  if (fd < 0) return false;
  // Owner before mode: a change of owner can clear the set-user-ID and set-group-ID bits, which
  // 07777 includes.
  if (kind == beside::TargetKind::Replaceable) {
    // Best effort: the new file looks like the one it replaces.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Only a privileged process may hand a file to another owner; it stays the process's then.
    }
    ::fchmod(fd, old.st_mode & 07777);
  }
  const bool known = IdentityOf(fd, identity_);
  if (::close(fd) != 0 || !known) {
    ::unlink(passing.c_str());
    return false;
  }
  // Set only once nothing more can fail, so a failed open leaves IsOpen false.
  passing_ = std::move(passing);
  target_ = target;
  inPlace_ = false;
  return true;
}

bool TPassingFile::OpenInPlace(const std::string& fsPath) {
  Discard();
  if (fsPath.empty() || StepFails(PassingFileStep::Open)) return false;
  // Made new: an existing file, or a link (even one to nowhere), is left alone.
  const int fd = ::open(fsPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const bool known = IdentityOf(fd, identity_);
  if (::close(fd) != 0 || !known) {
    struct stat st {};
    if (known && ::lstat(fsPath.c_str(), &st) == 0 && IsFile(st, identity_)) ::unlink(fsPath.c_str());
    return false;
  }
  passing_ = fsPath;
  target_.clear();
  inPlace_ = true;
  return true;
}

void TPassingFile::RemoveOwn() {
  struct stat st {};
  // lstat judges a link by its own inode, so one put here does not match, even if it points to our
  // file.
  if (::lstat(passing_.c_str(), &st) == 0 && IsFile(st, identity_)) ::unlink(passing_.c_str());
}

bool TPassingFile::Append(std::string_view bytes) { return Append(std::span<const std::string_view>(&bytes, 1)); }

bool TPassingFile::Append(std::span<const std::string_view> pieces) {
  if (!IsOpen() || StepFails(PassingFileStep::Append)) return false;
  // The passing file is this object's own: a link put in its place is not followed.
  const int fd = ::open(passing_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat st {};
  bool written = ::fstat(fd, &st) == 0 && IsFile(st, identity_);
  written = written && beside::WriteAll(fd, pieces);
  // close comes first so that it runs even after a failed write; its own error also counts as
  // failure.
  return ::close(fd) == 0 && written;
}

bool TPassingFile::Commit() {
  if (!IsOpen()) return false;
  if (inPlace_) {
    const bool ended = !StepFails(PassingFileStep::Commit);
    if (!ended) RemoveOwn();
    passing_.clear();
    return ended;
  }
  const bool renamed = !StepFails(PassingFileStep::Commit) && ::rename(passing_.c_str(), target_.c_str()) == 0;
  if (!renamed) ::unlink(passing_.c_str());
  passing_.clear();
  return renamed;
}

void TPassingFile::Discard() {
  if (!IsOpen()) return;
  // RemoveOwn reads passing_, so the clearing has to follow it.
  RemoveOwn();
  passing_.clear();
}

}  // namespace platform
