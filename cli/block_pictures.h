// tessaro-cli --svg: the picture of every block definition of a loaded
// drawing, written as one SVG file each, while the reader still holds it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "readers/jwsunit.h"
#include "readers/jwwunit.h"

struct TPictureTarget {
  std::string Dir;  // file-system name of the folder, which exists
  std::size_t ItemIndex = 0;
  std::string_view DrawingFileName;  // CP932
  // Receives a message (UTF-8) for each picture written that a size bound
  // cut short, when given.
  std::vector<std::string>* Cut = nullptr;
};

// Writes the pictures; returns one message (UTF-8) per file that could not
// be written. The pictures of one drawing share a budget of work, so that a
// drawing of very many definitions that each insert much stays fast and its
// pictures small; each definition has a small floor of its own besides, so
// that once the budget is spent the small definitions are still drawn whole
// and only the large ones are cut.
std::vector<std::string> WriteBlockPictures(const TJwwData& drawing, const TPictureTarget& target);
std::vector<std::string> WriteBlockPictures(const TJwsData& drawing, const TPictureTarget& target);
