#include "catalogue/catalogue_pictures.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "catalogue/picture_bundle.h"
#include "platform/codepage.h"
#include "platform/fs_path.h"
#include "preview/block_preview.h"
#include "preview/svg_writer.h"
#include "support/on_threads.h"

namespace {

// A card's picture is small on the page: bounded well below what the
// results window's preview allows, and all pictures of one drawing share a
// budget, so a drawing of very many definitions that each insert much stays
// quick to catalogue and its pictures quick to show.
constexpr std::size_t kPicturePrimitives = 100000;
constexpr std::size_t kPicturePoints = 400000;
constexpr std::size_t kPictureTextBytes = 400000;

struct TDrawingBudget {
  std::size_t Visits = 20000000;
  std::size_t Primitives = 400000;
  std::size_t Points = 1600000;
  std::size_t TextBytes = 4000000;
};

void Take(std::size_t& left, std::size_t used) { left -= std::min(left, used); }

// The bytes a bundle gathers before they are appended to its file: few
// system calls (each append opens and closes the passing file), and memory
// bounded by 256 times this whatever the library. 64 KiB held 9 MiB more at
// the peak of the benchmark library and was no quicker; 16 KiB took more
// processor time.
constexpr std::size_t kPendingBytes = std::size_t{32} << 10;

// A card shows its picture at most at the picture's own size: positions to
// a tenth of a pixel draw the same (a line's end within a twentieth of a
// pixel), and with the lines of one colour in one path the pictures take
// less than half the bytes.
constexpr TSvgOptions kCardPicture{1, true};

std::optional<std::string> WholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  char chunk[65536];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
  if (in.bad()) return std::nullopt;
  return bytes;
}

// The room a thread keeps for its next picture: that of a large picture is
// given back, so that every reader does not hold the room of the largest
// picture it ever drew.
void TrimKeptPreview(TBlockPreview& preview) {
  constexpr std::size_t kKeptPrimitives = 4096;
  if (preview.Lines.capacity() > kKeptPrimitives || preview.Arcs.capacity() > kKeptPrimitives ||
      preview.Solids.capacity() > kKeptPrimitives || preview.Marks.capacity() > kKeptPrimitives ||
      preview.Texts.capacity() > kKeptPrimitives)
    preview = {};
}

template <class TReader>
std::vector<std::string> DrawPictures(const TReader& drawing, const std::vector<TCatalogueDefinition>& definitions,
                                      TCataloguePictures& pictures) {
  std::vector<std::string> failures;
  TDrawingBudget budget;
  std::optional<TDrawingPictureIndex> index;  // built for the first picture the drawing draws
  for (const TCatalogueDefinition& def : definitions) {
    if (PictureBundleIndex(def.Fingerprint) < 0 || !pictures.Claim(def.Fingerprint)) continue;
    if (!index) index.emplace(drawing);
    TPreviewLimits limits;
    limits.MaxEntityVisits = std::min(limits.MaxEntityVisits, budget.Visits);
    limits.MaxPrimitives = std::min(kPicturePrimitives, budget.Primitives);
    limits.MaxPolylinePoints = std::min(kPicturePoints, budget.Points);
    limits.MaxTextBytes = std::min(kPictureTextBytes, budget.TextBytes);
    // Built into room the thread keeps (see TrimKeptPreview).
    thread_local TBlockPreview preview;
    BuildBlockPreview(drawing, *index, def.Index, limits, preview);
    Take(budget.Visits, preview.EntitiesVisited);
    Take(budget.Primitives, preview.Lines.size() + preview.Solids.size() + preview.Marks.size() + preview.Texts.size());
    Take(budget.Points, preview.Points());
    Take(budget.TextBytes, preview.TextBytes());
    // The picture is written into room the thread keeps: it is held only
    // until its bundle's line is made from it.
    thread_local std::string svg;
    // A card's picture has no title (see TSvgOptions::Compact) but when
    // there is nothing to draw, which it says.
    WriteBlockPreviewSvg(svg, preview, preview.Empty() ? platform::Cp932ToUtf8(def.Name) : std::string(), kCardPicture);
    std::vector<std::string> unwritten = pictures.Add(def.Fingerprint, svg);
    failures.insert(failures.end(), unwritten.begin(), unwritten.end());
    TrimKeptPreview(preview);
  }
  return failures;
}

}  // namespace

