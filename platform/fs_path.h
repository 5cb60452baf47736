// A file-system path from its file-system name (UTF-8 on both systems), and
// a path's name. The narrow std::filesystem forms read and write the ANSI
// code page on Windows, which turns a Japanese folder name given in UTF-8
// into another name; these convert UTF-8 to and from UTF-16 there and keep
// the bytes on Linux.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

inline std::filesystem::path FsPath(std::string_view fsName) {
  return std::filesystem::path(std::u8string(fsName.begin(), fsName.end()));
}

inline std::string FsNameOf(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

}  // namespace platform
