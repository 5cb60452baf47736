// A block preview written as a picture file the user names: SVG (the same
// document tessaro-cli --svg writes) or PNG (painted as the preview pane
// paints it, on white, its larger side 1024 pixels).
#pragma once

#include <QString>
#include <string>

#include "preview/block_preview.h"

enum class TPictureFileOutcome { Written, NotWritten, UnknownKind };

// The kind follows the extension of the CP932 path, ".svg" or ".png" in any
// letter case; titleUtf8 names the SVG document.
TPictureFileOutcome WritePictureFile(const TBlockPreview& picture, const std::string& cp932Path,
                                     const std::string& titleUtf8);
