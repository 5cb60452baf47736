// Colours of entities: the pen colour palette and a solid's own colour.
#pragma once

#include "preview/block_preview.h"
#include "readers/jwwtype.h"

// A solid with pen colour 10 carries its own colour, stored as a Windows
// COLORREF (0x00BBGGRR); any other solid takes its pen colour.
TPreviewRgb SolidColorRgb(const TEntJwwSolid& solid);
