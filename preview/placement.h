// Where a definition's entities land: the affine map of an insertion chain,
// composed the way the block tree composes its nodes (readers/block_tree.h).
#pragma once

#include <cmath>

#include "preview/block_preview.h"
#include "readers/jwwtype.h"

struct TPlacement {
  double X = 0, Y = 0;
  double M11 = 1, M12 = 0, M21 = 0, M22 = 1;

  TPreviewPoint Apply(double x, double y) const { return {X + M11 * x + M12 * y, Y + M21 * x + M22 * y}; }
  TPreviewPoint ApplyToVector(double x, double y) const { return {M11 * x + M12 * y, M21 * x + M22 * y}; }

  // The placement of an insertion's definition inside this one: the
  // insertion's own matrix (scale, then rotation) after this placement.
  TPlacement Then(const TEntJwwBlock& ins) const {
    const double c = std::cos(ins.Angle), s = std::sin(ins.Angle);
    const double a11 = c * ins.ScaleX, a12 = -ins.ScaleY * s, a21 = s * ins.ScaleX, a22 = c * ins.ScaleY;
    TPlacement p;
    p.X = (M11 * ins.RefX + X) + M12 * ins.RefY;
    p.Y = (M21 * ins.RefX + Y) + M22 * ins.RefY;
    p.M11 = M11 * a11 + M12 * a21;
    p.M12 = M11 * a12 + M12 * a22;
    p.M21 = M21 * a11 + M22 * a21;
    p.M22 = M21 * a12 + M22 * a22;
    return p;
  }

  bool Finite() const {
    return std::isfinite(X) && std::isfinite(Y) && std::isfinite(M11) && std::isfinite(M12) && std::isfinite(M21) &&
           std::isfinite(M22);
  }
};

inline bool Finite(TPreviewPoint p) { return std::isfinite(p.X) && std::isfinite(p.Y); }
