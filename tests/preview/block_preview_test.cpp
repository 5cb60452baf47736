// Block previews built from fixture drawings: arc flattening and its
// extent, nested placement, the bounds that keep a hostile drawing small,
// colours, texts and the bounding box.
#include "preview/block_preview.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "fixtures/drawing_writer.h"
#include "preview/arc_geometry.h"
#include "preview/text_run.h"
#include "readers/jwsunit.h"
#include "readers/jwwunit.h"

using namespace fixtures;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

Entity ArcOf(double cx, double cy, double r, double start, double sweep, double tilt, double flatness,
             bool full = false, std::uint16_t penColor = 1) {
  TEntJwwEnko a;
  a.Base = PlainBase(1, penColor);
  a.CenterX = cx, a.CenterY = cy, a.Radius = r;
  a.StartAngle = start, a.ArcAngle = sweep, a.TiltAngle = tilt, a.Flatness = flatness;
  a.FullCircle = full ? 1 : 0;
  return Entity{a, {}};
}

// A text at (x, y) with the stored angle in degrees, one character size,
// the spacing, and no stored end of its run (the end on the start).
Entity TextAt(double x, double y, double degrees, double width, double height, std::string text, double spacing = 0) {
  Entity e = Text("font", std::move(text));
  auto& t = std::get<TEntJwwMoji2>(e.Record);
  t.StartX = x, t.StartY = y, t.Angle = degrees, t.SizeX = width, t.SizeY = height, t.Spacing = spacing;
  t.EndX = x, t.EndY = y;
  return e;
}

Entity EndedAt(Entity e, double endX, double endY) {
  auto& t = std::get<TEntJwwMoji2>(e.Record);
  t.EndX = endX, t.EndY = endY;
  return e;
}

Entity DrawnPoint(double x, double y, std::uint16_t penColor = 1) {
  Entity e = Point(x, y, PlainBase(1, penColor));
  std::get<TEntJwwTen>(e.Record).TempPoint = 0;
  return e;
}

std::unique_ptr<TJwsData> LoadJws(const DrawingBody& body) {
  auto data = std::make_unique<TJwsData>();
  const WrittenDrawing drawing = WriteJws(700, body);
  EXPECT_TRUE(data->LoadFromBytes(drawing.Bytes.data(), drawing.Bytes.size()));
  return data;
}

TBlockPreview PreviewOf(std::vector<Entity> entities, const TPreviewLimits& limits = {}) {
  DrawingBody body;
  body.Definitions = {Definition(1, "PART", std::move(entities))};
  return BuildBlockPreview(*LoadJws(body), 0, limits);
}

void ExpectNear(TPreviewPoint p, double x, double y, double tolerance = 1e-9) {
  EXPECT_NEAR(p.X, x, tolerance);
  EXPECT_NEAR(p.Y, y, tolerance);
}

void ExpectBox(const TPreviewBox& box, double minX, double minY, double maxX, double maxY, double tolerance = 1e-9) {
  ASSERT_FALSE(box.Empty);
  EXPECT_NEAR(box.MinX, minX, tolerance);
  EXPECT_NEAR(box.MinY, minY, tolerance);
  EXPECT_NEAR(box.MaxX, maxX, tolerance);
  EXPECT_NEAR(box.MaxY, maxY, tolerance);
}

// The picture's arcs flattened as a drawing at pixelsPerUnit does.
TFlatArcs Flattened(const TBlockPreview& p, double pixelsPerUnit) {
  return FlattenArcsForScale(p.Arcs, pixelsPerUnit, {}, 1000000);
}

std::vector<TPreviewPoint> ArcPoints(const TFlatArcs& flat, std::size_t arc) {
  const TFlatArcs::TSpan& span = flat.Spans.at(arc);
  return {flat.Points.begin() + static_cast<std::ptrdiff_t>(span.First),
          flat.Points.begin() + static_cast<std::ptrdiff_t>(span.First + span.Count)};
}

