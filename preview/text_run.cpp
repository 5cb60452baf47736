#include "preview/text_run.h"

#include <cmath>
#include <numbers>

#include "preview/arc_geometry.h"

namespace {

bool IsCp932LeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

}  // namespace

double TextRunLength(std::string_view cp932, double width, double spacing) {
  double halves = 0;
  double characters = 0;
  for (std::size_t i = 0; i < cp932.size(); ++i) {
    if (IsCp932LeadByte(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size()) {
      halves += 2;
      ++i;
    } else {
      halves += 1;
    }
    ++characters;
  }
  if (characters == 0) return 0;
  return halves * width / 2 + (characters - 1) * spacing;
}

bool PlaceText(double x, double y, double width, double height, double spacing, double angleDegrees,
               std::string_view cp932, const TPlacement& placement, TPreviewText& text) {
  const double angle = angleDegrees * std::numbers::pi / 180;
  const TPreviewPoint along = placement.ApplyToVector(std::cos(angle), std::sin(angle));
  const TPreviewPoint across = placement.ApplyToVector(-std::sin(angle), std::cos(angle));
  text.Start = placement.Apply(x, y);
  text.Angle = std::atan2(along.Y, along.X);
  const double alongScale = std::hypot(along.X, along.Y);
  text.Width = width * alongScale;
  text.Height = height * std::hypot(across.X, across.Y);
  text.Length = TextRunLength(cp932, width, spacing) * alongScale;
  text.Cp932.assign(cp932);
  return Finite(text.Start) && std::isfinite(text.Angle) && std::isfinite(text.Width) && std::isfinite(text.Height) &&
         std::isfinite(text.Length);
}

void ExtendBoxByText(const TPreviewText& text, TPreviewBox& box) {
  const double c = std::cos(text.Angle), s = std::sin(text.Angle);
  const TPreviewPoint end{text.Start.X + c * text.Length, text.Start.Y + s * text.Length};
  const TPreviewPoint up{-s * text.Height, c * text.Height};
  ExtendBox(box, text.Start);
  ExtendBox(box, end);
  ExtendBox(box, {text.Start.X + up.X, text.Start.Y + up.Y});
  ExtendBox(box, {end.X + up.X, end.Y + up.Y});
}
