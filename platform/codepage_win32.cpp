// CP932 conversion through the system's code page 932. File-system names are
// held as the UTF-8 of their UTF-16 form, as on Linux, so that the command
// line, the folder listings and the messages carry one kind of name.
#include "platform/codepage.h"
#include "platform/wide_text_win32.h"

namespace platform {
namespace {

bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

}  // namespace

bool Cp932ToFsName(std::string_view cp932, std::string& fsName) {
  std::wstring wide;
  if (Cp932ToWideExact(cp932, wide) && WideToUtf8(wide, fsName)) return true;
  fsName.clear();
  return false;
}

bool FsNameToCp932(std::string_view fsName, std::string& cp932) {
  std::wstring wide;
  if (Utf8ToWide(fsName, wide) && WideToCp932Exact(wide, cp932)) return true;
  cp932.clear();
  return false;
}

bool Utf8ToCp932Exact(std::string_view utf8, std::string& cp932) { return FsNameToCp932(utf8, cp932); }

std::string Cp932ToUtf8(std::string_view cp932) {
  std::wstring wide;
  if (Cp932ToWide(cp932, wide)) return WideToUtf8Lenient(wide);
  // Character by character, with U+FFFD for a byte that starts no character
  // and the walk going on at the next byte, as the Linux side does.
  std::string out;
  std::size_t i = 0;
  while (i < cp932.size()) {
    const std::size_t len = IsLeadByte(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size() ? 2 : 1;
    if (Cp932ToWide(cp932.substr(i, len), wide)) {
      out += WideToUtf8Lenient(wide);
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      i += 1;
    }
  }
  return out;
}

std::string Utf8ToCp932(std::string_view utf8) { return WideToCp932Lenient(Utf8ToWideLenient(utf8)); }

}  // namespace platform
