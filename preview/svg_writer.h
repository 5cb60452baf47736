// A block preview as an SVG document: the box with a margin, scaled so that
// its larger side is 512 pixels (so a stroke of 1 is a hairline even where
// the viewer ignores non-scaling strokes), y up (negated when written), a
// viewBox over the whole, texts in UTF-8 that read the right way up.
#pragma once

#include <string>
#include <string_view>

#include "preview/block_preview.h"

// How the picture's numbers are written.
struct TSvgOptions {
  // Digits after the point of every position in the picture's pixels (the
  // points of lines, arcs and solids, marks, where texts and their
  // characters stand), trailing zeros left out; negative: the shortest form
  // that gives the same double. A picture shown at its size needs no more
  // than a hundredth of a pixel, and its file is about a third shorter.
  int PositionDecimals = -1;
  // Fewer elements for many small pictures: the lines and arcs of one colour
  // as one path (so those of different colours may overlap in another
  // order), the texts' fonts named once for all of them, a text's stretch
  // and size to 5 significant digits, the attributes in single quotes, and
  // no title but on a picture of nothing to draw.
  bool Compact = false;
};

// title (UTF-8) names the picture, usually the block name. A preview with
// nothing to draw gives a small document that says so.
std::string BlockPreviewSvg(const TBlockPreview& preview, std::string_view title, const TSvgOptions& options = {});
// The same written into out, whose bytes it replaces: a caller that writes
// many pictures keeps one buffer and its room.
void WriteBlockPreviewSvg(std::string& out, const TBlockPreview& preview, std::string_view title,
                          const TSvgOptions& options = {});

// Text made safe inside an XML element or attribute: the five special
// characters as entities and the control characters XML 1.0 refuses left out.
std::string XmlEscaped(std::string_view utf8);
