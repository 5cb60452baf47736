#include <windows.h>

#include <atomic>
#include <string>

#include "platform/atomic_file.h"
#include "platform/wide_text_win32.h"

namespace platform {

namespace {

std::atomic<int> gFailingStep{-1};
std::atomic<unsigned> gTempCounter{0};

bool StepFails(AtomicWriteStep step) { return gFailingStep.load() == static_cast<int>(step); }

// The folder part of a path, for the new file: everything up to and
// including the last separator or drive colon, or "" for a bare name.
std::wstring FolderPartOf(const std::wstring& path) {
  const auto at = path.find_last_of(L"\\/:");
  return at == std::wstring::npos ? std::wstring() : path.substr(0, at + 1);
}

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

// What an existing target is: only a plain, writable file on a disk may be
// replaced. A folder or a device never is, and a read-only file stays so.
enum class TargetKind { Missing, Replaceable, Refused };

TargetKind KindOf(const std::wstring& target, DWORD& attributes) {
  attributes = ::GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? TargetKind::Missing : TargetKind::Refused;
  }
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    return TargetKind::Refused;
  }
  HANDLE h = ::CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return TargetKind::Refused;
  const bool onDisk = ::GetFileType(h) == FILE_TYPE_DISK;
  ::CloseHandle(h);
  return onDisk ? TargetKind::Replaceable : TargetKind::Refused;
}

// Creates a new, empty file beside the target under a name nobody else uses.
HANDLE CreateTempBeside(const std::wstring& folder, std::wstring& tempPath) {
  const std::wstring pid = std::to_wstring(::GetCurrentProcessId());
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = folder + L".tessaro-" + pid + L"-" + std::to_wstring(gTempCounter.fetch_add(1)) + L".tmp";
    HANDLE h = ::CreateFileW(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) return h;
  }
  return INVALID_HANDLE_VALUE;
}

bool WriteAll(HANDLE h, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const DWORD ask = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!::WriteFile(h, data, ask, &written, nullptr) || written == 0) return false;
    data += written;
    left -= written;
  }
  return true;
}

bool WriteAll(HANDLE h, std::span<const std::string_view> pieces) {
  // A failing write step lets half of the bytes reach the disk, then fails.
  std::size_t total = 0;
  for (std::string_view piece : pieces) total += piece.size();
  std::size_t allowed = StepFails(AtomicWriteStep::Write) ? total / 2 : total;
  for (std::string_view piece : pieces) {
    const std::string_view part = piece.substr(0, allowed);
    if (!WriteAll(h, part)) return false;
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
  const std::wstring target = ResolvedTarget(path);
  DWORD oldAttributes = 0;
  const TargetKind kind = KindOf(target, oldAttributes);
  if (kind == TargetKind::Refused) return AtomicWriteStatus::CannotCreate;

  if (StepFails(AtomicWriteStep::Create)) return AtomicWriteStatus::CannotCreate;
  std::wstring tempPath;
  HANDLE h = CreateTempBeside(FolderPartOf(target), tempPath);
  if (h == INVALID_HANDLE_VALUE) return AtomicWriteStatus::CannotCreate;

  bool ok = WriteAll(h, pieces);
  ok = ok && !StepFails(AtomicWriteStep::Sync) && (!toDisk || ::FlushFileBuffers(h) != 0);
  const bool closed = ::CloseHandle(h) != 0 && !StepFails(AtomicWriteStep::Close);
  ok = ok && closed;
  if (ok && kind == TargetKind::Replaceable) {
    // Best effort: the replacement is hidden or a system file as the file it replaces was.
    const DWORD kept = oldAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    if (kept != 0) ::SetFileAttributesW(tempPath.c_str(), kept);
  }
  ok = ok && !StepFails(AtomicWriteStep::Rename) &&
       ::MoveFileExW(tempPath.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | (toDisk ? MOVEFILE_WRITE_THROUGH : 0)) != 0;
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
