// Byte-string helpers for Japanese text in CP932 (Shift-JIS). Positions count
// bytes from 1; characters are walked with the program's own lead-byte test.
#pragma once

#include <string>
#include <string_view>

// True for 0x80..0x9F and 0xE0..0xFD: a wider set than CP932's own, so 0x80
// and 0xFD count as lead bytes too.
constexpr bool IsLeadByte(unsigned char b) { return (b >= 0x80 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFD); }

// Removes control bytes (single-byte characters below 0x20) and an unfinished
// double-byte character at the end. The second byte of a double-byte character
// is kept whatever its value.
std::string StripControlsStrict(std::string_view text);

// The same, in place, for the readers' hot path (the text only shrinks).
void StripControlsStrictInPlace(std::string& text);
