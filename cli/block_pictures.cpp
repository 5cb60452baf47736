#include "cli/block_pictures.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/search_step.h"
#include "cli/picture_names.h"
#include "platform/codepage.h"
#include "preview/block_preview.h"
#include "preview/svg_writer.h"
#include "readers/block_tree.h"

namespace {

// One picture holds at most what a reader can still make out, and all
// pictures of one drawing together a few times that: the files stay tens of
// megabytes and the run seconds, whatever the drawing.
constexpr std::size_t kPicturePrimitives = 250000;
constexpr std::size_t kPicturePoints = 1000000;

struct TDrawingBudget {
  std::size_t Visits = 50000000;
  std::size_t Primitives = 500000;
  std::size_t Points = 2000000;
};

std::size_t Take(std::size_t& left, std::size_t used) {
  left -= std::min(left, used);
  return left;
}

bool WriteWhole(const std::filesystem::path& path, const std::string& bytes) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (out) return true;
  }
  std::error_code ignored;
  std::filesystem::remove(path, ignored);  // no half-written picture stays
  return false;
}

template <class TReader>
std::vector<std::string> WritePictures(const TReader& drawing, const TPictureTarget& target) {
  std::vector<std::string> failures;
  TDrawingBudget budget;
  const std::int32_t count = block_tree_detail::UsableCount(drawing.BlockDefCount, drawing.BlockDef.size());
  for (std::int32_t i = 0; i < count; ++i) {
    const std::string name = TrimBlockName(drawing.BlockDef[static_cast<std::size_t>(i)].Name);
    TPreviewLimits limits;
    limits.MaxEntityVisits = std::min(limits.MaxEntityVisits, budget.Visits);
    limits.MaxPrimitives = std::min(kPicturePrimitives, budget.Primitives);
    limits.MaxPolylinePoints = std::min(kPicturePoints, budget.Points);
    const TBlockPreview preview = BuildBlockPreview(drawing, i, limits);
    std::size_t points = 0;
    for (const TPreviewPolyline& line : preview.Lines) points += line.Points.size();
    Take(budget.Visits, preview.EntitiesVisited);
    Take(budget.Primitives, preview.Lines.size() + preview.Solids.size() + preview.Marks.size() + preview.Texts.size());
    Take(budget.Points, points);

    const std::string fileName = PictureFileName(target.DrawingFileName, target.ItemIndex, i, name);
    const std::filesystem::path path = PathFromUtf8(target.Dir) / PathFromUtf8(fileName);
    if (!WriteWhole(path, BlockPreviewSvg(preview, platform::Cp932ToUtf8(name))))
      failures.push_back(Utf8OfPath(path) + ": the block picture cannot be written");
  }
  return failures;
}

}  // namespace

std::vector<std::string> WriteBlockPictures(const TJwwData& drawing, const TPictureTarget& target) {
  return WritePictures(drawing, target);
}

std::vector<std::string> WriteBlockPictures(const TJwsData& drawing, const TPictureTarget& target) {
  return WritePictures(drawing, target);
}
