#include "cli/picture_names.h"

#include "app/picture_name.h"

std::string SafeNamePart(std::string_view cp932, std::size_t maxBytes) { return PictureNamePart(cp932, maxBytes); }

std::string PictureFileName(std::string_view drawingFileNameCp932, std::size_t itemIndex, std::int32_t defIndex,
                            std::string_view blockNameCp932) {
  return BlockPictureFileName(drawingFileNameCp932, itemIndex, defIndex, blockNameCp932);
}

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8OfPath(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}
