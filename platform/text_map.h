// The code page's character mappings, the same on every platform: the ANSI
// upper-casing and the full-width/katakana mapping of CP932 text.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Upper-cases Latin letters, half-width (a-z) and full-width (U+FF41..FF5A),
// walking characters by the program's lead-byte test so that a second byte is
// never changed.
void AnsiUpperInPlace(std::string& text);
std::string AnsiUpper(std::string_view text);

}  // namespace platform
