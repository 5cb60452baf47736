// The text helpers on arbitrary bytes. The first four bytes, when there are
// four, give MbcsCopy its window (start and count as signed 16-bit values);
// every helper then gets the whole input as its text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/Func_.h"

namespace {

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "broken text helper: %s\n", what);
  std::abort();
}

void CheckMbcsCopy(std::string_view text, int start, int count) {
  int taken = -1;
  const std::string copy = MbcsCopy(text, start, count, taken);
  if (taken < 0 || copy.size() > static_cast<std::size_t>(taken)) Broken("MbcsCopy took fewer bytes than it gave");
  if (copy.empty()) return;
  if (taken > count) Broken("MbcsCopy took more bytes than its window");
  // Whole characters from inside the window, one run of them.
  const std::string_view window = text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count));
  if (window.find(copy) == std::string_view::npos) Broken("MbcsCopy gave bytes from outside its window");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (size >= 4) {
    const int start = static_cast<std::int16_t>(data[0] | (data[1] << 8));
    const int count = static_cast<std::int16_t>(data[2] | (data[3] << 8));
    CheckMbcsCopy(text, start, count);
  }
  CheckMbcsCopy(text, 1, static_cast<int>(size));

  volatile bool b = TextToBool(text);
  volatile std::int32_t i = TextToInt(text);
  (void)b;
  (void)i;
  if (MbcsLength(text) < 0 || static_cast<std::size_t>(MbcsLength(text)) > size) Broken("MbcsLength out of range");

  const std::string wide = ToWideKatakana(text);
  if (wide.size() > 2 * size) Broken("ToWideKatakana more than doubled the text");
  const std::string key = MakeFindKey(text);
  if (key.size() > 2 * size) Broken("MakeFindKey more than doubled the text");

  const std::string stripped = StripControlsStrict(text);
  if (stripped.size() > size) Broken("StripControlsStrict grew the text");
  std::string inPlace(text);
  StripControlsStrictInPlace(inPlace);
  if (inPlace != stripped) Broken("StripControlsStrictInPlace differs from StripControlsStrict");
  if (StripControls(text).size() > size || StripBlanksAndControls(text).size() > size) Broken("a strip grew the text");
  return 0;
}
