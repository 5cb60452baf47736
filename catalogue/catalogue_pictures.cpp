#include "catalogue/catalogue_pictures.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "preview/block_preview.h"
#include "preview/svg_writer.h"

namespace {

// A card's picture is small on the page: bounded well below what the
// results window's preview allows, and all pictures of one drawing share a
// budget, so a drawing of very many definitions that each insert much stays
// quick to catalogue and its pictures quick to show.
constexpr std::size_t kPicturePrimitives = 100000;
constexpr std::size_t kPicturePoints = 400000;

struct TDrawingBudget {
  std::size_t Visits = 20000000;
  std::size_t Primitives = 400000;
  std::size_t Points = 1600000;
};

void Take(std::size_t& left, std::size_t used) { left -= std::min(left, used); }

// A card shows its picture at most at the picture's own size: positions to
// a hundredth of a pixel draw the same and take a third fewer bytes.
constexpr TSvgOptions kCardPicture{2};

// Written beside its place and renamed into it, so that a picture in the
// folder is always whole, also after a run that was killed: a later run
// takes it as it is.
bool WriteWhole(const std::filesystem::path& path, const std::string& bytes) {
  const std::u8string utf8 = path.u8string();
  const std::string fsPath(utf8.begin(), utf8.end());
  const auto write = [&] {
    return platform::WriteFsFileAtomically(fsPath, bytes, platform::AtomicFlush::RenameOnly);
  };
  platform::AtomicWriteStatus status = write();
  if (status == platform::AtomicWriteStatus::CannotCreate) {  // the first picture of its folder
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    status = write();
  }
  return status == platform::AtomicWriteStatus::Written;
}

template <class TReader>
std::vector<std::string> WritePictures(const TReader& drawing, const std::vector<TCatalogueDefinition>& definitions,
                                       const std::string& dir, TPictureClaims& claims) {
  std::vector<std::string> failures;
  TDrawingBudget budget;
  std::optional<TDrawingPictureIndex> index;  // built for the first picture the drawing draws
  for (const TCatalogueDefinition& def : definitions) {
    if (!claims.Claim(def.Fingerprint)) continue;
    if (!index) index.emplace(drawing);
    const std::filesystem::path path = std::filesystem::path(dir) / CataloguePicturePath(def.Fingerprint);
    TPreviewLimits limits;
    limits.MaxEntityVisits = std::min(limits.MaxEntityVisits, budget.Visits);
    limits.MaxPrimitives = std::min(kPicturePrimitives, budget.Primitives);
    limits.MaxPolylinePoints = std::min(kPicturePoints, budget.Points);
    const TBlockPreview preview = BuildBlockPreview(drawing, *index, def.Index, limits);
    std::size_t points = 0;
    for (const TPreviewPolyline& line : preview.Lines) points += line.Points.size();
    Take(budget.Visits, preview.EntitiesVisited);
    Take(budget.Primitives, preview.Lines.size() + preview.Solids.size() + preview.Marks.size() + preview.Texts.size());
    Take(budget.Points, points);
    if (!WriteWhole(path, BlockPreviewSvg(preview, platform::Cp932ToUtf8(def.Name), kCardPicture)))
      failures.push_back(path.string() + ": the block picture cannot be written");
  }
  return failures;
}

}  // namespace

void TPictureClaims::ClaimPresent(const std::string& dir) {
  std::error_code error;
  std::filesystem::directory_iterator folders(std::filesystem::path(dir) / "pictures", error), end;
  std::lock_guard<std::mutex> lock(mutex_);
  for (; !error && folders != end; folders.increment(error)) {
    std::error_code inner;
    std::filesystem::directory_iterator files(folders->path(), inner);
    for (; !inner && files != end; files.increment(inner)) {
      const std::filesystem::path& file = files->path();
      if (file.extension() == ".svg" && files->is_regular_file(inner)) claimed_.insert(file.stem().string());
    }
  }
}

bool TPictureClaims::Claim(const std::string& fingerprint) {
  std::lock_guard<std::mutex> lock(mutex_);
  return claimed_.insert(fingerprint).second;
}

bool TPictureClaims::Claimed(const std::string& fingerprint) {
  std::lock_guard<std::mutex> lock(mutex_);
  return claimed_.count(fingerprint) != 0;
}

std::vector<std::string> WriteCataloguePictures(const TJwwData& drawing,
                                                const std::vector<TCatalogueDefinition>& definitions,
                                                const std::string& dir, TPictureClaims& claims) {
  return WritePictures(drawing, definitions, dir, claims);
}

std::vector<std::string> WriteCataloguePictures(const TJwsData& drawing,
                                                const std::vector<TCatalogueDefinition>& definitions,
                                                const std::string& dir, TPictureClaims& claims) {
  return WritePictures(drawing, definitions, dir, claims);
}
