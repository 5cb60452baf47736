#include "preview/pen_palette.h"

#include <cstdint>

namespace {

// The standard pen colours 1 to 9, in hues close to those the CAD program
// shows them in, darkened so that a hairline reads on white.
constexpr TPreviewRgb kPenPalette[10] = {
    0x202020,  // 0: not a standard pen colour
    0x00707A,  // 1: light blue (cyan)
    0x000000,  // 2: black (white on a dark screen)
    0x1E7B1E,  // 3: green
    0x8A6D00,  // 4: yellow
    0xA0168C,  // 5: magenta
    0x1438C8,  // 6: blue
    0x3A3A3A,  // 7: white or grey
    0xC01818,  // 8: red
    0x7A6A50,  // 9: grey-brown
};
constexpr TPreviewRgb kOtherPenColor = 0x202020;
constexpr std::uint16_t kOwnColorPenColor = 10;

}  // namespace

TPreviewRgb PenColorRgb(std::uint16_t penColor) {
  if (penColor >= 1 && penColor <= 9) return kPenPalette[penColor];
  return kOtherPenColor;
}

TPreviewRgb SolidColorRgb(const TEntJwwSolid& solid) {
  if (solid.Base.PenColor != kOwnColorPenColor) return PenColorRgb(solid.Base.PenColor);
  const auto c = static_cast<std::uint32_t>(solid.Color);
  const std::uint32_t red = c & 0xFF, green = (c >> 8) & 0xFF, blue = (c >> 16) & 0xFF;
  return (red << 16) | (green << 8) | blue;
}
