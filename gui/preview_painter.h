// Paints a block preview with QPainter: the results window's pane and the
// painting benchmark share it.
#pragma once

#include <QPointF>
#include <QString>
#include <QVector>
#include <vector>

#include "preview/block_preview.h"

class QPainter;

// Where the picture sits on the surface: the drawing point Center appears
// at the surface point Origin, Scale pixels per drawing unit, y up.
struct TPreviewView {
  TPreviewPoint Center;
  QPointF Origin;
  double Scale = 1;

  QPointF ToScreen(const TPreviewPoint& p) const {
    return {Origin.x() + (p.X - Center.X) * Scale, Origin.y() - (p.Y - Center.Y) * Scale};
  }
  TPreviewPoint ToDrawing(const QPointF& s) const {
    return {Center.X + (s.x() - Origin.x()) / Scale, Center.Y - (s.y() - Origin.y()) / Scale};
  }
};

// The view that fits the picture's box into a surface of the given size,
// with a margin of a few pixels.
TPreviewView FitView(const TPreviewBox& box, double width, double height);

// The picture's texts converted for display once, in the order of
// picture.Texts, so that repainting does not convert them again.
std::vector<QString> PreviewLabels(const TBlockPreview& picture);

// Paints every primitive in its pen colour: solids filled, lines and arcs as
// hairlines, points as small crosses, texts in the painter's font, each
// character scaled into its cell of the text's box (left out when too small
// to read).
void PaintBlockPreview(QPainter& painter, const TBlockPreview& picture, const std::vector<QString>& labels,
                       const TPreviewView& view);
