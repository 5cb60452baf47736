// A new file beside a file it is to replace, shared by the replacing writes
// (atomic_file.h) and the passing files (passing_file.h): the file behind a
// symbolic link, whether an existing target may be replaced, a new file in
// the target's folder under a name nobody else uses, and the writing of all
// of its bytes. For the platform's own files only.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <span>
#include <string>
#include <string_view>

namespace platform::beside {

// What an existing target is: only a plain file the process may write (on
// Windows: a writable file on a disk) may be replaced. A folder or a device
// never is, and a read-only file stays read-only.
enum class TargetKind { Missing, Replaceable, Refused };

#ifdef _WIN32
// Follows a symbolic link to the file it names, so that the link stays and
// the file behind it is replaced. A dangling link is replaced itself.
std::wstring ResolvedTarget(const std::wstring& path);
// Everything up to and including the last separator or drive colon, or ""
// for a bare name.
std::wstring FolderPartOf(const std::wstring& path);
// attributes: the existing target's, for the replacement to keep.
TargetKind KindOf(const std::wstring& target, DWORD& attributes);
// A new, empty file in folder (as FolderPartOf gives it), open for writing;
// INVALID_HANDLE_VALUE when none could be made.
HANDLE CreateNewBeside(const std::wstring& folder, std::wstring& path);
// Writes every byte; false when a write fails or writes nothing.
bool WriteAll(HANDLE h, std::string_view bytes);
#else
std::string ResolvedTarget(const std::string& fsPath);
// Everything up to and including the last slash, or "" for a bare name.
std::string FolderPartOf(const std::string& fsPath);
// old: the existing target's status, for the replacement to look like it.
TargetKind KindOf(const std::string& target, struct stat& old);
// A new, empty file in folder, open for writing; -1 when none could be made.
int CreateNewBeside(const std::string& folder, std::string& path);
// Writes every byte, again after an interruption; false when a write fails
// or writes nothing.
bool WriteAll(int fd, std::string_view bytes);
// The same for pieces, in order, gathered into few system calls: a file
// made of hundreds of pieces took one call for each.
bool WriteAll(int fd, std::span<const std::string_view> pieces);
#endif

}  // namespace platform::beside