// The furthest a chord of the flattened full circle of radius r about the
// origin strays inside the curve.
double WorstChordError(const std::vector<TPreviewPoint>& pts, double r) {
  double worst = 0;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const TPreviewPoint& a = pts[i];
    const TPreviewPoint& b = pts[(i + 1) % pts.size()];
    EXPECT_NEAR(std::hypot(a.X, a.Y), r, 1e-9 * r);
    worst = std::max(worst, r - std::hypot((a.X + b.X) / 2, (a.Y + b.Y) / 2));
  }
  return worst;
}

std::size_t PointsOf(const TBlockPreview& p) {
  std::size_t n = 0;
  for (const TPreviewPolyline& line : p.Lines) n += line.Points.size();
  return n;
}

struct ArcCase {
  const char* Name;
  double Cx, Cy, R, Start, Sweep, Tilt, Flatness;
  bool Full;
  TPreviewPoint First, Last;  // the ends of the polyline (for a closed one, First only)
  TPreviewBox Box;
};

// The stored angles are the ellipse's own parameter from its first axis,
// which points along the tilt; the second axis is Flatness times as long.
const ArcCase kArcCases[] = {
    {"quarter circle", 0, 0, 2, 0, kPi / 2, 0, 1, false, {2, 0}, {0, 2}, {0, 0, 2, 2, false}},
    {"arc across angle zero", 0, 0, 1, 1.5 * kPi, kPi, 0, 1, false, {0, -1}, {0, 1}, {0, -1, 1, 1, false}},
    {"clockwise arc", 0, 0, 1, kPi / 2, -kPi / 2, 0, 1, false, {1, 0}, {0, 1}, {0, 0, 1, 1, false}},
    {"tilted half ellipse", 3, 4, 2, 0, kPi, kPi / 2, 0.5, false, {3, 6}, {3, 2}, {2, 2, 3, 6, false}},
    {"tilted circle", 0, 0, 1, 0, kPi / 2, kPi / 2, 1, false, {0, 1}, {-1, 0}, {-1, 0, 0, 1, false}},
    {"full ellipse", 5, 5, 2, 0, 0, 0, 0.5, true, {7, 5}, {}, {3, 4, 7, 6, false}},
    {"rotated full ellipse",
     0,
     0,
     2,
     0,
     0,
     kPi / 4,
     0.5,
     true,
     {std::sqrt(2.0), std::sqrt(2.0)},
     {},
     {-std::sqrt(2.5), -std::sqrt(2.5), std::sqrt(2.5), std::sqrt(2.5), false}},
};

TEST(BlockPreviewArcs, EndsBoxAndClosureFollowTheStoredAngles) {
  for (const ArcCase& c : kArcCases) {
    SCOPED_TRACE(c.Name);
    const TBlockPreview p = PreviewOf({ArcOf(c.Cx, c.Cy, c.R, c.Start, c.Sweep, c.Tilt, c.Flatness, c.Full)});
    ASSERT_EQ(p.Arcs.size(), 1u);
    EXPECT_TRUE(p.Lines.empty());
    const TFlatArcs flat = Flattened(p, 100);
    ASSERT_EQ(flat.Spans.size(), 1u);
    EXPECT_EQ(flat.Spans[0].Closed, c.Full);
    const std::vector<TPreviewPoint> points = ArcPoints(flat, 0);
    ASSERT_GE(points.size(), 3u);
    ExpectNear(points.front(), c.First.X, c.First.Y);
    if (!c.Full) ExpectNear(points.back(), c.Last.X, c.Last.Y);
    ExpectBox(p.Box, c.Box.MinX, c.Box.MinY, c.Box.MaxX, c.Box.MaxY);
    // The polyline stays inside the exact box.
    for (const TPreviewPoint& q : points) {
      EXPECT_GE(q.X, p.Box.MinX - 1e-9);
      EXPECT_LE(q.X, p.Box.MaxX + 1e-9);
      EXPECT_GE(q.Y, p.Box.MinY - 1e-9);
      EXPECT_LE(q.Y, p.Box.MaxY + 1e-9);
    }
  }
}

