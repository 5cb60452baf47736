#include "catalogue/json_string.h"

#include <cstring>

namespace {

// What a byte takes in a JSON string beyond itself: a quote, a backslash
// or a line end one more ("\n"), another control character five more
// ("\u00XX"). In arithmetic, so that the measuring loop needs no table.
constexpr std::size_t ExtraLength(unsigned char c) {
  return static_cast<std::size_t>((c == '"') | (c == '\\') | (c == '\n')) +
         static_cast<std::size_t>(c < 0x20 && c != '\n') * 5;
}

constexpr bool Plain(unsigned char c) { return c >= 0x20 && c != '"' && c != '\\'; }

}  // namespace

// The text is measured first and then written into room of exactly its
// length, the spans between the bytes to escape copied whole: the strings
// of a catalogue's pictures are tens of megabytes.
void AppendJsonString(std::string& out, std::string_view utf8) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::size_t length = utf8.size() + 2;
  for (const char ch : utf8) length += ExtraLength(static_cast<unsigned char>(ch));
  const std::size_t start = out.size();
  out.resize(start + length);
  char* to = out.data() + start;
  *to++ = '"';
  const char* from = utf8.data();
  const char* const end = from + utf8.size();
  while (from != end) {
    const char* special = from;
    while (special != end && Plain(static_cast<unsigned char>(*special))) ++special;
    std::memcpy(to, from, static_cast<std::size_t>(special - from));
    to += special - from;
    if (special == end) break;
    const auto c = static_cast<unsigned char>(*special);
    *to++ = '\\';
    if (c == '"' || c == '\\') {
      *to++ = static_cast<char>(c);
    } else if (c == '\n') {
      *to++ = 'n';
    } else {
      *to++ = 'u';
      *to++ = '0';
      *to++ = '0';
      *to++ = kDigits[c >> 4];
      *to++ = kDigits[c & 0x0F];
    }
    from = special + 1;
  }
  *to = '"';
}
