#include <windows.h>

#include "platform/file_identity.h"
#include "platform/wide_text_win32.h"

namespace platform {

namespace {
// FILETIME counts 100 ns steps from 1601.
constexpr std::int64_t kFileTimeTo1970 = 116444736000000000LL;

std::int64_t Ns(std::int64_t ticks) { return (ticks - kFileTimeTo1970) * 100; }

std::int64_t Ns(const FILETIME& t) {
  return Ns(static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime));
}
}  // namespace

bool FileIdentityOf(const std::string& cp932Path, TFileIdentity& identity) {
  std::wstring path;
  if (!WidePathOf(cp932Path, path)) return false;
  // Opened for its attributes only (no read access), sharing everything, so
  // that nobody else's open is disturbed.
  HANDLE h = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool ok = ::GetFileType(h) == FILE_TYPE_DISK && ::GetFileInformationByHandle(h, &info) &&
                  (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  // The change time moves with every write and attribute change, even when
  // a program sets the last write time back; not every file system keeps it.
  FILE_BASIC_INFO basic{};
  const bool changeTime = ok && ::GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic);
  ::CloseHandle(h);
  if (!ok) return false;
  identity.Size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  identity.WriteTimeNs = Ns(info.ftLastWriteTime);
  identity.ChangeTimeNs = changeTime ? Ns(basic.ChangeTime.QuadPart) : identity.WriteTimeNs;
  identity.Volume = info.dwVolumeSerialNumber;
  identity.FileId = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

std::int64_t NowNs() {
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  return Ns(now);
}

}  // namespace platform
