// BuildBlockPreview: one definition's entities, and those of the definitions
// its insertions reach, as primitives in the definition's coordinates, in
// one walk over the insertions. Arcs stay curves: whoever draws them
// flattens them for the scale they are drawn at.
#include "preview/block_preview.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string_view>

#include "preview/arc_geometry.h"
#include "preview/insertion_walk.h"
#include "preview/pen_palette.h"
#include "preview/placement.h"
#include "preview/text_run.h"
#include "readers/jwsunit.h"
#include "readers/jwwunit.h"

namespace {

using block_tree_detail::UsableCount;

std::string_view TextOf(const TShortText& t) { return t.View(); }
std::string_view TextOf(const std::string& s) { return s; }

// The stored count and the list's real length both go into UsableCount, and the result bounds
// every loop here. It has to be neither negative nor above list.size(), because it is cast to an
// unsigned index limit.
template <class TRecord>
std::size_t Usable(std::int32_t count, const std::vector<TRecord>& list) {
  return static_cast<std::size_t>(UsableCount(count, list.size()));
}

// Receives the definitions of one walk and sorts their entities into the lists of out. The adders
// share one order: place the entity, drop it alone if its coordinates are not finite, ask Room,
// then grow the box and store. Room comes last of the tests because it counts what it grants, so a
// dropped entity costs a visit but no primitive.
template <class TDef>
class TPreviewCollector {
 public:
  TPreviewCollector(const TPreviewLimits& limits, TBlockPreview& out) : limits_(limits), out_(out) {}

  // One expanded definition; false once a limit stops the building.
  bool Node(const TDef& def, const TPlacement& at) {
    const auto& e = def.Entities;
    // i < n is tested before Visit(), so only entities that exist are counted. After a stop,
    // Visit() refuses the first entity of each later loop, which makes the remaining loops fall
    // through. The order of the loops decides which kinds are kept when a limit strikes: solids
    // first, texts last.
    for (std::size_t i = 0, n = Usable(e.SolidCount, e.Solid); i < n && Visit(); ++i) Solid(e.Solid[i], at);
    for (std::size_t i = 0, n = Usable(e.SenCount, e.Sen); i < n && Visit(); ++i) Line(e.Sen[i], at);
    for (std::size_t i = 0, n = Usable(e.EnkoCount, e.Enko); i < n && Visit(); ++i) Arc(e.Enko[i], at);
    for (std::size_t i = 0, n = Usable(e.TenCount, e.Ten); i < n && Visit(); ++i) Mark(e.Ten[i], at);
    for (std::size_t i = 0, n = Usable(e.SunpoCount, e.Sunpo); i < n && Visit(); ++i) Dimension(e.Sunpo[i], at);
    for (std::size_t i = 0, n = Usable(e.MojiCount, e.Moji); i < n && Visit(); ++i) Text(e.Moji[i], at);
    return !stopped_;
  }

  // Includes the visit that broke the limit: with a limit of 10 and 11 entities this gives 11.
  std::size_t Visited() const { return visits_; }

  // Once set, stopped_ is not cleared again, so every later Visit, Room and TextRoom refuses. What
  // is already in the lists stays.
  void Stop() {
    stopped_ = true;
    out_.Cut = true;
  }

 private:
  bool Visit() {
    if (stopped_) return false;
    if (++visits_ > limits_.MaxEntityVisits) Stop();
    return !stopped_;
  }

  // Room for one more primitive of the given number of polyline points.
  bool Room(std::size_t points = 0) {
    if (stopped_) return false;
    if (primitives_ >= limits_.MaxPrimitives) {
      Stop();
      return false;
    }
    // Written as a subtraction so that a sum cannot overflow; the min keeps the difference from
    // wrapping below zero. With 3999999 points used of 4000000, a line's 2 points exceed the 1
    // left and the building stops.
    if (points > limits_.MaxPolylinePoints - std::min(points_, limits_.MaxPolylinePoints)) {
      Stop();
      return false;
    }
    ++primitives_;
    points_ += points;
    return true;
  }

