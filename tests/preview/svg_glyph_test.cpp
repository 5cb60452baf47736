// The glyph a text's character is written as: the same whether it is met
// the first time or taken from what the thread kept, and never another
// character's (a single byte and a double-byte character share no entry).
#include "preview/svg_glyph.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TGlyphCase {
  std::string Cp932;
  std::string Glyph;
};

TEST(SvgGlyph, ConvertsEscapesAndDropsWhatDrawsNothing) {
  const std::vector<TGlyphCase> cases = {
      {"A", "A"},
      {"&", "&amp;"},
      {"<", "&lt;"},
      {"'", "&apos;"},
      {"\\", "\\"},
      {" ", ""},
      {"\t", ""},
      {"\x01", ""},
      {"\x81\x40", ""},                          // the ideographic space
      {"\x82\xA0", "\xE3\x81\x82"},              // あ
      {"\x83\x68", "\xE3\x83\x89"},              // ド
      {"\xB1", "\xEF\xBD\xB1"},                  // half-width ｱ, a single byte above 0x7F
      {"\x82", "\xEF\xBF\xBD"},                  // a lead byte without its trail byte
      {"\xB1\x82", "\xEF\xBD\xB1\xEF\xBF\xBD"},  // not one character: converted as it is
  };
  for (int round = 0; round < 2; ++round)
    for (const TGlyphCase& c : cases) EXPECT_EQ(SvgGlyph(c.Cp932), c.Glyph) << "round " << round << ": " << c.Glyph;
}

}  // namespace
