/*
 * Replaces a file's contents by writing the new bytes to a temporary file in the target's folder
 * and then renaming it over the target, so that a failure before the rename leaves the old
 * contents in place. The public functions convert their path to wide characters and hand over to
 * WriteWideFileAtomically, which creates, writes, flushes, closes and renames in that order. One
 * process-wide step number lets a test make a chosen step fail.
 */
#include <windows.h>

#include <atomic>
#include <string>

#include "platform/atomic_file.h"
#include "platform/file_beside.h"
#include "platform/wide_text_win32.h"

namespace platform {

namespace {

// -1 means that no step is to fail.
std::atomic<int> gFailingStep{-1};

bool StepFails(AtomicWriteStep step) { return gFailingStep.load() == static_cast<int>(step); }

bool WriteAll(HANDLE h, std::span<const std::string_view> pieces) {
  // A failing write step lets half of the bytes reach the disk, then fails.
  std::size_t total = 0;
  for (std::string_view piece : pieces) total += piece.size();
  // With the Write step failing, pieces of 3 and 7 bytes give allowed = 10 / 2 = 5: the first goes
  // out whole, then 2 bytes of the second, and the result is false although both writes succeeded.
  std::size_t allowed = StepFails(AtomicWriteStep::Write) ? total / 2 : total;
  for (std::string_view piece : pieces) {
    const std::string_view part = piece.substr(0, allowed);
    if (!beside::WriteAll(h, part)) return false;
    allowed -= part.size();
  }
  return !StepFails(AtomicWriteStep::Write);
}

}  // namespace

void FailAtomicWriteStepForTesting(std::optional<AtomicWriteStep> step) {
  gFailingStep.store(step ? static_cast<int>(*step) : -1);
}

namespace {

AtomicWriteStatus WriteWideFileAtomically(const std::wstring& path, std::span<const std::string_view> pieces,
                                          AtomicFlush flush) {
  const bool toDisk = flush == AtomicFlush::ToDisk;
  const std::wstring target = beside::ResolvedTarget(path);
  DWORD oldAttributes = 0;
  const beside::TargetKind kind = beside::KindOf(target, oldAttributes);
  if (kind == beside::TargetKind::Refused) return AtomicWriteStatus::CannotCreate;

  if (StepFails(AtomicWriteStep::Create)) return AtomicWriteStatus::CannotCreate;
  std::wstring tempPath;
  HANDLE h = beside::CreateNewBeside(beside::FolderPartOf(target), tempPath);
  if (h == INVALID_HANDLE_VALUE) return AtomicWriteStatus::CannotCreate;

  bool ok = WriteAll(h, pieces);
  ok = ok && !StepFails(AtomicWriteStep::Sync) && (!toDisk || ::FlushFileBuffers(h) != 0);
  // CloseHandle stands first so that the handle is released even after a failed write or a
  // simulated close failure. The temporary file was opened without sharing, so it could be neither
  // renamed nor deleted while this handle is open.
  const bool closed = ::CloseHandle(h) != 0 && !StepFails(AtomicWriteStep::Close);
  ok = ok && closed;
  if (ok && kind == beside::TargetKind::Replaceable) {
    // Best effort: the replacement is hidden or a system file as the file it replaces was.
    const DWORD kept = oldAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    if (kept != 0) ::SetFileAttributesW(tempPath.c_str(), kept);
  }
  ok = ok && !StepFails(AtomicWriteStep::Rename) &&
       ::MoveFileExW(tempPath.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | (toDisk ? MOVEFILE_WRITE_THROUGH : 0)) != 0;
  // Any step that failed after the creation ends here, and the temporary file is removed.
  if (!ok) {
    ::SetFileAttributesW(tempPath.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(tempPath.c_str());
    return AtomicWriteStatus::WriteFailed;
  }
  return AtomicWriteStatus::Written;
}

}  // namespace

AtomicWriteStatus WriteFileAtomically(const std::string& cp932Path, std::string_view bytes) {
  return WriteFileAtomically(cp932Path, std::span<const std::string_view>(&bytes, 1));
}

AtomicWriteStatus WriteFileAtomically(const std::string& cp932Path, std::span<const std::string_view> pieces) {
  std::wstring path;
  // A path that does not convert is reported before any file is touched.
  if (!WidePathOf(cp932Path, path)) return AtomicWriteStatus::CannotCreate;
  return WriteWideFileAtomically(path, pieces, AtomicFlush::ToDisk);
}

AtomicWriteStatus WriteFsFileAtomically(const std::string& fsPath, std::string_view bytes, AtomicFlush flush) {
  return WriteFsFileAtomically(fsPath, std::span<const std::string_view>(&bytes, 1), flush);
}

AtomicWriteStatus WriteFsFileAtomically(const std::string& fsPath, std::span<const std::string_view> pieces,
                                        AtomicFlush flush) {
  std::wstring path;
  if (fsPath.empty() || !Utf8ToWide(fsPath, path)) return AtomicWriteStatus::CannotCreate;
  return WriteWideFileAtomically(path, pieces, flush);
}

}  // namespace platform