  // Room for a text of the given bytes.
  bool TextRoom(std::size_t bytes) {
    // Only asks and does not count: the caller adds the bytes once Room has granted the primitive
    // as well.
    if (stopped_) return false;
    if (bytes > limits_.MaxTextBytes - std::min(textBytes_, limits_.MaxTextBytes)) {
      Stop();
      return false;
    }
    return true;
  }

  void Segment(const TEntJwwSen& r, const TPlacement& at, bool skipDegenerate) {
    // Compares the stored coordinates exactly, before placement, so the insertion's scale has no
    // say in what counts as degenerate. Without skipDegenerate a line of zero length is kept as
    // two equal points.
    if (skipDegenerate && r.StartX == r.EndX && r.StartY == r.EndY) return;
    const TPreviewPoint a = at.Apply(r.StartX, r.StartY), b = at.Apply(r.EndX, r.EndY);
    if (!Finite(a) || !Finite(b) || !Room(2)) return;
    ExtendBox(out_.Box, a);
    ExtendBox(out_.Box, b);
    out_.Lines.push_back({{a, b}, false, PenColorRgb(r.Base.PenColor)});
  }

  void Line(const TEntJwwSen& r, const TPlacement& at) { Segment(r, at, false); }

  void Arc(const TEntJwwEnko& r, const TPlacement& at) {
    TPlacedArc arc;
    // Asks for no polyline points: an arc stays a curve here and counts only as one primitive.
    if (!PlaceArc(r, at, arc) || !Room()) return;
    ExtendBoxByArc(arc, out_.Box);
    out_.Arcs.push_back({arc, PenColorRgb(r.Base.PenColor)});
  }

  void Mark(const TEntJwwTen& r, const TPlacement& at) {
    if (r.TempPoint != 0) return;  // a temporary point is a construction aid, not drawn
    const TPreviewPoint p = at.Apply(r.X, r.Y);
    if (!Finite(p) || !Room()) return;
    ExtendBox(out_.Box, p);
    out_.Marks.push_back({p, PenColorRgb(r.Base.PenColor)});
  }

  template <class TMoji>
  void Text(const TMoji& r, const TPlacement& at) {
    const std::string_view text = TextOf(r.Text);
    if (text.empty()) return;
    TPreviewText placed;
    const TStoredText stored{r.StartX, r.StartY, r.EndX, r.EndY, r.SizeX, r.SizeY, r.Spacing, r.Angle, text};
    // TextRoom must come before Room, which already counts a primitive when it says yes. A text
    // that cannot be placed uses up neither budget.
    if (!PlaceText(stored, at, placed) || !TextRoom(text.size()) || !Room()) return;
    textBytes_ += text.size();
    ExtendBoxByText(placed, out_.Box);
    placed.Color = PenColorRgb(r.Base.PenColor);
    out_.Texts.push_back(std::move(placed));
  }

  // One visit can yield up to four primitives: the dimension line, two extension lines and the
  // text. Each passes Room by itself, so a limit may keep the first ones and drop the rest.
  template <class TSunpo>
  void Dimension(const TSunpo& r, const TPlacement& at) {
    Segment(r.Line, at, false);
    // The extension lines exist only in some modes; a degenerate one is absent.
    Segment(r.Line2, at, true);
    Segment(r.Line3, at, true);
    Text(r.Text, at);
  }

  void Solid(const TEntJwwSolid& r, const TPlacement& at) {
    TPreviewSolid solid;
    for (int k = 0; k < 4; ++k) {
      // Points holds x and y in turn, so corner 3 reads elements 6 and 7. All four corners are
      // tested before anything is stored: one that is not finite drops the whole solid.
      solid.Corners[k] = at.Apply(r.Points[2 * k], r.Points[2 * k + 1]);
      if (!Finite(solid.Corners[k])) return;
    }
    if (!Room()) return;
    for (const TPreviewPoint& p : solid.Corners) ExtendBox(out_.Box, p);
    solid.Color = SolidColorRgb(r);
    out_.Solids.push_back(solid);
  }

