// The picture of one block definition: its entities turned into drawing
// primitives in the definition's own coordinates (y up), nested insertions
// expanded with their placement, and the bounding box of it all. GUI-free:
// the results window paints these, tessaro-cli writes them as SVG.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "readers/block_tree.h"

class TJwwData;
class TJwsData;

struct TPreviewPoint {
  double X = 0;
  double Y = 0;
};

// 0xRRGGBB.
using TPreviewRgb = std::uint32_t;

// The points of one polyline. A picture's polylines are nearly all lines of
// two points, and a catalogue draws hundreds of thousands of them: up to two
// points are held in place, so that a line takes no heap block of its own;
// a longer polyline keeps all its points in a vector.
class TPolylinePoints {
 public:
  TPolylinePoints() = default;
  TPolylinePoints(std::initializer_list<TPreviewPoint> points) {
    for (const TPreviewPoint& p : points) push_back(p);
  }

  std::size_t size() const { return more_.empty() ? inPlaceCount_ : more_.size(); }
  bool empty() const { return size() == 0; }
  const TPreviewPoint* data() const { return more_.empty() ? inPlace_ : more_.data(); }
  TPreviewPoint* data() { return more_.empty() ? inPlace_ : more_.data(); }
  const TPreviewPoint* begin() const { return data(); }
  const TPreviewPoint* end() const { return data() + size(); }
  const TPreviewPoint& operator[](std::size_t i) const { return data()[i]; }
  TPreviewPoint& operator[](std::size_t i) { return data()[i]; }

  void push_back(const TPreviewPoint& p) {
    if (more_.empty() && inPlaceCount_ < kInPlace) {
      inPlace_[inPlaceCount_++] = p;
      return;
    }
    // A throw here leaves the points as they were: the vector holds either
    // nothing or copies of the points in place.
    if (more_.empty()) more_.assign(inPlace_, inPlace_ + inPlaceCount_);
    more_.push_back(p);
    inPlaceCount_ = 0;  // the vector holds them all now
  }

 private:
  static constexpr std::size_t kInPlace = 2;
  TPreviewPoint inPlace_[kInPlace];
  std::size_t inPlaceCount_ = 0;     // the points in place while the vector is empty
  std::vector<TPreviewPoint> more_;  // every point, once there are more than kInPlace
};

// A line (two points), or an arc flattened for one scale of drawing.
struct TPreviewPolyline {
  TPolylinePoints Points;  // at least two
  bool Closed = false;     // a full circle or ellipse
  TPreviewRgb Color = 0;
};

// An arc, circle or elliptic arc as the placed curve P(t) = Centre +
// AxisA cos t + AxisB sin t, t running from Start to Start + Sweep (Sweep >
// 0, at most a full turn). It is kept a curve so that each drawing of it is
// flattened for the scale it is drawn at (preview/arc_geometry.h).
struct TPlacedArc {
  TPreviewPoint Centre, AxisA, AxisB;
  double Start = 0;
  double Sweep = 0;
  bool Closed = false;

  TPreviewPoint At(double t) const;
};

struct TPreviewArc {
  TPlacedArc Curve;
  TPreviewRgb Color = 0;
};

// A solid: a filled quadrilateral (corners in stored order).
struct TPreviewSolid {
  TPreviewPoint Corners[4];
  TPreviewRgb Color = 0;
};

// A point, drawn as a small mark of a fixed size on screen.
struct TPreviewMark {
  TPreviewPoint At;
  TPreviewRgb Color = 0;
};

// A text, to be read the right way round: the baseline starts at Start and
// runs at Angle (radians, anticlockwise from the x axis), the glyphs stand
// on its left. Height and Width are one character's size (a single-byte
// character takes half the width) and Spacing the gap between characters,
// in drawing units after any insertion's scale; Length is the run its
// characters fill.
struct TPreviewText {
  TPreviewPoint Start;
  double Angle = 0;
  double Height = 0;
  double Width = 0;
  double Length = 0;
  std::string Cp932;  // the text as the drawing holds it
  TPreviewRgb Color = 0;
  double Spacing = 0;
};