TCataloguePictures::TCataloguePictures(std::string dir) : dir_(std::move(dir)) {}

std::string TCataloguePictures::BundleFsName(int bundle) const {
  return platform::FsNameOf(platform::FsPath(dir_) / PictureBundlePath(bundle));
}

void TCataloguePictures::ClaimPresent(unsigned threads) {
  // Only the bundles the folder holds are read: a new catalogue has none,
  // and looking for each of them on threads of their own took milliseconds
  // before the first drawing was read.
  std::vector<int> present;
  std::error_code error;
  for (std::filesystem::directory_iterator it(platform::FsPath(dir_) / "pictures", error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = platform::FsNameOf(it->path().filename());
    const int b = name.size() == 5 && name.compare(2, 3, ".js") == 0 ? PictureBundleIndex(name) : -1;
    if (b >= 0 && "pictures/" + name == PictureBundlePath(b)) present.push_back(b);
  }
  OnThreads(present.size(), threads, [&](std::size_t k) {
    const int bundle = present[k];
    const std::size_t b = static_cast<std::size_t>(bundle);
    std::vector<std::string_view> fingerprints;
    const std::optional<std::string> text = WholeFile(platform::FsPath(dir_) / PictureBundlePath(bundle));
    if (!text || !ParsePictureBundle(*text, bundle, fingerprints)) return;
    TBundle& held = bundles_[b];
    std::scoped_lock lock(held.ClaimsMutex, held.FileMutex);
    held.Trusted = true;
    for (const std::string_view fingerprint : fingerprints)
      if (const std::optional<TFingerprintKey> key = FingerprintKeyOf(fingerprint)) held.Claimed.Insert(*key);
  });
}

bool TCataloguePictures::Claim(const std::string& fingerprint) {
  const std::optional<TFingerprintKey> key = FingerprintKeyOf(fingerprint);
  if (!key) return false;
  TBundle& bundle = bundles_[static_cast<std::size_t>(PictureBundleIndex(fingerprint))];
  std::lock_guard<std::mutex> lock(bundle.ClaimsMutex);
  return bundle.Claimed.Insert(*key);
}

bool TCataloguePictures::Claimed(const std::string& fingerprint) {
  const std::optional<TFingerprintKey> key = FingerprintKeyOf(fingerprint);
  if (!key) return true;  // no picture to draw
  TBundle& bundle = bundles_[static_cast<std::size_t>(PictureBundleIndex(fingerprint))];
  std::lock_guard<std::mutex> lock(bundle.ClaimsMutex);
  return bundle.Claimed.Contains(*key);
}

std::vector<std::string> TCataloguePictures::Add(const std::string& fingerprint, std::string_view svg) {
  if (!FingerprintKeyOf(fingerprint)) return {};
  const int b = PictureBundleIndex(fingerprint);
  // The line is made outside the bundle's mutex, in room the thread keeps.
  thread_local std::string line;
  line.clear();
  AppendBundledPicture(line, fingerprint, svg);
  TBundle& bundle = bundles_[static_cast<std::size_t>(b)];
  std::vector<std::string> failures;
  std::lock_guard<std::mutex> lock(bundle.FileMutex);
  if (bundle.Failed) return failures;
  // The pending bytes never outgrow the room kept for them: a picture that
  // would not fit makes them go first, and one larger than it all goes on
  // its own. The bundle's file is made only then (or when the readers are
  // done): made with the first picture, the files of a new catalogue were
  // all made at the start of the run, and the readers spun in the system
  // for the folder's lock, which each making takes.
  const bool overflows = bundle.Pending.size() + line.size() > kPendingBytes;
  if (overflows && !Begin(b, failures)) return failures;
  if (overflows && !Flush(bundle)) {
    Fail(b, failures);
  } else if (line.size() > kPendingBytes) {
    if (!bundle.File.Append(line)) Fail(b, failures);
  } else {
    if (bundle.Pending.capacity() == 0) bundle.Pending.reserve(kPendingBytes);
    bundle.Pending += line;
  }
  return failures;
}

bool TCataloguePictures::Begin(int b, std::vector<std::string>& failures) {
  TBundle& bundle = bundles_[static_cast<std::size_t>(b)];
  if (bundle.File.IsOpen()) return true;
  // The pictures of a file that was trusted at the start stay: they were
  // claimed, so this run did not draw them. Its text up to its end is a
  // bundle's beginning as it is.
  std::optional<std::string> start;
  if (bundle.Trusted) {
    std::vector<std::string_view> fingerprints;
    start = WholeFile(platform::FsPath(dir_) / PictureBundlePath(b));
    if (start && ParsePictureBundle(*start, b, fingerprints)) {
      start->resize(start->size() - kPictureBundleTail.size());
    } else {
      failures.push_back(BundleFsName(b) + ": was damaged or removed; its pictures are drawn again by the next run");
      start.reset();
    }
  }
  // A bundle the folder does not hold is made under its own name: cut, it
  // is not whole, so no run trusts it, and no page names it (a page names
  // only the bundles of its own run, which are whole before it is written);
  // so only one that replaces a file takes a passing name and a rename at
  // the end, and the renames into one folder wait for each other.
  const std::string name = BundleFsName(b);
  const bool opened = (!bundle.Trusted && bundle.File.OpenInPlace(name)) || bundle.File.Open(name);
  if (!opened || !bundle.File.Append(start ? *start : kPictureBundleHead)) {
    Fail(b, failures);
    return false;
  }
  return true;
}

bool TCataloguePictures::Flush(TBundle& bundle) {
  const bool written = bundle.File.Append(bundle.Pending);
  bundle.Pending.clear();
  return written;
}

void TCataloguePictures::Fail(int b, std::vector<std::string>& failures) {
  TBundle& bundle = bundles_[static_cast<std::size_t>(b)];
  bundle.File.Discard();
  bundle.Pending = {};
  bundle.Failed = true;
  failures.push_back(BundleFsName(b) + ": the block pictures cannot be written");
}

void TCataloguePictures::FlushPending() {
  for (std::size_t i; (i = nextFlushed_.fetch_add(1, std::memory_order_relaxed)) < bundles_.size();) {
    TBundle& bundle = bundles_[i];
    std::vector<std::string> failures;
    {
      std::lock_guard<std::mutex> lock(bundle.FileMutex);
      if (bundle.Failed || bundle.Pending.empty()) continue;
      if (Begin(static_cast<int>(i), failures) && !Flush(bundle)) Fail(static_cast<int>(i), failures);
    }
    if (failures.empty()) continue;
    std::lock_guard<std::mutex> lock(flushFailuresMutex_);
    flushFailures_.insert(flushFailures_.end(), failures.begin(), failures.end());
  }
}

std::vector<std::string> TCataloguePictures::WriteBundles(unsigned threads) {
  std::vector<std::vector<std::string>> failures(bundles_.size());
  // The renames into one folder wait for the folder's lock in turn: past a
  // few threads the others only spin on it, taking processor time from the
  // catalogue's data, made beside the bundles' ends.
  constexpr unsigned kEndingThreads = 4;
  OnThreads(bundles_.size(), std::min(threads, kEndingThreads), [&](std::size_t i) {
    TBundle& bundle = bundles_[i];
    std::lock_guard<std::mutex> lock(bundle.FileMutex);
    if (bundle.Failed || (!bundle.File.IsOpen() && bundle.Pending.empty())) return;  // given up, or gained nothing
    if (!Begin(static_cast<int>(i), failures[i])) return;
    bundle.Pending += kPictureBundleTail;
    if (!Flush(bundle) || !bundle.File.Commit()) Fail(static_cast<int>(i), failures[i]);
    bundle.Pending = {};
  });
  std::vector<std::string> all;
  {
    std::lock_guard<std::mutex> lock(flushFailuresMutex_);
    all = std::move(flushFailures_);
  }
  for (std::vector<std::string>& f : failures) all.insert(all.end(), f.begin(), f.end());
  return all;
}

std::vector<std::string> DrawCataloguePictures(const TJwwData& drawing,
                                               const std::vector<TCatalogueDefinition>& definitions,
                                               TCataloguePictures& pictures) {
  return DrawPictures(drawing, definitions, pictures);
}

std::vector<std::string> DrawCataloguePictures(const TJwsData& drawing,
                                               const std::vector<TCatalogueDefinition>& definitions,
                                               TCataloguePictures& pictures) {
  return DrawPictures(drawing, definitions, pictures);
}