  const TPreviewLimits& limits_;
  TBlockPreview& out_;
  std::size_t visits_ = 0;
  std::size_t primitives_ = 0;
  std::size_t points_ = 0;
  std::size_t textBytes_ = 0;
  bool stopped_ = false;
};

template <class TDef>
void Collect(const std::vector<TDef>& defs, std::int32_t defCount, const TDrawingPictureIndex& index,
             std::int32_t defIndex, const TPreviewLimits& limits, TBlockPreview& out) {
  TPreviewCollector<TDef> collector(limits, out);
  const bool nodesCut = WalkInsertions(defs, defCount, index.FirstDefinitions(), defIndex, limits.MaxInsertionNodes,
                                       [&](const TDef& def, const TPlacement& at) { return collector.Node(def, at); });
  // The walk returns true only when it ran into MaxInsertionNodes. When Node ended it, the walk
  // returns false, but Stop has already marked the picture as cut.
  if (nodesCut) collector.Stop();
  out.EntitiesVisited += collector.Visited();
}

// A definition that holds nothing to draw and inserts nothing: its picture
// is empty without a walk.
template <class TDef>
bool HoldsNothing(const TDef& def) {
  const auto& e = def.Entities;
  return Usable(e.SenCount, e.Sen) == 0 && Usable(e.EnkoCount, e.Enko) == 0 && Usable(e.TenCount, e.Ten) == 0 &&
         Usable(e.MojiCount, e.Moji) == 0 && Usable(e.SunpoCount, e.Sunpo) == 0 && Usable(e.SolidCount, e.Solid) == 0 &&
         Usable(e.BlockCount, e.Block) == 0;
}

// Room for the definition's own primitives at once: most pictures insert
// nothing, and a list grown a doubling at a time is allocated and moved
// several times over. A dimension's extension lines and what insertions add
// grow the lists as they come.
template <class TDef>
void ReserveOwn(const TDef& def, const TPreviewLimits& limits, TBlockPreview& out) {
  const auto& e = def.Entities;
  // No list can outgrow MaxPrimitives, so reserving more than that would be wasted, however long
  // the stored list is.
  const auto most = [&](std::size_t n) { return std::min(n, limits.MaxPrimitives); };
  const std::size_t dimensions = Usable(e.SunpoCount, e.Sunpo);
  // Each dimension brings one sure line, its dimension line: 100 lines and 20 dimensions reserve
  // 120, and up to 40 extension lines may still come.
  out.Lines.reserve(most(Usable(e.SenCount, e.Sen) + dimensions));
  out.Arcs.reserve(most(Usable(e.EnkoCount, e.Enko)));
  out.Solids.reserve(most(Usable(e.SolidCount, e.Solid)));
  out.Marks.reserve(most(Usable(e.TenCount, e.Ten)));
  out.Texts.reserve(most(Usable(e.MojiCount, e.Moji) + dimensions));
}

// Builds into preview, emptied first (its lists keep their room).
template <class TDef>
void Build(const std::vector<TDef>& defs, std::int32_t defCount, const TDrawingPictureIndex& index,
           std::int32_t defIndex, const TPreviewLimits& limits, TBlockPreview& preview) {
  // clear() drops the elements but keeps the capacity, which is what a caller reusing one preview
  // relies on. Everything else has to be reset by hand, or the last picture's box and cut mark
  // would show through.
  preview.Lines.clear();
  preview.Arcs.clear();
  preview.Solids.clear();
  preview.Marks.clear();
  preview.Texts.clear();
  preview.Box = {};
  preview.Cut = false;
  preview.EntitiesVisited = 0;
  // The range test must stay first, as it guards the indexing in HoldsNothing. It bounds defIndex
  // by the same UsableCount that the walk applies.
  if (defIndex < 0 || defIndex >= UsableCount(defCount, defs.size()) ||
      HoldsNothing(defs[static_cast<std::size_t>(defIndex)]))
    return;
  try {
    // Inside the try because the reservation itself may run out of memory; the picture is then
    // empty and marked cut.
    ReserveOwn(defs[static_cast<std::size_t>(defIndex)], limits, preview);
    Collect(defs, defCount, index, defIndex, limits, preview);
  } catch (const std::bad_alloc&) {
    // Without memory for the whole picture, what was built stays, marked
    // cut; a polyline whose points could not all be made goes.
    std::erase_if(preview.Lines, [](const TPreviewPolyline& line) { return line.Points.size() < 2; });
    preview.Cut = true;
  }
}

template <class TDef>
TBlockPreview Build(const std::vector<TDef>& defs, std::int32_t defCount, const TDrawingPictureIndex& index,
                    std::int32_t defIndex, const TPreviewLimits& limits) {
  TBlockPreview preview;
  Build(defs, defCount, index, defIndex, limits, preview);
  return preview;
}

// Makes an index for this one picture and drops it afterwards. The try is there for the index,
// since Build already handles a lack of memory during the building.
template <class TReader>
TBlockPreview BuildWithOwnIndex(const TReader& drawing, std::int32_t defIndex, const TPreviewLimits& limits) {
  try {
    const TDrawingPictureIndex index(drawing);
    return Build(drawing.BlockDef, drawing.BlockDefCount, index, defIndex, limits);
  } catch (const std::bad_alloc&) {
    TBlockPreview cut;  // not even the index fits: nothing is drawn
    cut.Cut = true;
    return cut;
  }
}

}  // namespace

