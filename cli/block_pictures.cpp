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
constexpr std::size_t kPictureTextBytes = 1000000;

struct TDrawingBudget {
  std::size_t Visits = 50000000;
  std::size_t Primitives = 500000;
  std::size_t Points = 2000000;
  std::size_t TextBytes = 8000000;
};

// What each definition may use however little the drawing's budget has
// left, so that the small definitions after a huge one are still drawn
// whole; the floors one drawing hands out are bounded together as well.
constexpr TDrawingBudget kFloor{100000, 10000, 40000, 40000};
constexpr TDrawingBudget kFloorsPerDrawing{20000000, 2000000, 8000000, 8000000};

// The bound of one picture: the budget left, or the floor while the floors
// last, within the bound of any picture.
std::size_t Allowance(std::size_t left, std::size_t floor, std::size_t floorsLeft, std::size_t cap) {
  return std::min(cap, std::max(left, std::min(floor, floorsLeft)));
}

// What a picture used, taken from the budget and, past it, from the floors.
void Take(std::size_t& left, std::size_t& floorsLeft, std::size_t used) {
  const std::size_t fromBudget = std::min(left, used);
  left -= fromBudget;
  floorsLeft -= std::min(floorsLeft, used - fromBudget);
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
  TDrawingBudget floors = kFloorsPerDrawing;
  const TDrawingPictureIndex index(drawing);
  std::string folder = target.Dir;
  if (!folder.empty() && folder.back() != '/' && folder.back() != platform::kPathSeparator)
    folder += platform::kPathSeparator;
  const std::int32_t count = block_tree_detail::UsableCount(drawing.BlockDefCount, drawing.BlockDef.size());
  for (std::int32_t i = 0; i < count; ++i) {
    const std::string name = TrimBlockName(drawing.BlockDef[static_cast<std::size_t>(i)].Name);
    TPreviewLimits limits;
    limits.MaxEntityVisits = Allowance(budget.Visits, kFloor.Visits, floors.Visits, limits.MaxEntityVisits);
    limits.MaxPrimitives = Allowance(budget.Primitives, kFloor.Primitives, floors.Primitives, kPicturePrimitives);
    limits.MaxPolylinePoints = Allowance(budget.Points, kFloor.Points, floors.Points, kPicturePoints);
    limits.MaxTextBytes = Allowance(budget.TextBytes, kFloor.TextBytes, floors.TextBytes, kPictureTextBytes);
    const TBlockPreview preview = BuildBlockPreview(drawing, index, i, limits);
    Take(budget.Visits, floors.Visits, preview.EntitiesVisited);
    Take(budget.Primitives, floors.Primitives,
         preview.Lines.size() + preview.Arcs.size() + preview.Solids.size() + preview.Marks.size() +
             preview.Texts.size());
    Take(budget.Points, floors.Points, preview.Points());
    Take(budget.TextBytes, floors.TextBytes, preview.TextBytes());

    const std::string fileName = PictureFileName(target.DrawingFileName, target.ItemIndex, i, name);
    const std::string path = folder + fileName;
    if (!WritePicture(path, BlockPreviewSvg(preview, platform::Cp932ToUtf8(name))))
      failures.push_back(path + ": the block picture cannot be written");
    else if (preview.Cut && target.Cut != nullptr)
      target.Cut->push_back(path + ": the block picture is cut short: a size bound stopped it");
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
