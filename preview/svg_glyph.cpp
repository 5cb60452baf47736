#include "preview/svg_glyph.h"

#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/codepage.h"
#include "preview/svg_writer.h"

namespace {

std::string GlyphOf(std::string_view cp932Character) {
  std::string glyph = XmlEscaped(platform::Cp932ToUtf8(cp932Character));
  if (glyph == " " || glyph == "\u3000" || glyph == "\t" || glyph == "\n" || glyph == "\r") glyph.clear();
  return glyph;
}

// Every character met is converted once per thread and kept: the texts of
// a library's pictures repeat a few thousand characters millions of times,
// and the code page conversion of one character costs far more than a look-up.
class TGlyphTable {
 public:
  TGlyphTable() {
    for (int b = 0; b < 0x80; ++b) ascii_[b] = GlyphOf(std::string(1, static_cast<char>(b)));
  }
  std::string_view Of(std::string_view cp932Character) {
    if (cp932Character.size() == 1 && static_cast<unsigned char>(cp932Character[0]) < 0x80)
      return ascii_[static_cast<unsigned char>(cp932Character[0])];
    if (cp932Character.empty() || cp932Character.size() > 2) return Uncached(cp932Character);
    std::uint32_t key = static_cast<unsigned char>(cp932Character[0]);
    if (cp932Character.size() == 2) key = 0x10000 | key << 8 | static_cast<unsigned char>(cp932Character[1]);
    const auto [at, added] = others_.try_emplace(key);
    if (added) at->second = GlyphOf(cp932Character);
    return at->second;
  }

 private:
  std::string_view Uncached(std::string_view cp932) {
    uncached_ = GlyphOf(cp932);
    return uncached_;
  }

  std::string ascii_[0x80];
  std::unordered_map<std::uint32_t, std::string> others_;
  std::string uncached_;
};

}  // namespace

std::string_view SvgGlyph(std::string_view cp932Character) {
  thread_local TGlyphTable table;
  return table.Of(cp932Character);
}
