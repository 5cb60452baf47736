// The per-file step of a search run: read one drawing, list its block definitions.
#pragma once

#include <string>
#include <string_view>

// The block name as listed: cut before the marker "@@SFIGORGFLAG" (letter
// case ignored, never matched from the second byte of a double-byte
// character) when the name holds it.
std::string TrimBlockName(std::string_view name);
