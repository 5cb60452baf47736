// A JSON string value written straight into a text: the catalogue's data and
// its picture bundles hold hundreds of thousands of them.
#pragma once

#include <string>
#include <string_view>

// Appends utf8 (valid UTF-8, as the code page conversion gives) as a JSON
// string, quotes included: quotes, backslashes and control characters
// escaped, everything else as it is. The result is a JavaScript string
// literal as well.
void AppendJsonString(std::string& out, std::string_view utf8);

// The first byte in [from, end) that a JSON string must escape (a quote, a
// backslash or a control character), or end.
const char* NextJsonSpecial(const char* from, const char* end);

// The first '<', '>' or '&' in [from, end), or end: the characters that a
// JSON text inside an HTML script element must not show as they are.
const char* NextMarkupCharacter(const char* from, const char* end);
// Whether text holds one of them.
bool HoldsMarkupCharacter(std::string_view text);
