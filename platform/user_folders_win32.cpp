#include <windows.h>

#include "platform/user_folders.h"
#include "platform/wide_text_win32.h"

namespace platform {

namespace {

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

bool FolderWritable(const std::string& cp932Folder) {
  std::wstring folder;
  if (!WidePathOf(cp932Folder, folder)) return false;
  if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
  // The rights of a folder are the system's to judge: a file that is made
  // and deleted again at once answers for them (a protected Program Files
  // folder refuses it without elevation).
  const std::wstring probe = folder + L"tessaro-write-probe.tmp";
  const HANDLE h = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(h);
  return true;
}

std::string UserConfigFolder() {
  std::wstring folder(MAX_PATH, L'\0');
  DWORD n = ::GetEnvironmentVariableW(L"APPDATA", folder.data(), static_cast<DWORD>(folder.size()));
  if (n >= folder.size()) {
    folder.resize(n);
    n = ::GetEnvironmentVariableW(L"APPDATA", folder.data(), static_cast<DWORD>(folder.size()));
  }
  if (n == 0 || n >= folder.size()) return {};
  folder.resize(n);
  if (folder.back() != L'\\') folder += L'\\';
  std::string cp932;
  if (!WideToCp932Exact(folder, cp932)) return {};
  return cp932;
}

bool MakeFolders(const std::string& cp932Folder) {
  std::wstring folder;
  if (!WidePathOf(cp932Folder, folder)) return false;
  while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  if (IsFolder(folder)) return true;
  for (std::size_t sep = folder.find_first_of(L"\\/", 3);; sep = folder.find_first_of(L"\\/", sep + 1)) {
    // A folder that is there is not made again: C:\Users and the like
    // refuse the attempt with "access denied".
    const std::wstring part = folder.substr(0, sep);
    if (!IsFolder(part) && !::CreateDirectoryW(part.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
      return false;
    if (sep == std::wstring::npos) break;
  }
  return IsFolder(folder);
}

}  // namespace platform
