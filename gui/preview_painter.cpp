#include "gui/preview_painter.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QTransform>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "gui/text_qt.h"
#include "preview/arc_geometry.h"
#include "preview/text_run.h"

namespace {

constexpr double kMargin = 6;
// Texts smaller than this many pixels are not drawn: they would be a blur.
constexpr double kSmallestTextPixels = 4;
// Past this many points a picture is drawn without antialiasing, which
// keeps a dense definition quick to repaint.
constexpr std::size_t kAntialiasPointLimit = 200000;
// The points of the arcs of one painting together, at most (beyond it they
// are flattened more coarsely).
constexpr std::size_t kMostArcPoints = 1000000;

QColor ColorOf(TPreviewRgb rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb)); }

// One text on a painter already at its start and turned to its angle: each
// character scaled into its cell of the record's box, so the run ends where
// the drawing's does whatever the window font's widths. When the converted
// text does not have one character per stored one, the whole text is
// scaled into the run instead.
void PaintTextRun(QPainter& painter, const TPreviewText& text, const QString& label, double scale, double heightScale) {
  const std::vector<TTextCell> cells = TextCells(text);
  const QFontMetricsF metrics(painter.font());
  std::vector<QString> characters;
  characters.reserve(cells.size());
  for (qsizetype at = 0; at < label.size();) {
    const qsizetype size = label.at(at).isHighSurrogate() && at + 1 < label.size() ? 2 : 1;
    characters.push_back(label.mid(at, size));
    at += size;
  }
  const QTransform start = painter.transform();
  auto paintScaled = [&](double x, double width, const QString& glyphs) {
    const double natural = metrics.horizontalAdvance(glyphs);
    if (!(natural > 0) || !(width > 0)) return;
    QTransform cell = QTransform::fromTranslate(x, 0);
    cell.scale(width / natural, heightScale);
    painter.setTransform(cell * start);
    painter.drawText(QPointF(0, 0), glyphs);
  };
  if (characters.size() == cells.size()) {
    for (std::size_t k = 0; k < cells.size(); ++k)
      if (!characters[k].trimmed().isEmpty())
        paintScaled(cells[k].Offset * scale, cells[k].Width * scale, characters[k]);
  } else {
    paintScaled(0, text.Length * scale, label);
  }
  painter.setTransform(start);
}

// Whether any of the text's box is in sight.
bool InSight(const TPreviewText& text, const TPreviewBox& sight) {
  TPreviewBox box;
  ExtendBoxByText(text, box);
  return !(box.MaxX < sight.MinX || box.MinX > sight.MaxX || box.MaxY < sight.MinY || box.MinY > sight.MaxY);
}

}  // namespace

TPreviewView FitView(const TPreviewBox& box, double width, double height) {
  TPreviewView view;
  view.Origin = QPointF(width / 2, height / 2);
  if (box.Empty) return view;
  view.Center = {(box.MinX + box.MaxX) / 2, (box.MinY + box.MaxY) / 2};
  const double boxWidth = box.MaxX - box.MinX;
  const double boxHeight = box.MaxY - box.MinY;
  const double roomX = std::max(1.0, width - 2 * kMargin);
  const double roomY = std::max(1.0, height - 2 * kMargin);
  // A box without width or without height (one point, one straight line)
  // is fitted by its other side; a single point by any scale.
  double scale = 0;
  if (boxWidth > 0) scale = roomX / boxWidth;
  if (boxHeight > 0) scale = scale > 0 ? std::min(scale, roomY / boxHeight) : roomY / boxHeight;
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
  view.Scale = scale;
  return view;
}

std::vector<QString> PreviewLabels(const TBlockPreview& picture) {
  std::vector<QString> labels;
  labels.reserve(picture.Texts.size());
  for (const TPreviewText& t : picture.Texts) labels.push_back(platform::ToDisplay(t.Cp932));
  return labels;
}

