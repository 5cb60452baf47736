/*
 * Supplies the Windows steps for putting a new file next to the one it will replace. The link is
 * resolved first, because both the check of the target and the folder for the new file depend on
 * the resolved path. CreateNewBeside returns an open handle that the caller must close, and
 * WriteAll fills it.
 */
#include <atomic>

#include "platform/file_beside.h"

namespace platform::beside {

namespace {

// One counter for every new file of the process, so that no two of its
// threads try the same name.
std::atomic<unsigned> gCounter{0};

}  // namespace

std::wstring ResolvedTarget(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return path;
  // No access rights are needed to ask for the name, and the backup flag lets a link to a folder
  // be opened as well.
  HANDLE h = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return path;
  std::wstring resolved(MAX_PATH, L'\0');
  DWORD n = ::GetFinalPathNameByHandleW(h, resolved.data(), static_cast<DWORD>(resolved.size()), FILE_NAME_NORMALIZED);
  // When the buffer is too small the call returns the size needed with the terminator, otherwise
  // the length without it. A 300-character path first gives 301, then 300 in the resized buffer,
  // so n below the size means success.
  if (n >= resolved.size()) {
    resolved.resize(n);
    n = ::GetFinalPathNameByHandleW(h, resolved.data(), static_cast<DWORD>(resolved.size()), FILE_NAME_NORMALIZED);
  }
  ::CloseHandle(h);
  if (n == 0 || n >= resolved.size()) return path;
  resolved.resize(n);
  return resolved;
}

std::wstring FolderPartOf(const std::wstring& path) {
  // The colon counts too: "C:x.txt" gives "C:", which keeps the drive's current folder.
  const auto at = path.find_last_of(L"\\/:");
  return at == std::wstring::npos ? std::wstring() : path.substr(0, at + 1);
}

TargetKind KindOf(const std::wstring& target, DWORD& attributes) {
  attributes = ::GetFileAttributesW(target.c_str());
  // A missing folder gives a different error code and is therefore Refused, not Missing.
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return ::GetLastError() == ERROR_FILE_NOT_FOUND ? TargetKind::Missing : TargetKind::Refused;
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DEVICE)) != 0)
    return TargetKind::Refused;
  HANDLE h = ::CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return TargetKind::Refused;
  const bool onDisk = ::GetFileType(h) == FILE_TYPE_DISK;
  ::CloseHandle(h);
  return onDisk ? TargetKind::Replaceable : TargetKind::Refused;
}

HANDLE CreateNewBeside(const std::wstring& folder, std::wstring& path) {
  const std::wstring pid = std::to_wstring(::GetCurrentProcessId());
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = folder + L".tessaro-" + pid + L"-" + std::to_wstring(gCounter.fetch_add(1)) + L".tmp";
    // Share mode 0 keeps everyone else out until the handle is closed, so a rename has to wait for
    // the close.
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) return h;
  }
  return INVALID_HANDLE_VALUE;
}

bool WriteAll(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    // WriteFile takes a 32-bit count, so larger data goes out in steps of at most 1 GiB.
    const DWORD ask = bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!::WriteFile(h, bytes.data(), ask, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace platform::beside
