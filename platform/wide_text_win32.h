// UTF-16, the Win32 API's text, to and from the program's CP932 and the
// UTF-8 of file-system names. Only the *_win32.cpp files use it.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// CP932 bytes to UTF-16 as the code page reads them (an NEC-selected IBM code
// reads as its character); false, with wide empty, for bytes that are not
// CP932. For display.
bool Cp932ToWide(std::string_view cp932, std::wstring& wide);

// CP932 bytes to UTF-16, exactly: false, with wide empty, when the bytes are
// not valid CP932 or do not come back as the same bytes (codepage.h tells why).
bool Cp932ToWideExact(std::string_view cp932, std::wstring& wide);

// UTF-16 to CP932, exactly: false, with cp932 empty, when the code page lacks
// a character or would best-fit it to another one (WC_NO_BEST_FIT_CHARS), or
// when the bytes do not read back as the same UTF-16.
bool WideToCp932Exact(std::wstring_view wide, std::string& cp932);

// UTF-8 and UTF-16 of the same text; false, with the output empty, for an
// invalid sequence (a lone surrogate in a name, a cut UTF-8 character).
bool Utf8ToWide(std::string_view utf8, std::wstring& wide);
bool WideToUtf8(std::wstring_view wide, std::string& utf8);

// UTF-8 to UTF-16 that never fails: an invalid sequence becomes U+FFFD.
std::wstring Utf8ToWideLenient(std::string_view utf8);

// UTF-16 to CP932 with the code page's best fit (¥ to '\\', é to 'e'?) and
// '?' for what it lacks. For display and find text only, never a name.
std::string WideToCp932Lenient(std::wstring_view wide);

// UTF-16 to UTF-8 that never fails: a lone surrogate becomes U+FFFD. For
// naming a file in a message only.
std::string WideToUtf8Lenient(std::wstring_view wide);

// A CP932 path for the wide-character API; false when it is not exact CP932.
inline bool WidePathOf(std::string_view cp932Path, std::wstring& wide) {
  return !cp932Path.empty() && Cp932ToWideExact(cp932Path, wide);
}

}  // namespace platform
