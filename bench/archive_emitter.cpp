/*
 * Turns calls with plain numbers and strings into fixture records and streams them into a single
 * archive writer. Each entity call fills one record and passes it through Put, so the bytes lie in
 * the order of the calls. Nothing here checks that order or the counts: the caller writes a
 * header, count or definition head first and then exactly as many entities as it announced.
 * TakeBytes hands over the result as a string.
 */
#include "bench/archive_emitter.h"

#include <utility>

namespace bench {

namespace {

TEntJwwMoji2 Moji(const TText& t) {
  TEntJwwMoji2 m;
  m.Base = t.Base;
  m.StartX = t.StartX;
  m.StartY = t.StartY;
  m.EndX = t.EndX;
  m.EndY = t.EndY;
  m.TextKind = t.TextKind;
  m.SizeX = t.SizeX;
  m.SizeY = t.SizeY;
  m.Spacing = t.Spacing;
  m.Angle = t.Angle;
  m.FontName = t.FontName;
  m.Text = t.Text;
  return m;
}

TEntJwwSen Sen(const TBase& b, double x1, double y1, double x2, double y2) {
  TEntJwwSen s;
  s.Base = b;
  s.StartX = x1;
  s.StartY = y1;
  s.EndX = x2;
  s.EndY = y2;
  return s;
}

TEntJwwTen Ten(const TBase& b, double x, double y, std::int32_t temp, std::int32_t code, double angle, double scale) {
  TEntJwwTen t;
  t.Base = b;
  t.X = x;
  t.Y = y;
  t.TempPoint = temp;
  t.Code = code;
  t.Angle = angle;
  t.Scale = scale;
  return t;
}

}  // namespace

std::string TArchiveEmitter::TakeBytes() {
  const std::vector<std::uint8_t> bytes = writer_.Out().Take();
  return std::string(bytes.begin(), bytes.end());
}

void TArchiveEmitter::Put(fixtures::EntityRecord record) {
  writer_.WriteEntity(fixtures::Entity{std::move(record), {}});
}

void TArchiveEmitter::Line(const TBase& b, double x1, double y1, double x2, double y2) { Put(Sen(b, x1, y1, x2, y2)); }

void TArchiveEmitter::Arc(const TBase& b, double cx, double cy, double r, double start, double sweep, double tilt,
                          double flat, bool full) {
  TEntJwwEnko e;
  e.Base = b;
  e.CenterX = cx;
  e.CenterY = cy;
  e.Radius = r;
  e.StartAngle = start;
  e.ArcAngle = sweep;
  e.TiltAngle = tilt;
  e.Flatness = flat;
  // The record stores the flag as a number, 1 or 0.
  e.FullCircle = full ? 1 : 0;
  Put(e);
}

void TArchiveEmitter::Point(const TBase& b, double x, double y, std::int32_t temp, std::int32_t code, double angle,
                            double scale) {
  Put(Ten(b, x, y, temp, code, angle, scale));
}

void TArchiveEmitter::Text(const TText& t) { Put(Moji(t)); }

void TArchiveEmitter::Dimension(const TBase& b, double x1, double y1, double x2, double y2, const TText& label) {
  // A measured line with its label; from version 420 on also the two
  // extension lines and four points, two of them with their tails.
  TEntJwwSunpo2 d;
  // All parts are filled in whatever the version is; this method doesn't look at it.
  d.Base = b;
  d.Line = Sen(b, x1, y1, x2, y2);
  d.Text = Moji(label);
  // Both extension lines start 5 below the measured point, whatever the line's direction: for (0,
  // 100) from (0, 95) up to (0, 100).
  d.Line2 = Sen(b, x1, y1 - 5, x1, y1);
  d.Line3 = Sen(b, x2, y2 - 5, x2, y2);
  TBase tick = b;
  tick.PenStyle = 100;
  TBase plain = b;
  // Set outright rather than left as in b, so that a pen style of 100 from the caller can't reach
  // the two plain points.
  plain.PenStyle = 1;
  d.Points[0] = Ten(tick, x1, y1, 0, 1, 0, 1);
  d.Points[1] = Ten(tick, x2, y2, 0, 1, 0, 1);
  d.Points[2] = Ten(plain, x1, y1 - 5, 0, 0, 0, 0);
  d.Points[3] = Ten(plain, x2, y2 - 5, 0, 0, 0, 0);
  Put(std::move(d));
}

void TArchiveEmitter::Solid(const TBase& b, const double (&corners)[8], std::int32_t color) {
  TEntJwwSolid s;
  s.Base = b;
  // The corners are four x, y pairs in a row, copied in the caller's order.
  for (int i = 0; i < 8; ++i) s.Points[i] = corners[i];
  s.Color = color;
  Put(s);
}

void TArchiveEmitter::Insertion(const TBase& b, double x, double y, double sx, double sy, double angle,
                                std::int32_t number) {
  TEntJwwBlock i;
  i.Base = b;
  i.RefX = x;
  i.RefY = y;
  i.ScaleX = sx;
  i.ScaleY = sy;
  i.Angle = angle;
  i.BlockNumber = number;
  Put(i);
}

void TArchiveEmitter::DefinitionHead(const TBase& b, std::int32_t number, std::int32_t stamp, std::string_view name,
                                     std::int32_t entityCount) {
  // A definition without entities of its own, but with the count of those
  // that the caller streams after it.
  fixtures::BlockDefinition d;
  d.Base = b;
  d.BlockNumber = number;
  // The cast keeps the bit pattern, so a stamp with its top bit set, negative as a signed number,
  // arrives unchanged.
  d.Stamp = static_cast<std::uint32_t>(stamp);
  d.Name = name;
  // Must equal the number of entities streamed next. A negative count would wrap: -1 becomes
  // 4294967295.
  d.EntityCount.Value = static_cast<std::uint32_t>(entityCount);
  writer_.WriteDefinition(d);
}

void TArchiveEmitter::JwwHeader(std::string_view memo) {
  fixtures::JwwHeader h;
  h.Values.Version = writer_.Version();
  h.Values.Memo = memo;
  h.Values.PaperSize = 3;  // A3
  for (std::size_t g = 0; g < h.LayerGroup.size(); ++g) {
    h.LayerGroup[g].State = 2;
    // Group 0 gets a scale of its own, so a drawing has two different scales among its groups.
    h.LayerGroup[g].Scale = g == 0 ? 50.0 : 100.0;
  }
  for (TEntJwwLayer& layer : h.Layer) layer.State = 2;
  h.Filler = 0;
  writer_.WriteJwwHeader(h);
}

void TArchiveEmitter::JwsHeader() {
  fixtures::JwsHeader h;
  h.Version = writer_.Version();
  for (double& scale : h.LayerGroupScale) scale = 100.0;
  h.Filler = 0;
  writer_.WriteJwsHeader(h);
}

}  // namespace bench