TEST(BlockPreviewArcs, ChordsStayWithinHalfAPixelAtTheScaleDrawn) {
  // A circle of radius 100 fitted into a pane (2 pixels per unit), then
  // zoomed into (60 pixels per unit): each drawing is flattened anew.
  const double r = 100;
  const TBlockPreview p = PreviewOf({ArcOf(0, 0, r, 0, 0, 0, 1, true)});
  std::size_t fitted = 0;
  for (double pixelsPerUnit : {2.0, 60.0}) {
    SCOPED_TRACE(pixelsPerUnit);
    const std::vector<TPreviewPoint> pts = ArcPoints(Flattened(p, pixelsPerUnit), 0);
    EXPECT_LE(pts.size(), kMaxArcSegments);
    const double allowed = 0.5 / pixelsPerUnit;
    const double worst = WorstChordError(pts, r);
    EXPECT_LE(worst, allowed);
    EXPECT_GT(worst, allowed / 4);  // not far finer than asked either
    if (fitted == 0) fitted = pts.size();
  }
  EXPECT_GT(ArcPoints(Flattened(p, 60), 0).size(), 4 * fitted);
}

TEST(BlockPreviewArcs, ArcsOutOfSightAreLeftOutAndTooManyAreCoarserAlike) {
  std::vector<Entity> rings;
  for (int i = 0; i < 100; ++i) rings.push_back(ArcOf(i * 10, 0, 4, 0, 0, 0, 1, true));
  const TBlockPreview p = PreviewOf(rings);
  // Zoomed onto the first two rings: the others are not flattened.
  const TFlatArcs zoomed = FlattenArcsForScale(p.Arcs, 50, {-5, -5, 12, 5, false}, 1000000);
  EXPECT_EQ(zoomed.Spans.size(), 2u);
  ExpectNear(ArcPoints(zoomed, 1).front(), 14, 0);  // the second ring
  // All in sight with room for 2,000 points: all are drawn, within it.
  const TFlatArcs crowded = FlattenArcsForScale(p.Arcs, 50, {}, 2000);
  ASSERT_EQ(crowded.Spans.size(), 100u);
  EXPECT_LE(crowded.Points.size(), 2000u);
  EXPECT_EQ(crowded.Spans[0].Count, crowded.Spans[99].Count);
  EXPECT_GE(crowded.Spans[0].Count, 8u);
}

// Arcs far larger than the error asked of them need the most segments
// however coarse the error gets: past the bound they are drawn with their
// fewest points, all of them.
TEST(BlockPreviewArcs, ManyHugeArcsStayWithinThePointsOfThePicture) {
  std::vector<Entity> rings;
  for (int i = 0; i < 100; ++i) rings.push_back(ArcOf(i, 0, 1e150, 0, 0, 0, 1, true));
  const TBlockPreview p = PreviewOf(rings);
  ASSERT_EQ(p.Arcs.size(), 100u);
  const TFlatArcs flat = FlattenArcsForScale(p.Arcs, 1, {}, 2000);
  ASSERT_EQ(flat.Spans.size(), 100u);
  EXPECT_LE(flat.Points.size(), 2000u);
  EXPECT_GE(flat.Spans[0].Count, 8u);
}

TEST(BlockPreviewArcs, TinyAndHugeArcsGetBoundedPoints) {
  // A tiny circle beside a long line still looks round; a huge radius with a
  // tiny sweep and one with a whole turn stay within the cap.
  const TBlockPreview p = PreviewOf({Line(0, 0, 1000, 0), ArcOf(0, 0, 0.001, 0, 0, 0, 1, true),
                                     ArcOf(0, 0, 1e300, 0, 1e-300, 0, 1), ArcOf(0, 0, 1e300, 0, 0, 0, 1, true)});
  ASSERT_EQ(p.Arcs.size(), 3u);
  for (double pixelsPerUnit : {0.5, 1e6}) {
    const TFlatArcs flat = Flattened(p, pixelsPerUnit);
    ASSERT_EQ(flat.Spans.size(), 3u);
    EXPECT_GE(flat.Spans[0].Count, 8u);
    for (const TFlatArcs::TSpan& span : flat.Spans) {
      EXPECT_GE(span.Count, 2u);
      EXPECT_LE(span.Count, kMaxArcSegments + 1);
    }
  }
}