std::size_t TBlockPreview::Points() const {
  // Arcs add nothing, which matches Room: they have no points until they are flattened for
  // drawing.
  std::size_t points = 0;
  for (const TPreviewPolyline& line : Lines) points += line.Points.size();
  return points;
}

std::size_t TBlockPreview::TextBytes() const {
  std::size_t bytes = 0;
  // Counts bytes, not characters: a two-byte CP932 character counts as two.
  for (const TPreviewText& text : Texts) bytes += text.Cp932.size();
  return bytes;
}

// Uses the same usable count as the walk, so index and walk agree on which definitions exist.
TDrawingPictureIndex::TDrawingPictureIndex(const TJwwData& drawing)
    : first_(drawing.BlockDef, UsableCount(drawing.BlockDefCount, drawing.BlockDef.size())) {}

TDrawingPictureIndex::TDrawingPictureIndex(const TJwsData& drawing)
    : first_(drawing.BlockDef, UsableCount(drawing.BlockDefCount, drawing.BlockDef.size())) {}

TBlockPreview BuildBlockPreview(const TJwwData& drawing, std::int32_t defIndex, const TPreviewLimits& limits) {
  return BuildWithOwnIndex(drawing, defIndex, limits);
}

TBlockPreview BuildBlockPreview(const TJwsData& drawing, std::int32_t defIndex, const TPreviewLimits& limits) {
  return BuildWithOwnIndex(drawing, defIndex, limits);
}

// The index must come from this same drawing as it now stands. Its look-ups give positions in
// BlockDef, and the walk checks only that a position is in range, so another drawing's index could
// silently expand the wrong definitions.
TBlockPreview BuildBlockPreview(const TJwwData& drawing, const TDrawingPictureIndex& index, std::int32_t defIndex,
                                const TPreviewLimits& limits) {
  return Build(drawing.BlockDef, drawing.BlockDefCount, index, defIndex, limits);
}

TBlockPreview BuildBlockPreview(const TJwsData& drawing, const TDrawingPictureIndex& index, std::int32_t defIndex,
                                const TPreviewLimits& limits) {
  return Build(drawing.BlockDef, drawing.BlockDefCount, index, defIndex, limits);
}

// Whatever preview held is discarded, even when defIndex is out of range and the result is empty.
void BuildBlockPreview(const TJwwData& drawing, const TDrawingPictureIndex& index, std::int32_t defIndex,
                       const TPreviewLimits& limits, TBlockPreview& preview) {
  Build(drawing.BlockDef, drawing.BlockDefCount, index, defIndex, limits, preview);
}

void BuildBlockPreview(const TJwsData& drawing, const TDrawingPictureIndex& index, std::int32_t defIndex,
                       const TPreviewLimits& limits, TBlockPreview& preview) {
  Build(drawing.BlockDef, drawing.BlockDefCount, index, defIndex, limits, preview);
}
