/*
 * Measures CP932 text, places a stored record in the drawing and cuts its run into character
 * cells. PlaceText fills a TPreviewText, and ExtendBoxByText and TextCells then work from its
 * Start, Angle, Length and sizes, so it has to run first. TextRunLength gives the natural run to
 * both PlaceText, which may shorten it to the stored end, and TextCells, which compares it with
 * Length to find how far to squeeze. CharacterBytes does the stepping in both walks, so lengths
 * and cells agree on where characters begin.
 */
#include "preview/text_run.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "preview/arc_geometry.h"

namespace {

bool IsCp932LeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The byte length of the character at i.
std::size_t CharacterBytes(std::string_view cp932, std::size_t i) {
  // A lead byte at the very end has no trail byte and counts as one byte, so a step never passes
  // the end of the text.
  return IsCp932LeadByte(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size() ? 2 : 1;
}

TPreviewPoint Plus(TPreviewPoint p, TPreviewPoint v, double k) { return {p.X + v.X * k, p.Y + v.Y * k}; }

}  // namespace

double TextRunLength(std::string_view cp932, double width, double spacing) {
  double halves = 0;
  double characters = 0;
  for (std::size_t i = 0; i < cp932.size(); i += CharacterBytes(cp932, i)) {
    halves += static_cast<double>(CharacterBytes(cp932, i));
    ++characters;
  }
  if (characters == 0) return 0;
  // One single-byte and one double-byte character at width 10 and spacing 2 give 3 halves: 15 + 2
  // = 17.
  return halves * width / 2 + (characters - 1) * spacing;
}

bool PlaceText(const TStoredText& stored, const TPlacement& placement, TPreviewText& text) {
  const double angle = stored.AngleDegrees * std::numbers::pi / 180;
  const double c = std::cos(angle), s = std::sin(angle);
  double run = TextRunLength(stored.Cp932, stored.Width, stored.Spacing);
  // The stored run: the end point's distance along the text's direction.
  const double storedRun = (stored.EndX - stored.X) * c + (stored.EndY - stored.Y) * s;
  // The negated comparison also replaces a NaN run; a stored end at or behind the start is
  // ignored.
  if (std::isfinite(storedRun) && storedRun > 0 && !(run <= storedRun)) run = storedRun;

  const TPreviewPoint along = placement.ApplyToVector(c, s);
  const TPreviewPoint across = placement.ApplyToVector(-s, c);
  const double alongScale = std::hypot(along.X, along.Y);
  const double acrossScale = std::hypot(across.X, across.Y);
  const TPreviewPoint start = placement.Apply(stored.X, stored.Y);
  text.Width = stored.Width * alongScale;
  text.Height = stored.Height * acrossScale;
  text.Spacing = stored.Spacing * alongScale;
  text.Length = run * alongScale;
  text.Start = start;
  text.Angle = std::atan2(along.Y, along.X);
  text.Cp932.assign(stored.Cp932);
  // A negative cross product means the placement flips orientation; zero scales are kept out
  // because both are divided by below.
  if (along.X * across.Y - along.Y * across.X < 0 && alongScale > 0 && acrossScale > 0) {
    // Mirrored: the glyphs' up would be on the right of the run.
    const TPreviewPoint a{along.X / alongScale, along.Y / alongScale};
    const TPreviewPoint u{across.X / acrossScale, across.Y / acrossScale};
    // When up is level, pointing left counts as upright: the reversed run then reads upwards.
    if (u.Y > 0 || (u.Y == 0 && u.X < 0)) {
      text.Start = Plus(start, a, text.Length);  // the same up, the run read from its far end
      text.Angle = std::atan2(-a.Y, -a.X);
    } else {
      text.Start = Plus(start, u, text.Height);  // the same run, the baseline on the box's other side
    }
  }
  // On false, text has already been overwritten.
  return Finite(text.Start) && std::isfinite(text.Angle) && std::isfinite(text.Width) && std::isfinite(text.Height) &&
         std::isfinite(text.Spacing) && std::isfinite(text.Length);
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

std::vector<TTextCell> TextCells(const TPreviewText& text) {
  std::vector<TTextCell> cells;
  TextCells(text, cells);
  return cells;
}

void TextCells(const TPreviewText& text, std::vector<TTextCell>& cells) {
  cells.clear();
  const std::string_view cp932 = text.Cp932;
  for (std::size_t i = 0; i < cp932.size(); i += CharacterBytes(cp932, i)) {
    const std::size_t bytes = CharacterBytes(cp932, i);
    const double offset = cells.empty() ? 0 : cells.back().Offset + cells.back().Width + text.Spacing;
    cells.push_back({i, bytes, offset, text.Width * static_cast<double>(bytes) / 2});
  }
  // Squeezed (never stretched) into the run the text was placed with.
  const double natural = TextRunLength(cp932, text.Width, text.Spacing);
  if (natural > text.Length && natural > 0) {
    // With natural 17 and Length 8.5, k is 0.5: offsets 0 and 7 become 0 and 3.5, so the spacing
    // shrinks too. A negative Length collapses the cells to zero.
    const double k = std::max(0.0, text.Length) / natural;
    for (TTextCell& cell : cells) {
      cell.Offset *= k;
      cell.Width *= k;
    }
  }
}
