// Conversion between the program's text (CP932 bytes) and the outside world:
// file-system names (UTF-8 on Linux) and UTF-8 for terminals and displays.
// Nothing else in the program converts text.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// A file name as the program holds it (CP932) to the name the file system
// uses. False, with fsName empty, when the bytes are not valid CP932 or the
// name does not convert back to the same bytes (a NEC-selected IBM code such
// as 0xED 0x40, which the code page writes as 0xFA 0x5C), so that two byte
// strings never name one file.
bool Cp932ToFsName(std::string_view cp932, std::string& fsName);

// A file-system name (a name met in a folder, a path given on the command
// line, a dialog's answer or a drop) to CP932. False, with cp932 empty, when
// CP932 cannot represent it exactly: also when the code page would turn a
// character into another one (¥ into '\', — into ―, 〜 into ～), which would
// make the name stand for another file.
bool FsNameToCp932(std::string_view fsName, std::string& cp932);

// UTF-8 text (what the user types into a folder field) to CP932, with the same
// exactness as FsNameToCp932: false, with cp932 empty, when the text does not
// convert and come back unchanged.
bool Utf8ToCp932Exact(std::string_view utf8, std::string& cp932);

// CP932 text to UTF-8 for display; a byte that is not valid CP932 becomes U+FFFD.
std::string Cp932ToUtf8(std::string_view cp932);

// UTF-8 text (typed by the user, for display and for a find) to CP932;
// characters CP932 lacks become '?' and the one-way characters become their
// look-alikes. Never for a file name: that is FsNameToCp932's work.
std::string Utf8ToCp932(std::string_view utf8);

}  // namespace platform