void PaintBlockPreview(QPainter& painter, const TBlockPreview& picture, const std::vector<QString>& labels,
                       const TPreviewView& view) {
  // The arcs in sight, flattened for this view's scale.
  const QRectF area(QPointF(0, 0), QSizeF(painter.device()->width(), painter.device()->height()) /
                                       painter.device()->devicePixelRatioF());
  const TPreviewPoint topLeft = view.ToDrawing(area.topLeft()), bottomRight = view.ToDrawing(area.bottomRight());
  const TPreviewBox sight{topLeft.X, bottomRight.Y, bottomRight.X, topLeft.Y, false};
  const TFlatArcs arcs = FlattenArcsForScale(picture.Arcs, view.Scale, sight, kMostArcPoints);
  std::size_t points = arcs.Points.size();
  for (const TPreviewPolyline& line : picture.Lines) points += line.Points.size();
  painter.setRenderHint(QPainter::Antialiasing, points <= kAntialiasPointLimit);

  painter.setPen(Qt::NoPen);
  for (const TPreviewSolid& solid : picture.Solids) {
    QPolygonF corners;
    for (const TPreviewPoint& c : solid.Corners) corners << view.ToScreen(c);
    painter.setBrush(ColorOf(solid.Color));
    painter.drawPolygon(corners);
  }
  painter.setBrush(Qt::NoBrush);

  // One cosmetic pen per colour change: hairlines whatever the zoom.
  QPen pen;
  pen.setCosmetic(true);
  pen.setWidth(0);
  TPreviewRgb penColor = 0xFFFFFFFF;
  auto usePen = [&](TPreviewRgb rgb) {
    if (rgb == penColor) return;
    penColor = rgb;
    pen.setColor(ColorOf(rgb));
    painter.setPen(pen);
  };
  QVector<QPointF> screen;
  for (const TPreviewPolyline& line : picture.Lines) {
    usePen(line.Color);
    screen.resize(static_cast<qsizetype>(line.Points.size()));
    for (std::size_t i = 0; i < line.Points.size(); ++i) screen[static_cast<qsizetype>(i)] = view.ToScreen(line.Points[i]);
    if (line.Closed)
      painter.drawPolygon(screen.constData(), static_cast<int>(screen.size()));
    else
      painter.drawPolyline(screen.constData(), static_cast<int>(screen.size()));
  }
  for (const TFlatArcs::TSpan& arc : arcs.Spans) {
    usePen(arc.Color);
    screen.resize(static_cast<qsizetype>(arc.Count));
    for (std::size_t i = 0; i < arc.Count; ++i)
      screen[static_cast<qsizetype>(i)] = view.ToScreen(arcs.Points[arc.First + i]);
    if (arc.Closed)
      painter.drawPolygon(screen.constData(), static_cast<int>(screen.size()));
    else
      painter.drawPolyline(screen.constData(), static_cast<int>(screen.size()));
  }
  for (const TPreviewMark& mark : picture.Marks) {
    usePen(mark.Color);
    const QPointF at = view.ToScreen(mark.At);
    painter.drawLine(at + QPointF(-2, -2), at + QPointF(2, 2));
    painter.drawLine(at + QPointF(-2, 2), at + QPointF(2, -2));
  }

  QFont font = painter.font();
  for (std::size_t i = 0; i < picture.Texts.size() && i < labels.size(); ++i) {
    const TPreviewText& text = picture.Texts[i];
    const double pixels = text.Height * view.Scale;
    if (!(pixels >= kSmallestTextPixels) || pixels > 4096 || !InSight(text, sight)) continue;
    usePen(text.Color);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
    painter.save();
    painter.setFont(font);
    painter.translate(view.ToScreen(text.Start));
    // Anticlockwise in the drawing is clockwise on a surface whose y runs down.
    painter.rotate(-text.Angle * 180 / std::numbers::pi);
    PaintTextRun(painter, text, labels[i], view.Scale, pixels / font.pixelSize());
    painter.restore();
  }
}
