// Where a text lands: its start, direction and size under a placement, and
// an estimate of how far its characters run.
#pragma once

#include <string_view>

#include "preview/block_preview.h"
#include "preview/placement.h"

// The run length of CP932 text along its baseline: a double-byte character
// (a CP932 lead byte and its trail byte) is a whole character width, a
// single-byte one half of it, and the spacing stands between characters.
double TextRunLength(std::string_view cp932, double width, double spacing);

// The text placed: angleDegrees is the stored text angle (degrees,
// anticlockwise). False when a value is not finite.
bool PlaceText(double x, double y, double width, double height, double spacing, double angleDegrees,
               std::string_view cp932, const TPlacement& placement, TPreviewText& text);

// The start, the end of the run and the top of both.
void ExtendBoxByText(const TPreviewText& text, TPreviewBox& box);
