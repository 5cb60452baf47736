#include "app/picture_name.h"

#include <array>
#include <cctype>

#include "platform/codepage.h"

namespace {

// The longest part each name may give: the whole name stays well below the
// 255 bytes file systems allow.
constexpr std::size_t kNamePartBytes = 80;

// What Windows refuses in a name (Linux only '/' and NUL), and the
// replacement character the code page conversion puts for a bad byte.
bool UnsafeAscii(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == '<' || c == '>' || c == ':' || c == '"' || c == '/' || c == '\\' || c == '|' ||
         c == '?' || c == '*';
}
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Windows takes CON.jww and the like for a device.
bool IsDeviceName(std::string_view stem) {
  static constexpr std::array<std::string_view, 22> kDevices = {
      "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
      "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
  std::string upper;
  for (char c : stem) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  while (!upper.empty() && upper.back() == ' ') upper.pop_back();
  for (std::string_view d : kDevices)
    if (upper == d) return true;
  return false;
}

}  // namespace

std::string PictureNamePart(std::string_view cp932, std::size_t maxBytes) {
  const std::string utf8 = platform::Cp932ToUtf8(cp932);
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::string_view character = std::string_view(utf8).substr(i, length);
    i += length;
    if (character == kReplacementCharacter || (length == 1 && UnsafeAscii(lead))) character = "_";
    if (out.size() + character.size() > maxBytes) break;
    out += character;
  }
  return out;
}

std::string BlockPictureFileName(std::string_view drawingFileNameCp932, std::size_t itemIndex, std::int32_t defIndex,
                                 std::string_view blockNameCp932) {
  std::string drawing = PictureNamePart(drawingFileNameCp932, kNamePartBytes);
  if (IsDeviceName(std::string_view(drawing).substr(0, drawing.find('.')))) drawing.insert(drawing.begin(), '_');
  std::string index = std::to_string(defIndex);
  if (index.size() < 3) index.insert(0, 3 - index.size(), '0');
  std::string item = std::to_string(itemIndex + 1);
  if (item.size() < 4) item.insert(0, 4 - item.size(), '0');
  return drawing + "_" + item + "_" + index + "_" + PictureNamePart(blockNameCp932, kNamePartBytes) + ".svg";
}
