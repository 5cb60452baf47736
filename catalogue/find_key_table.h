// What the catalogue page's script needs to build the results window's find
// key from the text typed into its search box, as JSON: how each character
// the user can type turns into CP932 bytes (as the window turns typed text
// into CP932), how each character of the code page is upper-cased and made
// full-width katakana, and which half-width kana and sound marks compose.
// Built from the same routines the window's find uses, so the page's key
// and the window's are the same bytes.
#pragma once

#include <string>
#include <string_view>

// {"encode":{"chars":"…","codes":"hhhh…"},"wide":{"from":"hhhh…","to":"hhhh…"},
//  "composed":{"from":"hhhh…","to":"hhhh…"}}: every code four hex digits
// (a single byte as 00xx).
std::string FindKeyTableJson();

// The same text made at build time (see catalogue/CMakeLists.txt), in a
// native build, which links tessaro_built_find_key_table and defines
// TESSARO_BUILT_FIND_KEY_TABLE.
extern const std::string_view kBuiltFindKeyTableJson;
