/*
 * Detects control bytes and spells them out as visible escapes, both by one byte test, so text
 * without any comes back unchanged.
 */
#include "support/control_characters.h"

namespace {

// Unsigned, because 0x83 as a signed char would be negative and pass as below 0x20.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

bool HoldsControlCharacter(std::string_view text) {
  for (char c : text)
    if (IsControl(static_cast<unsigned char>(c))) return true;
  return false;
}

std::string EscapeControlCharacters(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (!IsControl(c)) {
      out += ch;
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += "\\x";
      // Always two digits, high one first: 0x07 gives \x07.
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}