TEST(BlockPreview, NonFiniteValuesAreLeftOut) {
  Entity badText = TextAt(kNaN, 0, 0, 1, 1, "x");
  Entity badSolid = Solid(0);
  std::get<TEntJwwSolid>(badSolid.Record).Points[3] = kInf;
  const TBlockPreview p =
      PreviewOf({Line(kNaN, 0, 1, 1), Line(0, 0, kInf, 1), ArcOf(0, 0, kInf, 0, 1, 0, 1), ArcOf(0, 0, 1, kNaN, 1, 0, 1),
                 ArcOf(0, 0, 1, 0, 1, 0, kNaN), badText, badSolid, DrawnPoint(kNaN, 0), Line(1, 2, 3, 4)});
  ASSERT_EQ(p.Lines.size(), 1u);
  EXPECT_TRUE(p.Arcs.empty());
  EXPECT_TRUE(p.Texts.empty());
  EXPECT_TRUE(p.Solids.empty());
  EXPECT_TRUE(p.Marks.empty());
  ExpectBox(p.Box, 1, 2, 3, 4);
}

TEST(BlockPreview, NestedInsertionIsScaledRotatedAndPlaced) {
  DrawingBody body;
  body.Definitions = {
      Definition(1, "OUTER", {Insertion(2, 10, 5, 2, 3, kPi / 2)}),
      Definition(2, "INNER", {Line(1, 0, 1, 1), TextAt(0, 0, 0, 2.5, 3.5, "ab"), ArcOf(0, 0, 1, 0, kPi / 2, 0, 1)}),
      Definition(2, "LATER TWO", {Line(100, 100, 200, 200)}),  // the first definition of a number wins
  };
  const auto drawing = LoadJws(body);
  const TBlockPreview p = BuildBlockPreview(*drawing, 0);
  ASSERT_EQ(p.Lines.size(), 1u);
  ASSERT_EQ(p.Arcs.size(), 1u);
  // M11 = 0, M12 = -3, M21 = 2, M22 = 0, then + (10, 5).
  ExpectNear(p.Lines[0].Points[0], 10, 7);
  ExpectNear(p.Lines[0].Points[1], 7, 7);
  const std::vector<TPreviewPoint> arc = ArcPoints(Flattened(p, 10), 0);
  ExpectNear(arc.front(), 10, 7);  // the arc from (1, 0)
  ExpectNear(arc.back(), 7, 5);    // to (0, 1)
  ASSERT_EQ(p.Texts.size(), 1u);
  const TPreviewText& t = p.Texts[0];
  ExpectNear(t.Start, 10, 5);
  EXPECT_NEAR(t.Angle, kPi / 2, 1e-12);
  EXPECT_NEAR(t.Width, 5, 1e-12);      // along the text: scale x 2
  EXPECT_NEAR(t.Height, 10.5, 1e-12);  // across it: scale y 3
  EXPECT_NEAR(t.Length, 5, 1e-12);     // two single-byte characters of half the width each
  EXPECT_EQ(t.Cp932, "ab");
}

TEST(BlockPreview, CyclesAreNotFollowed) {
  DrawingBody body;
  body.Definitions = {
      Definition(1, "A", {Insertion(2, 1, 0), Line(0, 0, 1, 0)}),
      Definition(2, "B", {Insertion(1, 0, 1), Insertion(2), Line(0, 0, 0, 1)}),  // back to A, and itself
  };
  const auto drawing = LoadJws(body);
  for (std::int32_t root : {0, 1}) {
    SCOPED_TRACE(root);
    const TBlockPreview p = BuildBlockPreview(*drawing, root);
    EXPECT_EQ(p.Lines.size(), 2u);  // each definition once on the path
    EXPECT_FALSE(p.Cut);
  }
}

