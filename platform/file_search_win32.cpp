// Folder listings with the Win32 find handle, in the file system's own order
// (NTFS keeps names sorted its way; the program does not sort on Windows).
#include <windows.h>

#include "platform/codepage.h"
#include "platform/file_search.h"
#include "platform/wide_text_win32.h"

namespace platform {
namespace {

// The DOS volume-label attribute (faVolumeID). Win32 defines no name for the
// bit, but a find may still report it on a FAT volume's label entry, which is
// no file.
constexpr DWORD kVolumeLabelAttribute = 0x08;

// Closes the find handle on every way out.
class FindHandle {
 public:
  FindHandle(const std::wstring& pattern, WIN32_FIND_DATAW& data) : h_(::FindFirstFileW(pattern.c_str(), &data)) {}
  ~FindHandle() {
    if (h_ != INVALID_HANDLE_VALUE) ::FindClose(h_);
  }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  bool Valid() const { return h_ != INVALID_HANDLE_VALUE; }
  bool Next(WIN32_FIND_DATAW& data) { return ::FindNextFileW(h_, &data) != 0; }

 private:
  HANDLE h_;
};

// What the handle of an opened file or folder tells, links followed.
struct OpenedInfo {
  DWORD Attributes = 0;
  std::uint64_t Size = 0;
  FILETIME LastWrite{};
  FolderIdentity Identity;
};

bool InfoOf(const std::wstring& path, OpenedInfo& info) {
  // No access asked, only the attributes: opens what another program holds
  // open for writing too. Backup semantics opens a folder as well.
  HANDLE h = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION bhfi{};
  const bool ok = ::GetFileInformationByHandle(h, &bhfi) != 0;
  ::CloseHandle(h);
  if (!ok) return false;
  info.Attributes = bhfi.dwFileAttributes;
  info.Size = (static_cast<std::uint64_t>(bhfi.nFileSizeHigh) << 32) | bhfi.nFileSizeLow;
  info.LastWrite = bhfi.ftLastWriteTime;
  info.Identity = {bhfi.dwVolumeSerialNumber,
                   (static_cast<std::uint64_t>(bhfi.nFileIndexHigh) << 32) | bhfi.nFileIndexLow};
  return true;
}

WriteTime WriteTimeOf(const FILETIME& utc) {
  // The local time of that date, with the daylight-saving rule of that date
  // (as localtime does), not the bias of today that FileTimeToLocalFileTime uses.
  WriteTime t;
  SYSTEMTIME universal{};
  SYSTEMTIME local{};
  if (!::FileTimeToSystemTime(&utc, &universal) || !::SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local)) {
    return t;
  }
  t.Year = local.wYear;
  t.Month = local.wMonth;
  t.Day = local.wDay;
  t.Hour = local.wHour;
  t.Minute = local.wMinute;
  t.Second = local.wSecond - local.wSecond % 2;
  return t;
}

bool EndsFolderPart(wchar_t c) { return c == L'\\' || c == L'/' || c == L':'; }

}  // namespace

bool ListFolderEntries(const std::string& cp932Folder, std::vector<FolderEntry>& entries, FolderListingNotes* notes) {
  entries.clear();
  if (notes != nullptr) *notes = {};
  std::wstring folder;
  if (!WidePathOf(cp932Folder, folder)) return false;
  if (!EndsFolderPart(folder.back())) folder += L'\\';
  WIN32_FIND_DATAW data{};
  FindHandle find(folder + L"*", data);
  if (!find.Valid()) return false;
  const std::string fsFolder = WideToUtf8Lenient(folder);
  do {
    if (notes != nullptr) ++notes->EntriesMet;
    const std::wstring_view wideName = data.cFileName;
    if (wideName == L"." || wideName == L"..") continue;
    if ((data.dwFileAttributes & kVolumeLabelAttribute) != 0) continue;
    FolderEntry entry;
    const bool representable = WideToCp932Exact(wideName, entry.Name);
    if (!representable && notes == nullptr) continue;
    DWORD attributes = data.dwFileAttributes;
    std::uint64_t size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    FILETIME lastWrite = data.ftLastWriteTime;
    OpenedInfo opened;
    const bool isLink = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    entry.IsFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (isLink || (entry.IsFolder && representable)) {
      // A link is taken as what it points to, and left out when that cannot
      // be examined (a dangling link); a folder's identity lets a walk tell
      // that it has been there before.
      if (!InfoOf(folder + std::wstring(wideName), opened)) continue;
      if (isLink) {
        attributes = (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) | opened.Attributes;
        size = opened.Size;
        lastWrite = opened.LastWrite;
        entry.IsFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      }
    }
    entry.IsHidden = (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
    entry.IsSystem = (attributes & (FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE)) != 0;
    if (!representable) {
      const std::string fsName = WideToUtf8Lenient(wideName);
      notes->Unrepresentable.push_back(
          {fsFolder + fsName, Utf8ToCp932(fsName), entry.IsHidden, entry.IsSystem, entry.IsFolder});
      continue;
    }
    entry.IsReadOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    entry.IsArchive = (attributes & FILE_ATTRIBUTE_ARCHIVE) != 0;
    entry.Size = entry.IsFolder ? 0 : size;
    entry.LastWrite = WriteTimeOf(lastWrite);
    if (entry.IsFolder) entry.Identity = opened.Identity;
    entries.push_back(std::move(entry));
  } while (find.Next(data));
  return true;
}

bool FolderIdentityOf(const std::string& cp932Folder, FolderIdentity& identity) {
  std::wstring path;
  OpenedInfo info;
  if (!WidePathOf(cp932Folder, path) || !InfoOf(path, info) || (info.Attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return false;
  }
  identity = info.Identity;
  return true;
}

bool FileExists(const std::string& cp932Path) {
  std::wstring path;
  if (!WidePathOf(cp932Path, path)) return false;
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool FolderExists(const std::string& cp932Path) {
  std::wstring path;
  if (!WidePathOf(cp932Path, path)) return false;
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    if (path.size() >= 32768) return {};  // longer than any Win32 path
    path.resize(path.size() * 2);         // cut short: ask again with more room
  }
  std::string cp932;
  if (!WideToCp932Exact(path, cp932)) return {};
  return cp932;
}

}  // namespace platform
