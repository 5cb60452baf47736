// Names that hold control characters. A file or block name may hold any byte
// but '/' and NUL on Linux: a tab or a line end in it would break a row of
// the results, an escape would drive the user's terminal.
#pragma once

#include <string>
#include <string_view>

// True when the text holds a control character, 0x00-0x1F or 0x7F. Neither
// is ever the second byte of a CP932 or a UTF-8 character, so the test goes
// byte by byte for both.
bool HoldsControlCharacter(std::string_view text);

// The text with each control character written out as an escape: "\t",
// "\n", "\r", and "\xNN" for the others ("\x1b" for an escape). Every other
// byte stays, so that a message naming a file reads as the name does.
std::string EscapeControlCharacters(std::string_view text);
