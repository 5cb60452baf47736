/*
 * Builds three lookup tables by running the code page conversion and the key's text mapping over
 * every candidate character, then writes them as one JSON text. The first pass turns characters
 * into codes and gathers the distinct codes in a set, which the second pass maps one by one. A
 * third pass tries half-width kana with a following sound mark. Within a table, entries match by
 * position.
 */
#include "catalogue/find_key_table.h"

#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/codepage.h"
#include "platform/path_rules.h"
#include "support/text_map.h"

namespace {

// Handles code points up to U+FFFF only, in at most three bytes: U+3042 gives E3 81 82.
std::string Utf8Of(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

// A character of one or two bytes as a code: 00xx or lead·trail.
std::uint16_t CodeOf(const std::string& bytes) {
  // Needs at least one byte, so callers drop empty strings first.
  const auto b0 = static_cast<unsigned char>(bytes[0]);
  if (bytes.size() == 1) return b0;
  return static_cast<std::uint16_t>(b0 << 8 | static_cast<unsigned char>(bytes[1]));
}

std::string BytesOf(std::uint16_t code) {
  std::string s;
  if (code > 0xFF) s += static_cast<char>(code >> 8);
  s += static_cast<char>(code & 0xFF);
  return s;
}

void AppendCode(std::string& hex, std::uint16_t code) {
  char buf[5];
  std::snprintf(buf, sizeof buf, "%04x", code);
  hex += buf;
}

std::string UpperWide(const std::string& cp932) { return text_map::FullWidthKatakana(text_map::AnsiUpper(cp932)); }

}  // namespace

std::string FindKeyTableJson() {
  // Characters beyond ASCII that the code page takes (others become '?').
  std::string chars, codes;
  std::set<std::uint16_t> typeable;
  for (char32_t cp = 0x80; cp <= 0xFFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const std::string bytes = platform::Utf8ToCp932(Utf8Of(cp));
    // The loop starts above ASCII, so a lone "?" here can only mean that the character has no
    // code.
    if (bytes.empty() || bytes.size() > 2 || bytes == "?") continue;
    chars += Utf8Of(cp);
    AppendCode(codes, CodeOf(bytes));
    typeable.insert(CodeOf(bytes));
  }
  for (std::uint16_t b = 0; b < 0x80; ++b) typeable.insert(b);

  // Each character alone, upper-cased and made full-width katakana.
  std::string wideFrom, wideTo;
  for (std::uint16_t code : typeable) {
    const std::string bytes = BytesOf(code);
    // A lead byte alone is half a character, with nothing to map.
    if (bytes.size() == 1 && platform::IsPathLeadByte(static_cast<unsigned char>(bytes[0]))) continue;
    const std::string mapped = UpperWide(bytes);
    // Only codes that change are listed; one that is absent stands for itself.
    if (mapped == bytes || mapped.size() > 2 || mapped.empty()) continue;
    AppendCode(wideFrom, code);
    AppendCode(wideTo, CodeOf(mapped));
  }

  // A half-width kana and the sound mark after it, where they make one character.
  std::string composedFrom, composedTo;
  for (unsigned kana = 0xA1; kana <= 0xDF; ++kana) {
    for (unsigned mark : {0xDEu, 0xDFu}) {
      const std::string pair{static_cast<char>(kana), static_cast<char>(mark)};
      const std::string mapped = UpperWide(pair);
      // Two separate full-width characters would take four bytes, so two mean the pair joined:
      // b6de becomes 834b.
      if (mapped.size() != 2) continue;
      AppendCode(composedFrom, static_cast<std::uint16_t>(kana << 8 | mark));
      AppendCode(composedTo, CodeOf(mapped));
    }
  }

  nlohmann::ordered_json doc;
  doc["encode"] = {{"chars", chars}, {"codes", codes}};
  doc["wide"] = {{"from", wideFrom}, {"to", wideTo}};
  doc["composed"] = {{"from", composedFrom}, {"to", composedTo}};
  return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
