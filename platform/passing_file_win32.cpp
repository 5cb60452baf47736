#include <windows.h>

#include <atomic>
#include <string>

#include "platform/file_beside.h"
#include "platform/passing_file.h"
#include "platform/wide_text_win32.h"

namespace platform {

namespace {

std::atomic<int> gFailingStep{-1};

bool StepFails(PassingFileStep step) { return gFailingStep.load() == static_cast<int>(step); }

void Remove(const std::string& passing) {
  std::wstring path;
  if (Utf8ToWide(passing, path)) ::DeleteFileW(path.c_str());
}

}  // namespace

void FailPassingFileStepForTesting(std::optional<PassingFileStep> step) {
  gFailingStep.store(step ? static_cast<int>(*step) : -1);
}

bool TPassingFile::Open(const std::string& fsPath) {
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
  if (!::CloseHandle(h) || !WideToUtf8(passing, passingUtf8)) {
    ::DeleteFileW(passing.c_str());
    return false;
  }
  passing_ = std::move(passingUtf8);
  target_ = std::move(targetUtf8);
  return true;
}

bool TPassingFile::Append(std::string_view bytes) { return Append(std::span<const std::string_view>(&bytes, 1)); }

bool TPassingFile::Append(std::span<const std::string_view> pieces) {
  std::wstring passing;
  if (!IsOpen() || StepFails(PassingFileStep::Append) || !Utf8ToWide(passing_, passing)) return false;
  HANDLE h =
      ::CreateFileW(passing.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool written = true;
  for (std::string_view bytes : pieces) {
    while (written && !bytes.empty()) {
      const DWORD ask = bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
      DWORD done = 0;
      written = ::WriteFile(h, bytes.data(), ask, &done, nullptr) && done != 0;
      if (written) bytes.remove_prefix(done);
    }
  }
  return ::CloseHandle(h) != 0 && written;
}

bool TPassingFile::Commit() {
  if (!IsOpen()) return false;
  std::wstring passing, target;
  const bool renamed = !StepFails(PassingFileStep::Commit) && Utf8ToWide(passing_, passing) &&
                       Utf8ToWide(target_, target) &&
                       ::MoveFileExW(passing.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
  if (!renamed) Remove(passing_);
  passing_.clear();
  return renamed;
}

void TPassingFile::Discard() {
  if (!IsOpen()) return;
  Remove(passing_);
  passing_.clear();
}

}  // namespace platform
