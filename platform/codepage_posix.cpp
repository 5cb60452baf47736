// CP932 conversion through glibc iconv, whose "CP932" table maps exactly like
// Windows code page 932 (0x5C is U+005C, 0x8160 is U+FF5E, NEC and IBM rows).
#include <iconv.h>

#include <cerrno>

#include "platform/codepage.h"

namespace platform {
namespace {

// One descriptor per direction and thread: iconv_t is not shareable, and
// opening one per call would cost more than most conversions.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts all of in. On a byte sequence it cannot convert it either fails
  // (replacement empty) or appends the replacement and skips skipBytes input bytes.
  bool Run(std::string_view in, std::string& out, std::string_view replacement, size_t skipBytes) {
    out.clear();
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return false;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buf[1024];
    while (srcLeft > 0) {
      char* dst = buf;
      size_t dstLeft = sizeof buf;
      size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buf, static_cast<size_t>(dst - buf));
      if (r != static_cast<size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (a sequence cut at the end): not convertible.
      if (replacement.empty()) return false;
      out.append(replacement);
      size_t skip = skipBytes;
      if (errno == EILSEQ && skipBytes == 0) {
        // A UTF-8 character: skip its lead byte and continuation bytes.
        skip = 1;
        while (skip < srcLeft && (static_cast<unsigned char>(src[skip]) & 0xC0) == 0x80) ++skip;
      }
      if (skip == 0 || skip > srcLeft) skip = srcLeft < 1 ? srcLeft : 1;
      src += skip;
      srcLeft -= skip;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
    out.append(buf, static_cast<size_t>(dst - buf));
    return true;
  }

 private:
  iconv_t cd_;
};

Converter& FromCp932() {
  thread_local Converter c("UTF-8", "CP932");
  return c;
}

Converter& ToCp932() {
  thread_local Converter c("CP932", "UTF-8");
  return c;
}

bool SevenBit(std::string_view text) {
  unsigned char any = 0;
  for (const char c : text) any |= static_cast<unsigned char>(c);
  return any < 0x80;
}

// glibc's CP932 table, like the code page itself, converts some characters
// one way only: U+00A5 ¥ to 0x5C, U+203E ‾ to 0x7E, U+301C 〜 to 0x8160 (which
// reads back as U+FF5E ～), U+2014 — to 0x815C, U+2212 − to 0x817C, and the NEC
// row 13 and NEC-selected IBM characters read back as their preferred codes.
// A name is only taken when it converts back to exactly itself, so that no
// name ever stands for another file.
bool ConvertBothWays(Converter& there, Converter& back, std::string_view in, std::string& out) {
  // Seven-bit text is the same bytes in both (every byte below 0x80 is one
  // character of its own in CP932 and in UTF-8, and maps to itself), and most
  // names and paths are such text: they need no conversion.
  if (SevenBit(in)) {
    out.assign(in);
    return true;
  }
  std::string returned;
  if (!there.Run(in, out, {}, 0) || !back.Run(out, returned, {}, 0) || returned != in) {
    out.clear();
    return false;
  }
  return true;
}

}  // namespace

bool Cp932ToFsName(std::string_view cp932, std::string& fsName) {
  return ConvertBothWays(FromCp932(), ToCp932(), cp932, fsName);
}

bool FsNameToCp932(std::string_view fsName, std::string& cp932) {
  return ConvertBothWays(ToCp932(), FromCp932(), fsName, cp932);
}

bool Utf8ToCp932Exact(std::string_view utf8, std::string& cp932) {
  return ConvertBothWays(ToCp932(), FromCp932(), utf8, cp932);
}

std::string Cp932ToUtf8(std::string_view cp932) {
  if (SevenBit(cp932)) return std::string(cp932);
  std::string out;
  FromCp932().Run(cp932, out, "\xEF\xBF\xBD", 1);
  return out;
}

std::string Utf8ToCp932(std::string_view utf8) {
  if (SevenBit(utf8)) return std::string(utf8);
  std::string out;
  ToCp932().Run(utf8, out, "?", 0);
  return out;
}

}  // namespace platform
