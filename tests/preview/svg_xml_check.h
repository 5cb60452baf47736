// A small well-formedness check of the SVG documents the previews give:
// elements nest and close, attributes are quoted, every '&' starts one of
// the five entities or a character reference, and no raw '<' stands in text.
// Enough to catch broken escaping or an unclosed element without a parser.
#pragma once

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace svg_check {

inline bool EntityAt(std::string_view s, std::size_t i) {
  for (std::string_view e : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"})
    if (s.substr(i, e.size()) == e) return true;
  if (s.substr(i, 2) != "&#") return false;
  const std::size_t end = s.find(';', i);
  return end != std::string_view::npos && end > i + 2;
}

// Empty when the document is well-formed; otherwise what is wrong.
inline std::string XmlProblem(std::string_view s) {
  std::vector<std::string> open;
  std::size_t i = 0;
  if (s.substr(0, 5) == "<?xml") {
    i = s.find("?>");
    if (i == std::string_view::npos) return "unclosed declaration";
    i += 2;
  }
  bool root = false;
  while (i < s.size()) {
    if (s[i] == '&') {
      if (!EntityAt(s, i)) return "bad entity at " + std::to_string(i);
      ++i;
      continue;
    }
    if (s[i] == '>') return "raw '>' at " + std::to_string(i);
    if (s[i] != '<') {
      if (open.empty() && !std::isspace(static_cast<unsigned char>(s[i]))) return "text outside the root";
      ++i;
      continue;
    }
    const bool closing = s.substr(i, 2) == "</";
    std::size_t j = i + (closing ? 2 : 1);
    const std::size_t nameStart = j;
    while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '-' || s[j] == ':')) ++j;
    const std::string name(s.substr(nameStart, j - nameStart));
    if (name.empty()) return "element without a name at " + std::to_string(i);
    if (closing) {
      if (open.empty() || open.back() != name) return "</" + name + "> closes nothing open";
      open.pop_back();
      if (j >= s.size() || s[j] != '>') return "bad end tag " + name;
      i = j + 1;
      continue;
    }
    if (open.empty() && root) return "a second root element";
    root = true;
    // Attributes: name="value" with no '<' and valid entities in the value.
    for (;;) {
      while (j < s.size() && std::isspace(static_cast<unsigned char>(s[j]))) ++j;
      if (j >= s.size()) return "unclosed tag " + name;
      if (s[j] == '>') {
        open.push_back(name);
        i = j + 1;
        break;
      }
      if (s.substr(j, 2) == "/>") {
        i = j + 2;
        break;
      }
      const std::size_t attrStart = j;
      while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '-' || s[j] == ':')) ++j;
      if (j == attrStart || j + 1 >= s.size() || s[j] != '=' || (s[j + 1] != '"' && s[j + 1] != '\''))
        return "bad attribute in " + name;
      const std::size_t valueEnd = s.find(s[j + 1], j + 2);  // either quote, as XML allows
      if (valueEnd == std::string_view::npos) return "unclosed attribute in " + name;
      for (std::size_t k = j + 2; k < valueEnd; ++k) {
        if (s[k] == '<') return "'<' in an attribute of " + name;
        if (s[k] == '&' && !EntityAt(s, k)) return "bad entity in an attribute of " + name;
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