struct TPreviewBox {
  double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
  bool Empty = true;  // nothing to draw
};

// Bounds so that a hostile drawing cannot make a preview slow or large.
struct TPreviewLimits {
  std::size_t MaxInsertionNodes = 100000;   // nested insertions expanded
  std::size_t MaxPrimitives = 1000000;      // polylines, solids, marks and texts together
  std::size_t MaxPolylinePoints = 4000000;  // points of all polylines together
  // Bytes of all texts together: a text is drawn character by character,
  // and a long one placed many times over would otherwise make a picture
  // of gigabytes from a drawing of a few kilobytes.
  std::size_t MaxTextBytes = 4000000;
  std::size_t MaxEntityVisits = 20000000;  // stored entities looked at over all expanded insertions
};

struct TBlockPreview {
  std::vector<TPreviewPolyline> Lines;
  std::vector<TPreviewArc> Arcs;
  std::vector<TPreviewSolid> Solids;
  std::vector<TPreviewMark> Marks;
  std::vector<TPreviewText> Texts;
  TPreviewBox Box;
  bool Cut = false;                 // a limit stopped the expansion: what was built is kept
  std::size_t EntitiesVisited = 0;  // stored entities looked at (for budgets over many definitions)

  bool Empty() const { return Lines.empty() && Arcs.empty() && Solids.empty() && Marks.empty() && Texts.empty(); }
  // What the picture holds against TPreviewLimits::MaxPolylinePoints and
  // MaxTextBytes.
  std::size_t Points() const;
  std::size_t TextBytes() const;
};

// What the pictures of one loaded drawing share: the first definition of
// each block number, which every insertion is looked up in. Built once per
// drawing and handed to each picture, so that the pictures of a drawing of
// tens of thousands of definitions cost what they draw, not a pass over all
// the definitions each. It belongs to the drawing as it was loaded: build it
// again after another load.
class TDrawingPictureIndex {
 public:
  explicit TDrawingPictureIndex(const TJwwData& drawing);
  explicit TDrawingPictureIndex(const TJwsData& drawing);
  const block_tree_detail::FirstDefinitionIndex& FirstDefinitions() const { return first_; }

 private:
  block_tree_detail::FirstDefinitionIndex first_;
};

// The picture of definition defIndex (0-based position in the reader's
// BlockDef list, below BlockDefCount) of a loaded drawing. An index out of
// range gives an empty picture. Never throws for any drawing content.
TBlockPreview BuildBlockPreview(const TJwwData& drawing, std::int32_t defIndex, const TPreviewLimits& limits = {});
TBlockPreview BuildBlockPreview(const TJwsData& drawing, std::int32_t defIndex, const TPreviewLimits& limits = {});
// The same with the drawing's index built beforehand, for many pictures of
// one drawing.
TBlockPreview BuildBlockPreview(const TJwwData& drawing, const TDrawingPictureIndex& index, std::int32_t defIndex,
                                const TPreviewLimits& limits = {});
TBlockPreview BuildBlockPreview(const TJwsData& drawing, const TDrawingPictureIndex& index, std::int32_t defIndex,
                                const TPreviewLimits& limits = {});
// The same built into preview, whose lists keep their room from one
// picture to the next: a catalogue draws tens of thousands of pictures,
// and each new preview allocated every list afresh.
void BuildBlockPreview(const TJwwData& drawing, const TDrawingPictureIndex& index, std::int32_t defIndex,
                       const TPreviewLimits& limits, TBlockPreview& preview);
void BuildBlockPreview(const TJwsData& drawing, const TDrawingPictureIndex& index, std::int32_t defIndex,
                       const TPreviewLimits& limits, TBlockPreview& preview);

// The colour of a pen colour number of the common entity header, from a
// fixed palette of the standard pen colours (dark enough to read on white).
TPreviewRgb PenColorRgb(std::uint16_t penColor);
