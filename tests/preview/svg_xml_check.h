// A small well-formedness check of the SVG documents the previews give:
// elements nest and close, attributes are quoted, every '&' starts one of
// the five entities or a character reference, and no raw '<' stands in text.
// Enough to catch broken escaping or an unclosed element without a parser.
#pragma once

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

// The fuzzer checks every picture it makes, megabytes of them for one
// hostile drawing: the check itself needs no coverage tracing, which made
// it twenty times slower than making the pictures.
#if defined(__clang__)
#define SVG_CHECK_UNTRACED __attribute__((no_sanitize("coverage")))
#else
#define SVG_CHECK_UNTRACED
#endif

namespace svg_check {

SVG_CHECK_UNTRACED inline bool EntityAt(std::string_view s, std::size_t i) {
  for (std::string_view e : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"})
    if (s.substr(i, e.size()) == e) return true;
  if (s.substr(i, 2) != "&#") return false;
  const std::size_t end = s.find(';', i);
  return end != std::string_view::npos && end > i + 2;
}

// Empty when the document is well-formed; otherwise what is wrong.
SVG_CHECK_UNTRACED inline std::string XmlProblem(std::string_view text) {
  const char* const s = text.data();  // read straight, not through calls
  const std::size_t size = text.size();
  std::vector<std::string> open;
  std::size_t i = 0;
  if (text.substr(0, 5) == "<?xml") {
    i = text.find("?>");
    if (i == std::string_view::npos) return "unclosed declaration";
    i += 2;
  }
  bool root = false;
  while (i < size) {
    if (s[i] == '&') {
      if (!EntityAt(text, i)) return "bad entity at " + std::to_string(i);
      ++i;
      continue;
    }
    if (s[i] == '>') return "raw '>' at " + std::to_string(i);
    if (s[i] != '<') {
      if (open.empty() && !std::isspace(static_cast<unsigned char>(s[i]))) return "text outside the root";
      ++i;
      continue;
    }
    const bool closing = text.substr(i, 2) == "</";
    std::size_t j = i + (closing ? 2 : 1);
    const std::size_t nameStart = j;
    while (j < size && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '-' || s[j] == ':')) ++j;
    const std::string name(text.substr(nameStart, j - nameStart));
    if (name.empty()) return "element without a name at " + std::to_string(i);
    if (closing) {
      if (open.empty() || open.back() != name) return "</" + name + "> closes nothing open";
      open.pop_back();
      if (j >= size || s[j] != '>') return "bad end tag " + name;
      i = j + 1;
      continue;
    }
    if (open.empty() && root) return "a second root element";
    root = true;
    // Attributes: name="value" with no '<' and valid entities in the value.
    for (;;) {
      while (j < size && std::isspace(static_cast<unsigned char>(s[j]))) ++j;
      if (j >= size) return "unclosed tag " + name;
      if (s[j] == '>') {
        open.push_back(name);
        i = j + 1;
        break;
      }
      if (text.substr(j, 2) == "/>") {
        i = j + 2;
        break;
      }
      const std::size_t attrStart = j;
      while (j < size && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '-' || s[j] == ':')) ++j;
      if (j == attrStart || j + 1 >= size || s[j] != '=' || (s[j + 1] != '"' && s[j + 1] != '\''))
        return "bad attribute in " + name;
      const std::size_t valueEnd = text.find(s[j + 1], j + 2);  // either quote, as XML allows
      if (valueEnd == std::string_view::npos) return "unclosed attribute in " + name;
      for (std::size_t k = j + 2; k < valueEnd; ++k) {
        if (s[k] == '<') return "'<' in an attribute of " + name;
        if (s[k] == '&' && !EntityAt(text, k)) return "bad entity in an attribute of " + name;
      }
      j = valueEnd + 1;
    }
  }
  if (!open.empty()) return "<" + open.back() + "> is not closed";
  if (!root) return "no root element";
  return {};
}

inline std::size_t Occurrences(std::string_view s, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t i = s.find(what); i != std::string_view::npos; i = s.find(what, i + what.size())) ++n;
  return n;
}

}  // namespace svg_check
