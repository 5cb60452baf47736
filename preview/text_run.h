// Where a text lands: the box its record gives (each character a cell of the
// stored character width, a half width for a single-byte character, the
// spacing between cells, the stored height), under a placement, and the
// cells its characters are drawn in.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "preview/block_preview.h"
#include "preview/placement.h"

// The run length of CP932 text along its baseline: a double-byte character
// (a CP932 lead byte and its trail byte) is a whole character width, a
// single-byte one half of it, and the spacing stands between characters.
double TextRunLength(std::string_view cp932, double width, double spacing);

// A stored text: its start point (the left end of its baseline), the stored
// end of its run, one character's width and height, the spacing and the
// angle (degrees, anticlockwise).
struct TStoredText {
  double X = 0, Y = 0, EndX = 0, EndY = 0;
  double Width = 0, Height = 0, Spacing = 0, AngleDegrees = 0;
  std::string_view Cp932;
};

// The text placed. The run is what the widths and the spacing give, but
// never longer than the stored end point allows (the drawing program wrote
// the end of the run it drew). A mirrored placement mirrors the box, and the
// text is turned within it so that it still reads the right way round: the
// run reversed when that keeps the glyphs upright, else the baseline moved
// to the box's other side. False when a value is not finite.
bool PlaceText(const TStoredText& stored, const TPlacement& placement, TPreviewText& text);

// The start, the end of the run and the top of both.
void ExtendBoxByText(const TPreviewText& text, TPreviewBox& box);

// One character of a placed text: its bytes in the text and its cell along
// the baseline (from the start, in drawing units).
struct TTextCell {
  std::size_t Byte = 0, Bytes = 0;
  double Offset = 0, Width = 0;
};

// The cells of the text's characters, fitted to its run.
std::vector<TTextCell> TextCells(const TPreviewText& text);
// The same into cells (its old content replaced), for a caller that keeps
// one list for many texts.
void TextCells(const TPreviewText& text, std::vector<TTextCell>& cells);
