// The picture of one block definition: its entities turned into drawing
// primitives in the definition's own coordinates (y up), nested insertions
// expanded with their placement, and the bounding box of it all. GUI-free:
// the results window paints these, tessaro-cli writes them as SVG.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TJwwData;
class TJwsData;

struct TPreviewPoint {
  double X = 0;
  double Y = 0;
};

// 0xRRGGBB.
using TPreviewRgb = std::uint32_t;

// A line (two points), or an arc flattened for one scale of drawing.
struct TPreviewPolyline {
  std::vector<TPreviewPoint> Points;  // at least two
  bool Closed = false;                // a full circle or ellipse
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
  std::size_t MaxEntityVisits = 20000000;   // stored entities looked at over all expanded insertions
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
};

// The picture of definition defIndex (0-based position in the reader's
// BlockDef list, below BlockDefCount) of a loaded drawing. An index out of
// range gives an empty picture. Never throws for any drawing content.
TBlockPreview BuildBlockPreview(const TJwwData& drawing, std::int32_t defIndex, const TPreviewLimits& limits = {});
TBlockPreview BuildBlockPreview(const TJwsData& drawing, std::int32_t defIndex, const TPreviewLimits& limits = {});

// The colour of a pen colour number of the common entity header, from a
// fixed palette of the standard pen colours (dark enough to read on white).
TPreviewRgb PenColorRgb(std::uint16_t penColor);
