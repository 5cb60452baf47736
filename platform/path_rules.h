// How a path is cut into folders and names. On Windows the separator is the
// backslash and a drive colon also ends a folder part; both are looked for only
// at positions that are not the second byte of a CP932 double-byte character,
// so "表" (0x95 0x5C) never ends a folder. On Linux the separator is '/', and
// '\\' and ':' are ordinary name characters.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

struct PathRules {
  char Separator;
  bool DriveColonEndsFolder;
};

inline constexpr PathRules kWindowsPathRules{'\\', true};
inline constexpr PathRules kPosixPathRules{'/', false};

#ifdef _WIN32
inline constexpr PathRules kNativePathRules = kWindowsPathRules;
#else
inline constexpr PathRules kNativePathRules = kPosixPathRules;
#endif

inline constexpr char kPathSeparator = kNativePathRules.Separator;

// CP932 lead bytes as the system's code page defines them.
constexpr bool IsPathLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// True for a byte that ends a folder part: the separator, and on Windows the
// drive colon. Only meaningful at a position that starts a character.
constexpr bool IsPathBreak(unsigned char b, PathRules rules = kNativePathRules) {
  return b == static_cast<unsigned char>(rules.Separator) || (rules.DriveColonEndsFolder && b == ':');
}

// Index of the last path break in path that starts a character, or npos.
constexpr std::size_t LastPathBreak(std::string_view path, PathRules rules = kNativePathRules) {
  std::size_t found = std::string_view::npos;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto b = static_cast<unsigned char>(path[i]);
    if (IsPathLeadByte(b) && i + 1 < path.size()) {
      ++i;  // the second byte is never a break
    } else if (IsPathBreak(b, rules)) {
      found = i;
    }
  }
  return found;
}

// True when the last character of path is the separator (not a second byte).
constexpr bool EndsWithPathSeparator(std::string_view path, PathRules rules = kNativePathRules) {
  const std::size_t at = LastPathBreak(path, rules);
  return at != std::string_view::npos && at + 1 == path.size() && path[at] == rules.Separator;
}

}  // namespace platform

// The search runs and the command-line lister build paths with these directly.
using platform::EndsWithPathSeparator;
using platform::kPathSeparator;