TEST(BlockPreview, OneIndexServesEveryPictureOfTheDrawing) {
  // Two definitions of number 2 (the first one counts), a cycle through 1
  // and 3, and an empty definition: the drawing's one index gives each
  // picture what an index of its own would, in any order of the pictures,
  // and so does a preview whose room is reused.
  DrawingBody body;
  body.Definitions = {
      Definition(1, "A", {Insertion(2, 1, 0), Insertion(3, 0, 2), Line(0, 0, 1, 0)}),
      Definition(2, "B", {Line(0, 0, 0, 1), Arc(0, 0, 1)}),
      Definition(2, "B again", {Line(5, 5, 6, 6)}),
      Definition(3, "C", {Insertion(1, 3, 3), Line(0, 0, 2, 2)}),
      Definition(4, "EMPTY"),
  };
  const auto drawing = LoadJws(body);
  const TDrawingPictureIndex index(*drawing);
  // One preview built into again and again, the first time cut by a bound,
  // is each time what a fresh one is.
  TBlockPreview reused;
  TPreviewLimits one;
  one.MaxPrimitives = 1;
  BuildBlockPreview(*drawing, index, 0, one, reused);
  ASSERT_TRUE(reused.Cut);
  for (std::int32_t root : {4, 3, 0, 2, 1, 0}) {
    SCOPED_TRACE(root);
    const TBlockPreview shared = BuildBlockPreview(*drawing, index, root);
    const TBlockPreview own = BuildBlockPreview(*drawing, root);
    BuildBlockPreview(*drawing, index, root, {}, reused);
    for (const TBlockPreview* p : {&shared, static_cast<const TBlockPreview*>(&reused)}) {
      ASSERT_EQ(p->Lines.size(), own.Lines.size());
      ASSERT_EQ(p->Arcs.size(), own.Arcs.size());
      EXPECT_EQ(p->Cut, own.Cut);
      EXPECT_EQ(p->EntitiesVisited, own.EntitiesVisited);
      EXPECT_EQ(p->Box.Empty, own.Box.Empty);
      if (!own.Box.Empty) ExpectBox(p->Box, own.Box.MinX, own.Box.MinY, own.Box.MaxX, own.Box.MaxY);
    }
  }
  // A line, B line and arc, C line; C inserting A again is the cycle, not followed.
  const TBlockPreview a = BuildBlockPreview(*drawing, index, 0);
  EXPECT_EQ(a.Lines.size(), 3u);
  EXPECT_EQ(a.Arcs.size(), 1u);
  const TBlockPreview empty = BuildBlockPreview(*drawing, index, 4);
  EXPECT_TRUE(empty.Empty());
  EXPECT_FALSE(empty.Cut);
  EXPECT_TRUE(BuildBlockPreview(*drawing, index, 5).Empty());
}

TEST(BlockPreview, ExponentialNestingStopsAtTheNodeBound) {
  // Each level inserts the next twice: 2^40 leaves if nothing stopped it.
  DrawingBody body;
  const int levels = 40;
  for (int k = 1; k <= levels; ++k)
    body.Definitions.push_back(
        Definition(k, "L" + std::to_string(k), {Insertion(k + 1, 0, 0), Insertion(k + 1, 1, 0), Line(0, 0, 1, 1)}));
  body.Definitions.push_back(Definition(levels + 1, "LEAF", {ArcOf(0, 0, 1, 0, 0, 0, 1, true)}));
  const auto drawing = LoadJws(body);
  TPreviewLimits limits;
  limits.MaxInsertionNodes = 5000;
  const auto start = std::chrono::steady_clock::now();
  const TBlockPreview p = BuildBlockPreview(*drawing, 0, limits);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(p.Cut);
  EXPECT_GT(p.Lines.size(), 1000u);
  EXPECT_LE(p.Lines.size(), 2 * limits.MaxInsertionNodes);
}

