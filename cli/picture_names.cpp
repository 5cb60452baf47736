/*
 * Passes both naming calls, arguments unchanged, to app/picture_name.h and returns its results as
 * they are, so no naming rule is applied here.
 */
#include "cli/picture_names.h"

#include "app/picture_name.h"

std::string SafeNamePart(std::string_view cp932, std::size_t maxBytes) { return PictureNamePart(cp932, maxBytes); }

std::string PictureFileName(std::string_view drawingFileNameCp932, std::size_t itemIndex, std::int32_t defIndex,
                            std::string_view blockNameCp932) {
  return BlockPictureFileName(drawingFileNameCp932, itemIndex, defIndex, blockNameCp932);
}
