#include "preview/svg_glyph.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "preview/svg_writer.h"

namespace {

std::string GlyphOf(std::string_view cp932Character) {
  std::string glyph = XmlEscaped(platform::Cp932ToUtf8(cp932Character));
  if (glyph == " " || glyph == "\u3000" || glyph == "\t" || glyph == "\n" || glyph == "\r") glyph.clear();
  return glyph;
}

// Every character met is converted once per thread and kept, in a table
// with a place for each single byte and each pair of bytes: the texts of a
// library's pictures repeat a few thousand characters millions of times,
// and the code page conversion of one character costs far more than a
// look-up. A place's bytes are touched only once its character is met.
class TGlyphTable {
 public:
  TGlyphTable() : sizes_(kPlaces, kUnknown), bytes_(new char[kPlaces * kMostBytes]) {}
  std::string_view Of(std::string_view cp932Character) {
    if (cp932Character.empty() || cp932Character.size() > 2) return Uncached(cp932Character);
    std::size_t place = static_cast<unsigned char>(cp932Character[0]);
    if (cp932Character.size() == 2) place = 0x100 + (place << 8 | static_cast<unsigned char>(cp932Character[1]));
    char* const bytes = bytes_.get() + place * kMostBytes;
    if (sizes_[place] == kUnknown) {
      const std::string glyph = GlyphOf(cp932Character);
      if (glyph.size() > kMostBytes) return Uncached(cp932Character);  // never for one character
      glyph.copy(bytes, glyph.size());
      sizes_[place] = static_cast<std::uint8_t>(glyph.size());
    }
    return {bytes, sizes_[place]};
  }

 private:
  static constexpr std::size_t kPlaces = 0x100 + 0x10000;
  // The longest glyph of one character is 9 bytes (U+FFFD for a lead byte
  // whose trail byte is no trail byte, then that byte as "&apos;").
  static constexpr std::size_t kMostBytes = 15;
  static constexpr std::uint8_t kUnknown = 0xFF;

  std::string_view Uncached(std::string_view cp932) {
    uncached_ = GlyphOf(cp932);
    return uncached_;
  }

  std::vector<std::uint8_t> sizes_;
  std::unique_ptr<char[]> bytes_;
  std::string uncached_;
};

}  // namespace

std::string_view SvgGlyph(std::string_view cp932Character) {
  thread_local TGlyphTable table;
  return table.Of(cp932Character);
}
