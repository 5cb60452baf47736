#include "support/Func_.h"

void StripControlsStrictInPlace(std::string& text) {
  const std::size_t n = text.size();
  std::size_t out = 0;
  std::size_t i = 0;
  while (i < n) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (IsLeadByte(b)) {
      if (i + 1 >= n) break;  // a lone lead byte at the end is dropped
      text[out++] = text[i];
      text[out++] = text[i + 1];
      i += 2;
    } else {
      if (b >= 0x20) text[out++] = text[i];
      ++i;
    }
  }
  text.resize(out);
}

std::string StripControlsStrict(std::string_view text) {
  std::string result(text);
  StripControlsStrictInPlace(result);
  return result;
}
