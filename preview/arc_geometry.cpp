#include "preview/arc_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double kTurn = 2 * std::numbers::pi;
constexpr double kWidestSegment = kTurn / 8;

// The angle t moved into [start, start + turn).
double Unwound(double t, double start) {
  double d = std::fmod(t - start, kTurn);
  if (d < 0) d += kTurn;
  return start + d;
}

}  // namespace

// The longer semi-axis of the placed ellipse (the larger singular value of
// [AxisA AxisB]).
double ArcReach(const TPlacedArc& arc) {
  const double aa = arc.AxisA.X * arc.AxisA.X + arc.AxisA.Y * arc.AxisA.Y;
  const double bb = arc.AxisB.X * arc.AxisB.X + arc.AxisB.Y * arc.AxisB.Y;
  const double ab = arc.AxisA.X * arc.AxisB.X + arc.AxisA.Y * arc.AxisB.Y;
  const double half = (aa - bb) / 2;
  return std::sqrt((aa + bb) / 2 + std::sqrt(half * half + ab * ab));
}

TPreviewPoint TPlacedArc::At(double t) const {
  const double c = std::cos(t), s = std::sin(t);
  return {Centre.X + AxisA.X * c + AxisB.X * s, Centre.Y + AxisA.Y * c + AxisB.Y * s};
}

bool PlaceArc(const TEntJwwEnko& arc, const TPlacement& placement, TPlacedArc& placed) {
  const double values[] = {arc.CenterX,  arc.CenterY,   arc.Radius,  arc.StartAngle,
                           arc.ArcAngle, arc.TiltAngle, arc.Flatness};
  for (double v : values)
    if (!std::isfinite(v)) return false;
  if (arc.Radius == 0) return false;
  double start = arc.StartAngle;
  double sweep = arc.ArcAngle;
  placed.Closed = arc.FullCircle != 0 || std::fabs(sweep) >= kTurn;
  if (placed.Closed) {
    sweep = kTurn;
  } else {
    if (sweep == 0) return false;
    if (sweep < 0) {
      start += sweep;
      sweep = -sweep;
    }
  }
  placed.Start = std::fmod(start, kTurn);
  placed.Sweep = sweep;

  const double ct = std::cos(arc.TiltAngle), st = std::sin(arc.TiltAngle);
  const double r1 = arc.Radius, r2 = arc.Radius * arc.Flatness;
  placed.Centre = placement.Apply(arc.CenterX, arc.CenterY);
  placed.AxisA = placement.ApplyToVector(r1 * ct, r1 * st);
  placed.AxisB = placement.ApplyToVector(-r2 * st, r2 * ct);
  return Finite(placed.Centre) && Finite(placed.AxisA) && Finite(placed.AxisB);
}

void ExtendBoxByArc(const TPlacedArc& arc, TPreviewBox& box) {
  ExtendBox(box, arc.At(arc.Start));
  ExtendBox(box, arc.At(arc.Start + arc.Sweep));
  // x(t) = cx + ax cos t + bx sin t is extreme where tan t = bx / ax, and half
  // a turn further; the same for y.
  const double extremes[] = {std::atan2(arc.AxisB.X, arc.AxisA.X), std::atan2(arc.AxisB.Y, arc.AxisA.Y)};
  for (double e : extremes) {
    for (double t : {e, e + std::numbers::pi}) {
      const double u = Unwound(t, arc.Start);
      if (u <= arc.Start + arc.Sweep) ExtendBox(box, arc.At(u));
    }
  }
}

std::size_t ArcPointCount(const TPlacedArc& arc, double chordError) {
  const double radius = ArcReach(arc);
  double segments = static_cast<double>(kMinArcSegments);
  if (chordError > 0 && radius > 0) {
    // A chord of a circle of this radius over an angle step strays
    // radius * (1 - cos(step / 2)) from it; an ellipse strays less. A ratio
    // that is not a number (both infinite) keeps the fewest segments.
    const double ratio = 1 - chordError / radius;
    if (ratio >= 1) {
      segments = static_cast<double>(kMaxArcSegments);
    } else if (ratio > -1) {
      segments = std::ceil(arc.Sweep / (2 * std::acos(ratio)));
    }
  }
  // However small the arc, no segment spans more than an eighth of a turn.
  const double fewest = std::max(static_cast<double>(kMinArcSegments), std::ceil(arc.Sweep / kWidestSegment));
  const double bounded = std::clamp(segments, fewest, static_cast<double>(kMaxArcSegments));
  const auto n = static_cast<std::size_t>(bounded);
  return arc.Closed ? n : n + 1;
}

std::size_t ArcFewestPoints(const TPlacedArc& arc) {
  return ArcPointCount(arc, std::numeric_limits<double>::infinity());
}

void FlattenArc(const TPlacedArc& arc, std::size_t count, std::vector<TPreviewPoint>& points) {
  if (count < 2) return;
  const std::size_t segments = arc.Closed ? count : count - 1;
  const double step = arc.Sweep / static_cast<double>(segments);
  for (std::size_t i = 0; i < count; ++i) points.push_back(arc.At(arc.Start + step * static_cast<double>(i)));
}

TFlatArcs FlattenArcsForScale(const std::vector<TPreviewArc>& arcs, double pixelsPerUnit, const TPreviewBox& sight,
                              std::size_t maxPoints) {
  TFlatArcs flat;
  struct TSeen {
    const TPreviewArc* Arc;
    std::size_t Count;  // its points at the chord error of the last count
  };
  std::vector<TSeen> seen;
  seen.reserve(arcs.size());
  for (const TPreviewArc& arc : arcs) {
    const TPreviewPoint c = arc.Curve.Centre;
    const double reach = ArcReach(arc.Curve);
    if (!sight.Empty &&
        (c.X + reach < sight.MinX || c.X - reach > sight.MaxX || c.Y + reach < sight.MinY || c.Y - reach > sight.MaxY))
      continue;
    seen.push_back({&arc, 0});
  }
  // Half a pixel; if the arcs in sight would need too many points for that,
  // a coarser error for all (at most four times): the points needed fall
  // with its square root. The counts of the last pass are the ones drawn.
  double chordError = pixelsPerUnit > 0 && std::isfinite(pixelsPerUnit) ? 0.5 / pixelsPerUnit : 0;
  std::size_t total = 0;
  for (int coarser = 0;; ++coarser) {
    total = 0;
    for (TSeen& arc : seen) total += arc.Count = ArcPointCount(arc.Arc->Curve, chordError);
    if (total <= maxPoints || chordError == 0 || coarser == 4) break;
    const double over = static_cast<double>(total) / static_cast<double>(std::max<std::size_t>(maxPoints, 1));
    chordError *= over * over;
  }
  // Arcs far larger than the error asked of them stay at the most segments
  // however coarse it gets: then each is drawn with its fewest points, so
  // that a few kilobytes of arcs placed many times over never make millions
  // of points (the fewest of all the arcs stay within the pictures' bounds,
  // which count them).
  if (total > maxPoints) {
    total = 0;
    for (TSeen& arc : seen) total += arc.Count = ArcFewestPoints(arc.Arc->Curve);
  }
  flat.Points.reserve(total);
  flat.Spans.reserve(seen.size());
  for (const TSeen& arc : seen) {
    flat.Spans.push_back({flat.Points.size(), arc.Count, arc.Arc->Curve.Closed, arc.Arc->Color});
    FlattenArc(arc.Arc->Curve, arc.Count, flat.Points);
  }
  return flat;
}
