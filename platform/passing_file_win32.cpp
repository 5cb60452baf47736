/*
 * Puts new content in a file of its own beside the target and lets Commit rename it over the
 * target, which keeps its old content until then; OpenInPlace instead writes a new file directly
 * under its final name. No handle stays open between calls: the object keeps the path in passing_
 * and the file's identity in identity_, and Append and RemoveOwn compare that identity before they
 * write or delete. Append may follow an opening as often as needed, and Commit or Discard ends the
 * sequence by clearing passing_.
 */
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/file_beside.h"
#include "platform/passing_file.h"
#include "platform/wide_text_win32.h"

namespace platform {

namespace {

// The step that is made to fail, as its number; -1 stands for none.
std::atomic<int> gFailingStep{-1};

bool StepFails(PassingFileStep step) { return gFailingStep.load() == static_cast<int>(step); }

void Remove(const std::string& passing) {
  std::wstring path;
  if (Utf8ToWide(passing, path)) ::DeleteFileW(path.c_str());
}

bool IdentityOf(HANDLE h, std::uint64_t (&identity)[2]) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(h, &info)) return false;
  identity[0] = info.dwVolumeSerialNumber;
  // The index comes in two 32-bit halves: high 1 and low 2 give 0x100000002. It identifies a file
  // only together with the volume's serial number.
  identity[1] = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

bool IsFile(HANDLE h, const std::uint64_t (&identity)[2]) {
  std::uint64_t now[2] = {};
  return IdentityOf(h, now) && now[0] == identity[0] && now[1] == identity[1];
}

}  // namespace

void FailPassingFileStepForTesting(std::optional<PassingFileStep> step) {
  gFailingStep.store(step ? static_cast<int>(*step) : -1);
}

bool TPassingFile::Open(const std::string& fsPath) {
  // An object used again while still open first gives up its earlier file.
  Discard();
  std::wstring path;
  if (fsPath.empty() || !Utf8ToWide(fsPath, path) || StepFails(PassingFileStep::Open)) return false;
  const std::wstring target = beside::ResolvedTarget(path);
  DWORD attributes = 0;
  std::string targetUtf8;
  if (beside::KindOf(target, attributes) == beside::TargetKind::Refused || !WideToUtf8(target, targetUtf8))
    return false;
  std::wstring passing;
  HANDLE h = beside::CreateNewBeside(beside::FolderPartOf(target), passing);
  if (h == INVALID_HANDLE_VALUE) return false;
  std::string passingUtf8;
  const bool known = IdentityOf(h, identity_);
  if (!::CloseHandle(h) || !known || !WideToUtf8(passing, passingUtf8)) {
    ::DeleteFileW(passing.c_str());
    return false;
  }
  passing_ = std::move(passingUtf8);
  target_ = std::move(targetUtf8);
  inPlace_ = false;
  return true;
}

bool TPassingFile::OpenInPlace(const std::string& fsPath) {
  Discard();
  std::wstring path;
  if (fsPath.empty() || !Utf8ToWide(fsPath, path) || StepFails(PassingFileStep::Open)) return false;
  // Made new: an existing file is left alone.
  HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool known = IdentityOf(h, identity_);
  // Closing comes first in the condition, so that it happens even when the identity could not be
  // read. The handle shares nothing, and DeleteFileW would fail while it is open.
  if (!::CloseHandle(h) || !known) {
    ::DeleteFileW(path.c_str());
    return false;
  }
  passing_ = fsPath;
  target_.clear();
  inPlace_ = true;
  return true;
}

void TPassingFile::RemoveOwn() {
  std::wstring path;
  if (!Utf8ToWide(passing_, path)) return;
  // A link found under the name is opened itself, not followed, so it does not pass for the file
  // it points to.
  HANDLE h = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  const bool own = IsFile(h, identity_);
  ::CloseHandle(h);
  if (own) ::DeleteFileW(path.c_str());
}

bool TPassingFile::Append(std::string_view bytes) { return Append(std::span<const std::string_view>(&bytes, 1)); }

bool TPassingFile::Append(std::span<const std::string_view> pieces) {
  std::wstring passing;
  if (!IsOpen() || StepFails(PassingFileStep::Append) || !Utf8ToWide(passing_, passing)) return false;
  // With FILE_APPEND_DATA and no FILE_WRITE_DATA, writes land at the end of the file, so a fresh
  // handle for each call continues after the earlier pieces.
  HANDLE h = ::CreateFileW(passing.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool written = IsFile(h, identity_);
  // The first failure skips the remaining pieces, but those already written stay in the file.
  for (std::string_view bytes : pieces) written = written && beside::WriteAll(h, bytes);
  return ::CloseHandle(h) != 0 && written;
}

bool TPassingFile::Commit() {
  if (!IsOpen()) return false;
  // The content already stands under its final name, so success only means forgetting the path.
  if (inPlace_) {
    const bool ended = !StepFails(PassingFileStep::Commit);
    if (!ended) RemoveOwn();
    passing_.clear();
    return ended;
  }
  std::wstring passing, target;
  const bool renamed = !StepFails(PassingFileStep::Commit) && Utf8ToWide(passing_, passing) &&
                       Utf8ToWide(target_, target) &&
                       ::MoveFileExW(passing.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
  if (!renamed) Remove(passing_);
  // Cleared after a failure too: another attempt has to start again from Open.
  passing_.clear();
  return renamed;
}

void TPassingFile::Discard() {
  if (!IsOpen()) return;
  RemoveOwn();
  passing_.clear();
}

}  // namespace platform
