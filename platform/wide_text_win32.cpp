// The conversions through MultiByteToWideChar and WideCharToMultiByte on code
// page 932 and CP_UTF8.
#include <windows.h>

#include <climits>
#include <utility>

#include "platform/wide_text_win32.h"

namespace platform {
namespace {

constexpr UINT kCp932 = 932;

// The bytes 0x80, 0xA0 and 0xFD..0xFF are single-byte codes that Windows
// maps to U+0080 and private-use characters, while the code page's published
// table (and so the Linux side, glibc's CP932) has no character there. They
// are refused on both systems, so that a drawing's name is taken or refused
// alike wherever the program runs.
bool IsUnmappedSingleByte(unsigned char b) { return b == 0x80 || b == 0xA0 || b >= 0xFD; }

bool IsCp932LeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

bool HasUnmappedSingleByte(std::string_view cp932) {
  for (std::size_t i = 0; i < cp932.size(); ++i) {
    const auto b = static_cast<unsigned char>(cp932[i]);
    if (IsCp932LeadByte(b)) {
      ++i;  // a second byte may be any value
    } else if (IsUnmappedSingleByte(b)) {
      return true;
    }
  }
  return false;
}

bool FitsInt(std::size_t n) { return n <= static_cast<std::size_t>(INT_MAX); }

// MultiByteToWideChar over all of in; false on an invalid sequence when flags
// ask for MB_ERR_INVALID_CHARS.
bool ToWide(UINT codePage, DWORD flags, std::string_view in, std::wstring& out) {
  out.clear();
  if (in.empty()) return true;
  if (!FitsInt(in.size())) return false;
  const int inLen = static_cast<int>(in.size());
  const int n = ::MultiByteToWideChar(codePage, flags, in.data(), inLen, nullptr, 0);
  if (n <= 0) return false;
  out.resize(static_cast<std::size_t>(n));
  if (::MultiByteToWideChar(codePage, flags, in.data(), inLen, out.data(), n) != n) {
    out.clear();
    return false;
  }
  return true;
}

// WideCharToMultiByte over all of in. With usedDefault given (code page 932),
// it tells whether a character had no code and became the default '?'.
bool FromWide(UINT codePage, DWORD flags, std::wstring_view in, std::string& out, BOOL* usedDefault) {
  out.clear();
  if (in.empty()) return true;
  if (!FitsInt(in.size())) return false;
  const int inLen = static_cast<int>(in.size());
  // CP_UTF8 takes no default character; code page 932 writes '?' for what it lacks.
  const char* defaultChar = codePage == CP_UTF8 ? nullptr : "?";
  const int n = ::WideCharToMultiByte(codePage, flags, in.data(), inLen, nullptr, 0, defaultChar, usedDefault);
  if (n <= 0) return false;
  out.resize(static_cast<std::size_t>(n));
  if (::WideCharToMultiByte(codePage, flags, in.data(), inLen, out.data(), n, defaultChar, usedDefault) != n) {
    out.clear();
    return false;
  }
  return true;
}

}  // namespace

bool Cp932ToWide(std::string_view cp932, std::wstring& wide) {
  if (!HasUnmappedSingleByte(cp932) && ToWide(kCp932, MB_ERR_INVALID_CHARS, cp932, wide)) return true;
  wide.clear();
  return false;
}

bool Cp932ToWideExact(std::string_view cp932, std::wstring& wide) {
  std::string back;
  BOOL usedDefault = FALSE;
  if (!HasUnmappedSingleByte(cp932) && ToWide(kCp932, MB_ERR_INVALID_CHARS, cp932, wide) &&
      FromWide(kCp932, WC_NO_BEST_FIT_CHARS, wide, back, &usedDefault) && !usedDefault && back == cp932) {
    return true;
  }
  wide.clear();
  return false;
}

bool WideToCp932Exact(std::wstring_view wide, std::string& cp932) {
  std::wstring back;
  BOOL usedDefault = FALSE;
  if (FromWide(kCp932, WC_NO_BEST_FIT_CHARS, wide, cp932, &usedDefault) && !usedDefault &&
      !HasUnmappedSingleByte(cp932) && ToWide(kCp932, MB_ERR_INVALID_CHARS, cp932, back) && back == wide) {
    return true;
  }
  cp932.clear();
  return false;
}

bool Utf8ToWide(std::string_view utf8, std::wstring& wide) { return ToWide(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, wide); }

bool WideToUtf8(std::wstring_view wide, std::string& utf8) {
  return FromWide(CP_UTF8, WC_ERR_INVALID_CHARS, wide, utf8, nullptr);
}

std::wstring Utf8ToWideLenient(std::string_view utf8) {
  std::wstring wide;
  ToWide(CP_UTF8, 0, utf8, wide);
  return wide;
}

std::string WideToCp932Lenient(std::wstring_view wide) {
  // The one-way characters of the code page's published table become the
  // characters their codes read back as (¥ U+00A5 is written as 0x5C, so it
  // becomes '\'); everything else the code page lacks becomes '?'. The
  // system's own best fit would go further (é to 'e'), and text would then
  // convert differently on Windows and Linux.
  static constexpr std::pair<wchar_t, wchar_t> kOneWay[] = {
      {0x00A5, 0x005C}, {0x203E, 0x007E}, {0x301C, 0xFF5E}, {0x2014, 0x2015}, {0x2212, 0xFF0D},
      {0x2016, 0x2225}, {0x00A2, 0xFFE0}, {0x00A3, 0xFFE1}, {0x00AC, 0xFFE2}};
  std::wstring mapped(wide);
  for (wchar_t& ch : mapped) {
    for (const auto& [from, to] : kOneWay) {
      if (ch == from) ch = to;
    }
  }
  std::string cp932;
  BOOL usedDefault = FALSE;
  FromWide(kCp932, WC_NO_BEST_FIT_CHARS, mapped, cp932, &usedDefault);
  return cp932;
}

std::string WideToUtf8Lenient(std::wstring_view wide) {
  std::string utf8;
  FromWide(CP_UTF8, 0, wide, utf8, nullptr);
  return utf8;
}

}  // namespace platform
