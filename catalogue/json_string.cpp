#include "catalogue/json_string.h"

namespace {

// How many bytes a byte takes in a JSON string: quotes and backslashes two,
// a line end two ("\n"), another control character six ("\u00XX").
constexpr unsigned char EscapedLength(unsigned char c) {
  if (c == '"' || c == '\\' || c == '\n') return 2;
  return c < 0x20 ? 6 : 1;
}

struct TEscapeTable {
  unsigned char Length[256];
  constexpr TEscapeTable() : Length() {
    for (int c = 0; c < 256; ++c) Length[c] = EscapedLength(static_cast<unsigned char>(c));
  }
};
constexpr TEscapeTable kEscapes;

}  // namespace

// The text is measured first and then written into room of exactly its
// length: an SVG picture has a quote in every attribute, too many for
// appending piece by piece.
void AppendJsonString(std::string& out, std::string_view utf8) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::size_t length = 2;
  for (const char ch : utf8) length += kEscapes.Length[static_cast<unsigned char>(ch)];
  const std::size_t start = out.size();
  out.resize(start + length);
  char* to = out.data() + start;
  *to++ = '"';
  for (const char ch : utf8) {
    const auto c = static_cast<unsigned char>(ch);
    if (kEscapes.Length[c] == 1) {
      *to++ = ch;
    } else if (c == '\n') {
      *to++ = '\\';
      *to++ = 'n';
    } else if (c == '"' || c == '\\') {
      *to++ = '\\';
      *to++ = ch;
    } else {
      *to++ = '\\';
      *to++ = 'u';
      *to++ = '0';
      *to++ = '0';
      *to++ = kDigits[c >> 4];
      *to++ = kDigits[c & 0x0F];
    }
  }
  *to = '"';
}
