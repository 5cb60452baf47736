// Byte-string helpers for Japanese text in CP932 (Shift-JIS). Positions count
// bytes from 1; characters are walked with the program's own lead-byte test:
// a lead byte and the byte after it form one character (a lead byte that is
// the last byte of the text is a character alone), any other byte is one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// True for 0x80..0x9F and 0xE0..0xFD: a wider set than CP932's own, so 0x80
// and 0xFD count as lead bytes too. Only these helpers' own walks use it; the
// stand-ins for system routines (the upper-casing, the full-width mapping, the
// find's containment test, the path rules) go by the code page's lead bytes,
// platform::IsPathLeadByte.
constexpr bool IsLeadByte(unsigned char b) { return (b >= 0x80 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFD); }

// The whole characters inside the byte window start .. start + count - 1
// (start counts from 1). A double-byte character that straddles either edge
// is left out, so the result never begins or ends inside one. taken is the
// number of bytes taken: 2 per double-byte character (also for a lone lead
// byte at the end of the text, of which one byte is appended), 1 per other.
// Empty text, start < 1, start beyond the end or count <= 0 give "" and 0.
std::string MbcsCopy(std::string_view text, int start, int count, int& taken);

// The settings file's boolean: true when the text, without blanks and control
// bytes and upper-cased, is T, TR, TRU, TRUE, 1, １, ○, ON, 真 or 正.
bool TextToBool(std::string_view text);

// "1" for true, "0" for false.
std::string BoolToText(bool value);

// The settings file's integer: leading half-width spaces, an optional sign,
// then decimal digits within the 32-bit signed range, or up to eight
// hexadecimal digits after "$", "x", "X", "0x" or "0X" read as a 32-bit
// pattern (a sign before them is ignored). Anything else gives 0.
std::int32_t TextToInt(std::string_view text);

// The number of characters; a lone lead byte at the end counts as one.
int MbcsLength(std::string_view text);

// Removes half-width spaces, full-width spaces (0x81 0x40) and control bytes
// everywhere in the text. A lone lead byte at the end stays.
std::string StripBlanksAndControls(std::string_view text);

// Removes control bytes (single-byte characters below 0x20); spaces stay, and
// so does a lone lead byte at the end. The second byte of a double-byte
// character is kept whatever its value.
std::string StripControls(std::string_view text);

// Removes control bytes (single-byte characters below 0x20) and an unfinished
// double-byte character at the end. The second byte of a double-byte character
// is kept whatever its value.
std::string StripControlsStrict(std::string_view text);

// The same, in place, for the readers' hot path (the text only shrinks).
void StripControlsStrictInPlace(std::string& text);

// Half-width forms (ASCII and half-width katakana) to full-width forms and
// hiragana to katakana (see text_map::AppendFullWidthKatakana).
std::string ToWideKatakana(std::string_view text);

// The key under which the results find compares block names: control bytes
// removed (walked by IsLeadByte, like the other strips), Latin letters
// upper-cased and everything made full-width katakana (both walked by the
// code page's lead bytes, see support/text_map.h),
// then, in steps of two bytes, full-width spaces dropped and look-alike marks
// merged (× to Ｘ, ー to －, the single quote marks to ’, the double ones and
// ゛ to ”).
std::string MakeFindKey(std::string_view text);
