#include "app/search_step.h"

#include "platform/path_rules.h"
#include "support/text_map.h"

std::string_view TrimmedBlockName(std::string_view name) {
  static constexpr std::string_view kMarker = "@@SFIGORGFLAG";
  // Upper-casing changes letters only, never an '@': without "@@" anywhere
  // the marker starts at no character, and the name needs no upper-cased copy.
  if (name.find(kMarker.substr(0, 2)) == std::string_view::npos) return name;
  const std::string upper = text_map::AnsiUpper(name);
  const std::string_view u(upper);
  std::size_t i = 0;
  while (i < u.size()) {
    if (u.substr(i, kMarker.size()) == kMarker) return name.substr(0, i);
    i += platform::IsPathLeadByte(static_cast<unsigned char>(u[i])) ? 2 : 1;
  }
  return name;
}

std::string TrimBlockName(std::string_view name) { return std::string(TrimmedBlockName(name)); }

TDrawingKind DrawingKindOf(std::string_view upperExt) {
  if (upperExt == ".JWW") return TDrawingKind::Jww;
  if (upperExt == ".JWS") return TDrawingKind::Jws;
  return TDrawingKind::None;
}
