// One character of a drawing's text as an SVG text element holds it.
#pragma once

#include <string_view>

// The character (one CP932 character: a lead byte and its trail byte, or a
// single byte) in UTF-8, escaped for XML (see XmlEscaped); empty for one
// that takes its cell and draws nothing: a space, an ideographic space, a
// control character. The view stays valid on the calling thread at least
// until its next call.
std::string_view SvgGlyph(std::string_view cp932Character);
