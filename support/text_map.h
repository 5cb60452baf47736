// The code page's character mappings, the same on every platform: the ANSI
// upper-casing and the full-width/katakana mapping of CP932 text. Both walk
// characters by the code page's own lead bytes (IsPathLeadByte: 0x81..0x9F
// and 0xE0..0xFC), as the system routines they stand in for do, not by the
// text helpers' wider set: 0x80 and 0xFD are single-byte characters here.
#pragma once

#include <string>
#include <string_view>

namespace text_map {

// Upper-cases Latin letters, half-width (a-z) and full-width (U+FF41..FF5A),
// walking characters by the code page's lead bytes so that a second byte is
// never changed.
void AnsiUpperInPlace(std::string& text);
std::string AnsiUpper(std::string_view text);

// Maps CP932 text to full-width forms and katakana, as the system's locale
// mapping does with the flags "full-width" and "katakana" for code page 932:
// - ASCII 0x20..0x7E to its full-width form (space to the ideographic space
//   0x81 0x40, '\' to the full-width reverse solidus 0x81 0x5F, '"' and '\''
//   to the right quotation marks 0x81 0x68 and 0x81 0x66);
// - half-width katakana and punctuation 0xA1..0xDF to the full-width forms; a
//   half-width kana followed by a half-width voiced or semi-voiced sound mark
//   becomes the one composed character where code page 932 has it (ｶﾞ to ガ);
// - hiragana 0x82 0x9F..0x82 0xF1 and the iteration marks ゝゞ to katakana.
// Every other character is copied unchanged (also 0x80, 0xA0 and 0xFD..0xFF).
// Characters are walked by the code page's lead bytes, so a second byte is
// never taken for a character of its own, and a lead byte at the very end is
// copied as it is.
void AppendFullWidthKatakana(std::string_view text, std::string& out);
std::string FullWidthKatakana(std::string_view text);

}  // namespace text_map
