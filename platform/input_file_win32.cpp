#include <windows.h>

#include <climits>
#include <cstdint>

#include "platform/input_file.h"
#include "platform/wide_text_win32.h"

namespace platform {

InputFile::~InputFile() { Close(); }

bool InputFile::Open(const std::string& cp932Path) {
  Close();
  std::wstring path;
  if (!WidePathOf(cp932Path, path)) return false;
  // Other programs may go on writing, renaming or deleting the drawing while
  // it is read, as the CAD program itself lets them. A folder is refused by
  // the open itself (no backup semantics).
  HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  // A device (CON, NUL, COM1, a pipe) named like a drawing would block a read
  // or never end: only a file on a disk is read.
  LARGE_INTEGER size{};
  if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileSizeEx(h, &size) || size.QuadPart < 0) {
    ::CloseHandle(h);
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  size_ = static_cast<std::uint64_t>(size.QuadPart);
  // A file with a view cannot be shortened on Windows (SetEndOfFile fails),
  // but a page that cannot be read in, from a network share that goes away
  // or a drive that is pulled, would end the program: only files on local
  // fixed disks are viewed, the others are read.
  wchar_t volume[MAX_PATH + 1];
  viewable_ = ::GetVolumePathNameW(path.c_str(), volume, MAX_PATH + 1) && ::GetDriveTypeW(volume) == DRIVE_FIXED;
  return true;
}

void InputFile::Close() {
  Unmap();
  if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = -1;
  size_ = 0;
  viewable_ = false;
}

bool InputFile::Rewind() {
  LARGE_INTEGER start{};
  return handle_ != -1 && ::SetFilePointerEx(reinterpret_cast<HANDLE>(handle_), start, nullptr, FILE_BEGIN) != 0;
}

std::size_t InputFile::Read(void* dst, std::size_t n) {
  if (handle_ == -1) return 0;
  auto* out = static_cast<char*>(dst);
  std::size_t done = 0;
  while (done < n) {
    const std::size_t left = n - done;
    const DWORD ask = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
    DWORD got = 0;
    if (!::ReadFile(reinterpret_cast<HANDLE>(handle_), out + done, ask, &got, nullptr) || got == 0) break;
    done += got;
  }
  return done;
}

const std::uint8_t* InputFile::Map() {
  if (view_ != nullptr) return view_;
  if (!viewable_ || size_ == 0 || size_ > SIZE_MAX / 2) return nullptr;
  HANDLE mapping = ::CreateFileMappingW(reinterpret_cast<HANDLE>(handle_), nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (mapping == nullptr) return nullptr;
  void* p = ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(size_));
  if (p == nullptr) {
    ::CloseHandle(mapping);
    return nullptr;
  }
  view_ = static_cast<const std::uint8_t*>(p);
  viewGuard_ = reinterpret_cast<std::intptr_t>(mapping);
  return view_;
}

// The view keeps the file at its size; see Open for the drives viewed.
std::uint64_t InputFile::IntactBytes() const { return size_; }

// The system trims the pages of a view from the working set by itself.
void InputFile::ReleaseViewBefore(std::uint64_t) {}

void InputFile::Unmap() {
  if (view_ == nullptr) return;
  ::UnmapViewOfFile(view_);
  ::CloseHandle(reinterpret_cast<HANDLE>(viewGuard_));
  view_ = nullptr;
  viewGuard_ = -1;
}

}  // namespace platform
