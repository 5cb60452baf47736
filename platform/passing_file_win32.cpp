#include <windows.h>

#include <atomic>
#include <string>

#include "platform/passing_file.h"
#include "platform/wide_text_win32.h"

namespace platform {

namespace {

std::atomic<int> gFailingStep{-1};
std::atomic<unsigned> gPassingCounter{0};

bool StepFails(PassingFileStep step) { return gFailingStep.load() == static_cast<int>(step); }

// Follows a symbolic link to the file it names, so that the link stays and
// the file behind it is replaced. A dangling link is replaced itself.
std::wstring ResolvedTarget(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return path;
  HANDLE h = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return path;
  std::wstring resolved(MAX_PATH, L'\0');
  DWORD n = ::GetFinalPathNameByHandleW(h, resolved.data(), static_cast<DWORD>(resolved.size()), FILE_NAME_NORMALIZED);
  if (n >= resolved.size()) {
    resolved.resize(n);
    n = ::GetFinalPathNameByHandleW(h, resolved.data(), static_cast<DWORD>(resolved.size()), FILE_NAME_NORMALIZED);
  }
  ::CloseHandle(h);
  if (n == 0 || n >= resolved.size()) return path;
  resolved.resize(n);
  return resolved;
}

// Whether an existing target may be replaced: only a plain, writable file
// on a disk. A folder or a device never is, and a read-only file stays so.
bool Replaceable(const std::wstring& target) {
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DEVICE)) != 0) return false;
  HANDLE h = ::CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool onDisk = ::GetFileType(h) == FILE_TYPE_DISK;
  ::CloseHandle(h);
  return onDisk;
}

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
  const std::wstring target = ResolvedTarget(path);
  std::string targetUtf8;
  if (!Replaceable(target) || !WideToUtf8(target, targetUtf8)) return false;
  const std::size_t at = target.find_last_of(L"\\/:");
  const std::wstring folder = at == std::wstring::npos ? std::wstring() : target.substr(0, at + 1);
  const std::wstring pid = std::to_wstring(::GetCurrentProcessId());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring passing =
        folder + L".tessaro-" + pid + L"-" + std::to_wstring(gPassingCounter.fetch_add(1)) + L".tmp";
    HANDLE h = ::CreateFileW(passing.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_EXISTS) continue;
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
  return false;
}

bool TPassingFile::Append(std::string_view bytes) {
  std::wstring passing;
  if (!IsOpen() || StepFails(PassingFileStep::Append) || !Utf8ToWide(passing_, passing)) return false;
  HANDLE h =
      ::CreateFileW(passing.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool written = true;
  while (written && !bytes.empty()) {
    const DWORD ask = bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
    DWORD done = 0;
    written = ::WriteFile(h, bytes.data(), ask, &done, nullptr) && done != 0;
    if (written) bytes.remove_prefix(done);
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