TEST(BlockPreview, PrimitivePointAndVisitBoundsCutThePicture) {
  std::vector<Entity> many;
  for (int i = 0; i < 200; ++i) many.push_back(Line(i, 0, i + 1, 1));
  struct BoundCase {
    const char* Name;
    TPreviewLimits Limits;
  };
  TPreviewLimits primitives, points, visits;
  primitives.MaxPrimitives = 10;
  points.MaxPolylinePoints = 100;
  visits.MaxEntityVisits = 7;
  for (const BoundCase& c :
       {BoundCase{"primitives", primitives}, BoundCase{"points", points}, BoundCase{"visits", visits}}) {
    SCOPED_TRACE(c.Name);
    const TBlockPreview p = PreviewOf(many, c.Limits);
    EXPECT_TRUE(p.Cut);
    EXPECT_FALSE(p.Lines.empty());
    EXPECT_LE(p.Lines.size(), c.Limits.MaxPrimitives);
    EXPECT_LE(PointsOf(p), c.Limits.MaxPolylinePoints);
    EXPECT_LE(p.Lines.size(), c.Limits.MaxEntityVisits);
  }
  EXPECT_FALSE(PreviewOf(many).Cut);
}

// A long text placed many times over is bound by its bytes: a drawing of a
// few kilobytes could make pictures of gigabytes.
TEST(BlockPreview, ALongTextPlacedManyTimesIsBoundByItsBytes) {
  DrawingBody body;
  body.Definitions.push_back(Definition(1, "LONG", {TextAt(0, 0, 0, 1, 1, std::string(1000, 'x'))}));
  std::vector<Entity> placements;
  for (int i = 0; i < 1000; ++i) placements.push_back(Insertion(1, 0, i * 2.0));
  body.Definitions.push_back(Definition(2, "MANY", std::move(placements)));
  const auto drawing = LoadJws(body);
  TPreviewLimits limits;
  limits.MaxTextBytes = 50000;
  const TBlockPreview p = BuildBlockPreview(*drawing, 1, limits);
  EXPECT_TRUE(p.Cut);
  EXPECT_EQ(p.Texts.size(), 50u);
  EXPECT_EQ(p.TextBytes(), 50000u);
  EXPECT_FALSE(BuildBlockPreview(*drawing, 1).Cut);  // within the default bounds: all of it
}

TEST(BlockPreview, PointsSolidsDimensionsAndTheirColours) {
  Entity ownColour = Solid(0x00332211, PlainBase(1, 10));  // COLORREF: red 0x11, green 0x22, blue 0x33
  Entity dimension = Dimension("100");
  auto& d = std::get<TEntJwwSunpo2>(dimension.Record);
  d.Line3.StartX = d.Line3.EndX = 10, d.Line3.StartY = d.Line3.EndY = 1;  // degenerate: absent
  d.Text.StartX = 4, d.Text.StartY = 0.5, d.Text.Angle = 0;
  Entity tempPoint = Point(50, 50);  // a temporary point is not drawn
  const TBlockPreview p = PreviewOf({ownColour, Solid(0, PlainBase(1, 3)), DrawnPoint(-2, -3, 8), tempPoint, dimension,
                                     Line(0, 0, 1, 0, PlainBase(1, 250))});
  ASSERT_EQ(p.Solids.size(), 2u);
  EXPECT_EQ(p.Solids[0].Color, 0x112233u);
  EXPECT_EQ(p.Solids[1].Color, PenColorRgb(3));
  ExpectNear(p.Solids[0].Corners[2], 4.5, 5.5);
  ASSERT_EQ(p.Marks.size(), 1u);
  ExpectNear(p.Marks[0].At, -2, -3);
  EXPECT_EQ(p.Marks[0].Color, PenColorRgb(8));
  ASSERT_EQ(p.Lines.size(), 3u);  // the line, then the dimension's line and its one extension line
  EXPECT_EQ(p.Lines[0].Color, PenColorRgb(250));
  ExpectNear(p.Lines[2].Points[1], 0, 2);
  ASSERT_EQ(p.Texts.size(), 1u);
  EXPECT_EQ(p.Texts[0].Cp932, "100");
  ExpectBox(p.Box, -2, -3, 10, 7.5);
}

