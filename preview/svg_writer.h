// A block preview as an SVG document: the box with a margin, scaled so that
// its larger side is 512 pixels (so a stroke of 1 is a hairline even where
// the viewer ignores non-scaling strokes), y up (negated when written), a
// viewBox over the whole, texts in UTF-8 that read the right way up.
#pragma once

#include <string>
#include <string_view>

#include "preview/block_preview.h"

// title (UTF-8) names the picture, usually the block name. A preview with
// nothing to draw gives a small document that says so.
std::string BlockPreviewSvg(const TBlockPreview& preview, std::string_view title);

// Text made safe inside an XML element or attribute: the five special
// characters as entities and the control characters XML 1.0 refuses left out.
std::string XmlEscaped(std::string_view utf8);
