/*
 * Upper-cases CP932 text in place, a whole character at a time; the length stays the same.
 */
#include "platform/text_map.h"

#include "support/Func_.h"

namespace platform {

void AnsiUpperInPlace(std::string& text) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (IsLeadByte(b)) {
      // Full-width a to z are 0x82 0x81..0x9A; their capitals 0x82 0x60..0x79.
      if (b == 0x82 && i + 1 < n) {
        const auto t = static_cast<unsigned char>(text[i + 1]);
        if (t >= 0x81 && t <= 0x9A) text[i + 1] = static_cast<char>(t - 0x21);
      }
      // A lead byte cut off at the end takes i to n + 1, which also ends the loop.
      i += 2;
    } else {
      if (b >= 'a' && b <= 'z') text[i] = static_cast<char>(b - 0x20);
      ++i;
    }
  }
}

std::string AnsiUpper(std::string_view text) {
  std::string s(text);
  AnsiUpperInPlace(s);
  return s;
}

}  // namespace platform