TEST(BlockPreview, TextAngleIsInDegreesAndItsRunIsInTheBox) {
  // "\x83\x68\x83\x41" is two double-byte characters in CP932: two whole
  // widths, then one single-byte character: half a width.
  const TBlockPreview p = PreviewOf({TextAt(1, 2, 90, 2, 4, "\x83\x68\x83\x41!")});
  ASSERT_EQ(p.Texts.size(), 1u);
  EXPECT_NEAR(p.Texts[0].Angle, kPi / 2, 1e-12);
  EXPECT_NEAR(p.Texts[0].Length, 5, 1e-12);
  EXPECT_EQ(p.Texts[0].Cp932, "\x83\x68\x83\x41!");
  ExpectBox(p.Box, -3, 2, 1, 7);
}

TEST(BlockPreviewTexts, TheBoxComesFromWidthHeightSpacingAndTheStoredEnd) {
  // "\x83\x68\x83\x41!" ("ドア!"): two double-byte characters of a whole
  // width each, one single-byte character of half a width.
  const std::string text = "\x83\x68\x83\x41!";
  struct BoxCase {
    const char* Name;
    Entity Record;
    double Length;
    std::vector<double> Offsets, Widths;  // the cells
  };
  const BoxCase cases[] = {
      {"widths and spacing", TextAt(0, 0, 0, 4, 3, text, 1), 12, {0, 5, 10}, {4, 4, 2}},
      {"a stored end further than the widths go",
       EndedAt(TextAt(0, 0, 0, 4, 3, text, 1), 20, 0),
       12,
       {0, 5, 10},
       {4, 4, 2}},
      {"a stored end that cuts the run short squeezes the cells",
       EndedAt(TextAt(0, 0, 0, 4, 3, text, 1), 6, 5),
       6,
       {0, 2.5, 5},
       {2, 2, 1}},
      {"a stored end behind the start is no bound",
       EndedAt(TextAt(0, 0, 0, 4, 3, text, 1), -6, 0),
       12,
       {0, 5, 10},
       {4, 4, 2}},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TBlockPreview p = PreviewOf({c.Record});
    ASSERT_EQ(p.Texts.size(), 1u);
    const TPreviewText& t = p.Texts[0];
    EXPECT_NEAR(t.Length, c.Length, 1e-12);
    EXPECT_NEAR(t.Height, 3, 1e-12);
    ExpectBox(p.Box, 0, 0, c.Length, 3);
    const std::vector<TTextCell> cells = TextCells(t);
    ASSERT_EQ(cells.size(), 3u);
    for (std::size_t k = 0; k < cells.size(); ++k) {
      EXPECT_NEAR(cells[k].Offset, c.Offsets[k], 1e-12) << k;
      EXPECT_NEAR(cells[k].Width, c.Widths[k], 1e-12) << k;
    }
    EXPECT_EQ(cells[2].Byte, 4u);
    EXPECT_LE(cells.back().Offset + cells.back().Width, t.Length + 1e-12);  // the run holds every cell
  }
}

TEST(BlockPreviewTexts, AMirroredInsertionMirrorsTheBoxAndTheTextStillReads) {
  // A text of run 4 and height 1 at (1, 0) inside an insertion at the origin.
  struct MirrorCase {
    const char* Name;
    double ScaleX, ScaleY, Angle;
    TPreviewPoint Start;  // where the readable baseline starts
    double TextAngle;     // and its direction
    TPreviewBox Box;      // the placed box: the stored one mirrored
  };
  const MirrorCase cases[] = {
      {"not mirrored", 1, 1, 0, {1, 0}, 0, {1, 0, 5, 1, false}},
      {"turned half a turn (drawn so)", 1, 1, kPi, {-1, 0}, kPi, {-5, -1, -1, 0, false}},
      {"mirrored left to right: read from the box's far end", -1, 1, 0, {-5, 0}, 0, {-5, 0, -1, 1, false}},
      {"mirrored top to bottom: the baseline on the box's top", 1, -1, 0, {1, -1}, 0, {1, -1, 5, 0, false}},
      {"mirrored both ways is half a turn", -1, -1, 0, {-1, 0}, kPi, {-5, -1, -1, 0, false}},
      {"mirrored and turned a quarter", -1, 1, kPi / 2, {0, -5}, kPi / 2, {-1, -5, 0, -1, false}},
  };
  for (const MirrorCase& c : cases) {
    SCOPED_TRACE(c.Name);
    DrawingBody body;
    body.Definitions = {Definition(1, "OUTER", {Insertion(2, 0, 0, c.ScaleX, c.ScaleY, c.Angle)}),
                        Definition(2, "INNER", {TextAt(1, 0, 0, 2, 1, "ab\x83\x41")})};
    const TBlockPreview p = BuildBlockPreview(*LoadJws(body), 0);
    ASSERT_EQ(p.Texts.size(), 1u);
    const TPreviewText& t = p.Texts[0];
    ExpectNear(t.Start, c.Start.X, c.Start.Y, 1e-12);
    EXPECT_NEAR(std::remainder(t.Angle - c.TextAngle, 2 * kPi), 0, 1e-12);
    EXPECT_NEAR(t.Length, 4, 1e-12);
    ExpectBox(p.Box, c.Box.MinX, c.Box.MinY, c.Box.MaxX, c.Box.MaxY, 1e-12);
  }
}

