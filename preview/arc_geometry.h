// Arcs, circles and elliptic arcs placed in a definition's coordinates, their
// exact bounding box and their flattening to a polyline.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "preview/block_preview.h"
#include "preview/placement.h"
#include "readers/jwwtype.h"

// The stored arc under a placement. The stored curve is an ellipse whose
// first axis has length Radius and direction TiltAngle, and whose second
// axis is Flatness times as long; Start and Arc angles are the ellipse's own
// parameter, measured from its first axis. False for an arc with nothing to
// draw: a non-finite value, a zero radius or a zero arc angle.
bool PlaceArc(const TEntJwwEnko& arc, const TPlacement& placement, TPlacedArc& placed);

// The exact bounding box: the end points and the extremes of x and y that
// fall within the sweep.
void ExtendBoxByArc(const TPlacedArc& arc, TPreviewBox& box);

// Bounds on the points of one flattened arc.
inline constexpr std::size_t kMinArcSegments = 2;
inline constexpr std::size_t kMaxArcSegments = 1024;

// How many points the flattened arc takes for the chord error (in the
// placed coordinates): enough segments that no chord strays further than
// chordError from the curve, and that none spans more than an eighth of a
// turn, within the bounds above.
std::size_t ArcPointCount(const TPlacedArc& arc, double chordError);
// The fewest points the arc is ever drawn with: no segment wider than an
// eighth of a turn.
std::size_t ArcFewestPoints(const TPlacedArc& arc);

// Appends the flattened arc: count points evenly over the sweep (a closed arc
// does not repeat its first point).
void FlattenArc(const TPlacedArc& arc, std::size_t count, std::vector<TPreviewPoint>& points);

// The furthest the curve comes from its centre.
double ArcReach(const TPlacedArc& arc);

// A picture's arcs flattened for one drawing of it: Points holds each arc's
// points in turn, Spans where each arc's run of them lies.
struct TFlatArcs {
  struct TSpan {
    std::size_t First = 0, Count = 0;
    bool Closed = false;
    TPreviewRgb Color = 0;
  };
  std::vector<TPreviewPoint> Points;
  std::vector<TSpan> Spans;
};

// Flattens the arcs for drawing at pixelsPerUnit pixels per drawing unit: no
// chord strays half a pixel from its curve, within the bounds per arc above;
// only when the arcs together would need more than maxPoints points are they
// flattened more coarsely, all alike. Arcs wholly outside sight are left out
// (an empty sight leaves none out).
TFlatArcs FlattenArcsForScale(const std::vector<TPreviewArc>& arcs, double pixelsPerUnit, const TPreviewBox& sight,
                              std::size_t maxPoints);

// The box grown to hold p. Inline: a picture grows its box by every point
// it draws, and a call that takes the point apart costs more than the
// comparisons.
inline void ExtendBox(TPreviewBox& box, TPreviewPoint p) {
  if (box.Empty) {
    box = {p.X, p.Y, p.X, p.Y, false};
    return;
  }
  box.MinX = std::min(box.MinX, p.X);
  box.MinY = std::min(box.MinY, p.Y);
  box.MaxX = std::max(box.MaxX, p.X);
  box.MaxY = std::max(box.MaxY, p.Y);
}
