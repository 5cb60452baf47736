// Conversion between the program's text (CP932 bytes) and the outside world:
// file-system names (UTF-8 on Linux) and UTF-8 for terminals and displays.
// Nothing else in the program converts text.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// A file name as the program holds it (CP932) to the name the file system
// uses. False when the bytes are not valid CP932.
bool Cp932ToFsName(std::string_view cp932, std::string& fsName);

// A file-system name to CP932. False when CP932 cannot represent it.
bool FsNameToCp932(std::string_view fsName, std::string& cp932);

// CP932 text to UTF-8 for display; a byte that is not valid CP932 becomes U+FFFD.
std::string Cp932ToUtf8(std::string_view cp932);

// UTF-8 text (typed by the user) to CP932; characters CP932 lacks become '?'.
std::string Utf8ToCp932(std::string_view utf8);

}  // namespace platform