TEST(BlockPreview, PenPaletteIsDarkEnoughOnWhite) {
  for (std::uint16_t pen : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 255, 65535}) {
    const TPreviewRgb c = PenColorRgb(pen);
    const double luminance = 0.2126 * ((c >> 16) & 0xFF) + 0.7152 * ((c >> 8) & 0xFF) + 0.0722 * (c & 0xFF);
    EXPECT_LT(luminance, 140) << pen;
  }
  for (std::uint16_t a = 1; a <= 9; ++a)
    for (std::uint16_t b = a + 1; b <= 9; ++b) EXPECT_NE(PenColorRgb(a), PenColorRgb(b)) << a << " " << b;
}

TEST(BlockPreview, CountsBoundWhatIsRead) {
  TJwsData data;
  data.BlockDef.resize(1);
  auto& e = data.BlockDef[0].Entities;
  e.Sen.resize(2);
  e.Sen[0].EndX = 1;
  e.Sen[1].EndX = 99;  // beyond the count: means nothing
  e.SenCount = 1;
  e.Enko.resize(1);
  e.EnkoCount = 1000;  // more than the list holds: the list's length counts
  e.Enko[0].Radius = 1, e.Enko[0].ArcAngle = 1, e.Enko[0].Flatness = 1;
  data.BlockDefCount = 5;  // more than the list holds
  const TBlockPreview p = BuildBlockPreview(data, 0);
  EXPECT_EQ(p.Lines.size(), 1u);
  EXPECT_EQ(p.Arcs.size(), 1u);
  ExpectBox(p.Box, 0, 0, 1, std::sin(1.0));
  for (std::int32_t bad : {-1, 1, 4, 5}) EXPECT_TRUE(BuildBlockPreview(data, bad).Empty()) << bad;
}

TEST(BlockPreview, JwwDrawingsGiveTheSamePicture) {
  DrawingBody body;
  body.Definitions = {Definition(1, "P", {Line(0, 0, 3, 4), TextAt(0, 0, 0, 2, 2, "jww"), Insertion(2, 1, 1)}),
                      Definition(2, "Q", {ArcOf(0, 0, 1, 0, kPi, 0, 1)})};
  const WrittenDrawing written = WriteJww(700, body);
  TJwwData jww;
  ASSERT_TRUE(jww.LoadFromBytes(written.Bytes.data(), written.Bytes.size()));
  const TBlockPreview a = BuildBlockPreview(jww, 0);
  const TBlockPreview b = BuildBlockPreview(*LoadJws(body), 0);
  ASSERT_EQ(a.Lines.size(), 1u);
  ASSERT_EQ(a.Arcs.size(), 1u);
  ASSERT_EQ(a.Texts.size(), 1u);
  EXPECT_EQ(a.Texts[0].Cp932, "jww");
  EXPECT_EQ(Flattened(a, 10).Points.size(), Flattened(b, 10).Points.size());
  ExpectBox(a.Box, b.Box.MinX, b.Box.MinY, b.Box.MaxX, b.Box.MaxY);
  ExpectNear(ArcPoints(Flattened(a, 10), 0).back(), 0, 1);
}

}  // namespace
