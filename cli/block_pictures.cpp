#include "cli/block_pictures.h"

#include <algorithm>

#include "app/search_step.h"
#include "cli/picture_names.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/path_rules.h"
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

// Each picture is written under a temporary name and renamed when whole, so
// that an interrupted run leaves no empty or cut-off picture behind.
bool WritePicture(const std::string& fsPath, const std::string& bytes) {
  return platform::WriteFsFileAtomically(fsPath, bytes, platform::AtomicFlush::RenameOnly) ==
         platform::AtomicWriteStatus::Written;
}

template <class TReader>
std::vector<std::string> WritePictures(const TReader& drawing, const TPictureTarget& target) {
  std::vector<std::string> failures;
  TDrawingBudget budget;
  const TDrawingPictureIndex index(drawing);
  std::string folder = target.Dir;
  if (!folder.empty() && folder.back() != '/' && folder.back() != platform::kPathSeparator)
    folder += platform::kPathSeparator;
  const std::int32_t count = block_tree_detail::UsableCount(drawing.BlockDefCount, drawing.BlockDef.size());
  for (std::int32_t i = 0; i < count; ++i) {
    const std::string name = TrimBlockName(drawing.BlockDef[static_cast<std::size_t>(i)].Name);
    TPreviewLimits limits;
    limits.MaxEntityVisits = std::min(limits.MaxEntityVisits, budget.Visits);
    limits.MaxPrimitives = std::min(kPicturePrimitives, budget.Primitives);
    limits.MaxPolylinePoints = std::min(kPicturePoints, budget.Points);
    const TBlockPreview preview = BuildBlockPreview(drawing, index, i, limits);
    std::size_t points = 0;
    for (const TPreviewPolyline& line : preview.Lines) points += line.Points.size();
    Take(budget.Visits, preview.EntitiesVisited);
    Take(budget.Primitives, preview.Lines.size() + preview.Solids.size() + preview.Marks.size() + preview.Texts.size());
    Take(budget.Points, points);

    const std::string fileName = PictureFileName(target.DrawingFileName, target.ItemIndex, i, name);
    const std::string path = folder + fileName;
    if (!WritePicture(path, BlockPreviewSvg(preview, platform::Cp932ToUtf8(name))))
      failures.push_back(path + ": the block picture cannot be written");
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
