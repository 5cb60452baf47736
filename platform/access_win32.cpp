/*
 * Learns whether a file can be read by opening it, and a folder by starting to list it.
 */
#include <windows.h>

#include "platform/access.h"
#include "platform/input_file.h"
#include "platform/wide_text_win32.h"

namespace platform {

bool FileReadable(const std::string& cp932Path) {
  InputFile file;
  return file.Open(cp932Path);
}

bool FolderReadable(const std::string& cp932Path) {
  std::wstring folder;
  if (!WidePathOf(cp932Path, folder)) return false;
  const wchar_t last = folder.back();
  // "C:\data" becomes "C:\data\*", but "C:" becomes "C:*", the drive's current folder, where a
  // separator would name the root.
  if (last != L'\\' && last != L'/' && last != L':') folder += L'\\';
  folder += L'*';
  WIN32_FIND_DATAW data{};
  HANDLE h = ::FindFirstFileW(folder.c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return false;
  ::FindClose(h);
  return true;
}

}  // namespace platform
