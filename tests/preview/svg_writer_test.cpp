// The SVG form of a block preview: well-formed XML holding what the preview
// holds, y up, texts in UTF-8 and not mirrored.
#include "preview/svg_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <numbers>
#include <string>

#include "svg_xml_check.h"

namespace {

using svg_check::Occurrences;
using svg_check::XmlProblem;

TBlockPreview SamplePreview() {
  TBlockPreview p;
  p.Lines.push_back({{{0, 0}, {0, 10}}, false, 0x123456});
  p.Lines.push_back({{{0, 0}, {10, 0}, {10, 10}}, true, 0x000000});
  p.Solids.push_back({{{1, 1}, {2, 1}, {2, 2}, {1, 2}}, 0xFF0000});
  p.Marks.push_back({{5, 5}, 0x00FF00});
  // "ドア <&> \"'" in CP932, with a control byte XML cannot hold.
  p.Texts.push_back({{2, 3}, std::numbers::pi / 2, 1.5, 1, 4, "\x83\x68\x83\x41 <&> \"'\x01", 0});
  p.Box = {0, 0, 10, 10, false};
  return p;
}

TEST(BlockPreviewSvg, IsWellFormedAndHoldsEveryPrimitive) {
  const std::string svg = BlockPreviewSvg(SamplePreview(), "P&<1>");
  EXPECT_EQ(XmlProblem(svg), "") << svg;
  EXPECT_EQ(Occurrences(svg, "<polyline "), 1u);
  EXPECT_EQ(Occurrences(svg, "<polygon "), 2u);  // the closed polyline and the solid
  EXPECT_EQ(Occurrences(svg, "<circle "), 1u);
  EXPECT_EQ(Occurrences(svg, "<text "), 1u);
  EXPECT_EQ(Occurrences(svg, "vector-effect=\"non-scaling-stroke\""), 3u);
  EXPECT_NE(svg.find("stroke=\"#123456\""), std::string::npos);
  EXPECT_NE(svg.find("fill=\"#ff0000\""), std::string::npos);
  EXPECT_NE(svg.find("<title>P&amp;&lt;1&gt;</title>"), std::string::npos);
  // Spaces and the control byte take their cells and draw nothing.
  EXPECT_NE(svg.find(">ドア&lt;&amp;&gt;&quot;&apos;</text>"), std::string::npos) << svg;
}

TEST(BlockPreviewSvg, YPointsUpAndTextsAreRotatedNotMirrored) {
  const std::string svg = BlockPreviewSvg(SamplePreview(), "");
  // The box is square: 512 pixels with a margin of 4% of 10 units on each side.
  EXPECT_NE(svg.find("viewBox=\"0 0 512 512\""), std::string::npos) << svg;
  const double scale = 512 / 10.8;
  // The line from (0, 0) up to (0, 10) goes from the bottom of the picture to its top.
  const std::size_t at = svg.find("<polyline points=\"");
  ASSERT_NE(at, std::string::npos);
  const std::string points = svg.substr(at + 18, svg.find('"', at + 18) - at - 18);
  double x0, y0, x1, y1;
  ASSERT_EQ(std::sscanf(points.c_str(), "%lf,%lf %lf,%lf", &x0, &y0, &x1, &y1), 4) << points;
  EXPECT_NEAR(x0, 0.4 * scale, 1e-9);
  EXPECT_NEAR(y0, 10.4 * scale, 1e-9);
  EXPECT_NEAR(y1, 0.4 * scale, 1e-9);
  // A text at 90 degrees turns anticlockwise on screen; its glyphs are
  // scaled across, never mirrored.
  const std::size_t rotate = svg.find("rotate(-90) scale(");
  ASSERT_NE(rotate, std::string::npos) << svg;
  double across = 0, up = 0;
  ASSERT_EQ(std::sscanf(svg.c_str() + rotate, "rotate(-90) scale(%lf %lf)", &across, &up), 2);
  EXPECT_GT(across, 0);
  EXPECT_EQ(up, 1);
}

TEST(BlockPreviewSvg, TextsAreDrawnInTheirCellsWithoutTextLength) {
  // A dimension's text "1,200" (five single-byte characters of half of 4
  // units each, spacing 1) over its line: the run is 14 units.
  TBlockPreview p;
  p.Lines.push_back({{{0, 0}, {14, 0}}, false, 0});
  TPreviewText t;
  t.Start = {0, 0.5};
  t.Height = 2, t.Width = 4, t.Spacing = 1, t.Length = 14;
  t.Cp932 = "1,200";
  p.Texts.push_back(t);
  p.Box = {0, 0, 14, 2.5, false};
  const std::string svg = BlockPreviewSvg(p, "DIM");
  EXPECT_EQ(XmlProblem(svg), "") << svg;
  EXPECT_EQ(svg.find("textLength"), std::string::npos);
  const double scale = 512 / (14 * 1.08);
  const std::size_t at = svg.find("<text transform=\"");
  ASSERT_NE(at, std::string::npos) << svg;
  double x = 0, y = 0, angle = 1, across = 0, up = 0;
  ASSERT_EQ(std::sscanf(svg.c_str() + at, "<text transform=\"translate(%lf %lf) rotate(%lf) scale(%lf %lf)\"", &x, &y,
                        &angle, &across, &up),
            5)
      << svg;
  EXPECT_NEAR(x, 14 * 0.04 * scale, 1e-9);
  EXPECT_EQ(angle, 0);
  // A full-width glyph of the font size (the height) scaled across to the
  // character width: a single-byte one fills its half cell.
  EXPECT_NEAR(across, 2, 1e-12);
  const std::size_t xs = svg.find(" x=\"", at);
  ASSERT_NE(xs, std::string::npos);
  double cells[5] = {};
  ASSERT_EQ(std::sscanf(svg.c_str() + xs, " x=\"%lf %lf %lf %lf %lf\"", &cells[0], &cells[1], &cells[2], &cells[3],
                        &cells[4]),
            5);
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(cells[k] * across, 3 * k * scale, 1e-9) << k;  // cells of 2 plus spacing 1
  // The last glyph ends where the run does, inside the picture.
  EXPECT_NEAR(x + cells[4] * across + 2 * scale, x + 14 * scale, 1e-9);
}

// Positions at two digits after the point: rounded to the nearest
// hundredth of a pixel, trailing zeros and "-0" left out, and a position too
// large for it in the shortest form. Everything else is written as without
// the option.
TEST(BlockPreviewSvg, PositionsAtFixedDecimalsAreRoundedToThemAlone) {
  TBlockPreview p = SamplePreview();
  const double scale = 512 / 10.8;  // the box of 10 units and its margins
  const struct {
    double Pixel;
    const char* Written;
  } cases[] = {{1, "1"},     {2.5, "2.5"},    {0.05, "0.05"},         {-7.25, "-7.25"}, {-0.001, "0"},
               {0.004, "0"}, {0.006, "0.01"}, {123.456789, "123.46"}, {1e10, "1e+10"}};
  TPreviewPolyline line{{}, false, 0xABCDEF};
  std::string expected;
  for (const auto& c : cases) {
    line.Points.push_back({c.Pixel / scale - 0.4, 0});
    if (!expected.empty()) expected += ' ';
    expected += std::string(c.Written) + ",493.04";  // y = 0 lies 10.4 units below the top
  }
  p.Lines.push_back(line);
  TSvgOptions options;
  options.PositionDecimals = 2;
  const std::string svg = BlockPreviewSvg(p, "D", options);
  EXPECT_EQ(XmlProblem(svg), "") << svg;
  const std::size_t at = svg.find("stroke=\"#abcdef\"");
  ASSERT_NE(at, std::string::npos);
  const std::size_t open = svg.rfind("points=\"", at) + 8;
  EXPECT_EQ(svg.substr(open, svg.find('"', open) - open), expected);
  // The text's turn, scale and size and the picture's size as before.
  const std::string exact = BlockPreviewSvg(p, "D");
  for (const char* part : {"rotate(", "font-size=\"", "viewBox=\""}) {
    const std::size_t a = svg.find(part), b = exact.find(part);
    ASSERT_NE(a, std::string::npos) << part;
    EXPECT_EQ(svg.substr(a, svg.find('"', a + 10) - a), exact.substr(b, exact.find('"', b + 10) - b)) << part;
  }
  EXPECT_LT(svg.size(), exact.size());
}

// A compact picture: one path per colour holding every line and arc of it,
// each from a move to its first point, closed when it is; the fonts named
// once on the texts' group.
TEST(BlockPreviewSvg, ACompactPictureJoinsTheLinesOfAColourIntoOnePath) {
  TBlockPreview p = SamplePreview();  // lines of two colours, a solid, a mark, a text
  p.Lines.push_back({{{5, 5}, {6, 6}, {7, 5}}, false, 0x123456});
  p.Lines.push_back({{}, false, 0x654321});  // no points: nothing to draw
  TSvgOptions options;
  options.PositionDecimals = 0;
  options.Compact = true;
  const std::string svg = BlockPreviewSvg(p, "C", options);
  EXPECT_EQ(XmlProblem(svg), "") << svg;
  EXPECT_EQ(Occurrences(svg, "<polyline "), 0u);
  EXPECT_EQ(Occurrences(svg, "<polygon "), 1u);  // the solid
  EXPECT_EQ(Occurrences(svg, "<path "), 2u);
  EXPECT_NE(svg.find("<path d='M19,493 19,19M256,256 303,209 351,256' stroke='#123456'"), std::string::npos) << svg;
  const std::size_t black = svg.find("<path d='M19,493 493,493 493,19Z");  // the closed line, then the circle
  ASSERT_NE(black, std::string::npos) << svg;
  EXPECT_LT(svg.find("stroke='#000000'", black), svg.find("<circle"));
  EXPECT_EQ(svg.find("#654321"), std::string::npos);
  EXPECT_EQ(Occurrences(svg, "font-family="), 1u);
  EXPECT_LT(svg.find("<g font-family="), svg.find("<text "));
  // The text's quotes stay escaped; no raw double quote is left.
  EXPECT_NE(svg.find(">ドア&lt;&amp;&gt;&quot;&apos;</text>"), std::string::npos) << svg;
  EXPECT_EQ(svg.find('"'), std::string::npos) << svg;
  // No title (the card names it) and no XML declaration; the strokes' width kept by one style for every
  // path and mark; a text's turn only where it turns, and no y of 0.
  EXPECT_EQ(svg.rfind("<svg ", 0), 0u) << svg;
  EXPECT_EQ(svg.find("<title>"), std::string::npos) << svg;
  EXPECT_EQ(Occurrences(svg, "vector-effect"), 1u);
  EXPECT_NE(svg.find("<style>path,circle{vector-effect:non-scaling-stroke}</style>"), std::string::npos);
  EXPECT_EQ(Occurrences(svg, "rotate("), 1u);  // the turned text of the sample
  EXPECT_EQ(svg.find(" y="), std::string::npos) << svg;
  EXPECT_EQ(svg.find('\n'), std::string::npos) << svg;       // as a JSON string it escapes nothing
  p.Texts.push_back({{4, 4}, 0, 1.5, 1, 4, "\x83\x68", 0});  // level: no turn written
  const std::string level = BlockPreviewSvg(p, "C", options);
  EXPECT_EQ(Occurrences(level, "<text "), 2u);
  EXPECT_EQ(Occurrences(level, "rotate("), 1u);
  EXPECT_EQ(XmlProblem(level), "") << level;
  // A text less than a pixel high in the picture (a unit is about 47 pixels
  // here) is left out, and a picture of no other text names no fonts;
  // the full picture keeps it.
  TBlockPreview small = p;
  small.Texts = {{{4, 4}, 0, 0.02, 0.02, 0.04, "\x83\x68", 0}};
  const std::string unseen = BlockPreviewSvg(small, "C", options);
  EXPECT_EQ(Occurrences(unseen, "<text "), 0u) << unseen;
  EXPECT_EQ(Occurrences(unseen, "font-family"), 0u) << unseen;
  EXPECT_EQ(XmlProblem(unseen), "") << unseen;
  small.Texts.push_back({{4, 4}, 0, 0.03, 0.03, 0.06, "\x83\x41", 0});  // 1.4 pixels: drawn
  EXPECT_EQ(Occurrences(BlockPreviewSvg(small, "C", options), "<text "), 1u);
  EXPECT_EQ(Occurrences(BlockPreviewSvg(small, "C"), "<text "), 2u);
}

// Many colours (more than a drawing's pen colours): still one path each, in
// the order the colours first come, each with its lines in their order;
// and a picture written into a kept buffer is the same as a fresh one.
TEST(BlockPreviewSvg, ACompactPictureOfManyColoursKeepsOnePathPerColourInOrder) {
  TBlockPreview p;
  constexpr int kColours = 40;
  for (int round = 0; round < 2; ++round)
    for (int c = 0; c < kColours; ++c)
      p.Lines.push_back({{{0, 0}, {static_cast<double>(c), static_cast<double>(round)}}, false, 0x010000u * c});
  p.Box = {0, 0, kColours, 1, false};
  TSvgOptions options;
  options.PositionDecimals = 0;
  options.Compact = true;
  const std::string svg = BlockPreviewSvg(p, "many", options);
  EXPECT_EQ(Occurrences(svg, "<path "), static_cast<std::size_t>(kColours));
  std::size_t last = 0;
  for (int c = 0; c < kColours; ++c) {
    char stroke[32];
    std::snprintf(stroke, sizeof stroke, "stroke='#%06x'", 0x010000u * c);
    const std::size_t at = svg.find(stroke);
    ASSERT_NE(at, std::string::npos) << stroke;
    EXPECT_GT(at, last) << stroke;
    const std::size_t path = svg.rfind("<path d='", at);
    EXPECT_EQ(Occurrences(svg.substr(path, at - path), "M"), 2u) << stroke;  // both rounds' lines
    last = at;
  }
  std::string kept = "old bytes";
  WriteBlockPreviewSvg(kept, p, "many", options);
  EXPECT_EQ(kept, svg);
}

TEST(BlockPreviewSvg, NothingToDrawGivesASmallDocumentThatSaysSo) {
  TBlockPreview empty;
  const std::string svg = BlockPreviewSvg(empty, "EMPTY");
  EXPECT_EQ(XmlProblem(svg), "");
  EXPECT_NE(svg.find("nothing to draw"), std::string::npos);
  EXPECT_LT(svg.size(), 600u);
  empty.Cut = true;
  EXPECT_NE(BlockPreviewSvg(empty, "").find("cut"), std::string::npos);
}

TEST(BlockPreviewSvg, DegenerateAndHugeBoxesStillGiveValidDocuments) {
  TBlockPreview point;
  point.Marks.push_back({{3, 3}, 0});
  point.Box = {3, 3, 3, 3, false};
  TBlockPreview huge;
  huge.Lines.push_back({{{-1e308, 0}, {1e308, 0}}, false, 0});
  huge.Box = {-1e308, 0, 1e308, 0, false};
  for (const TBlockPreview* p : {&point, &huge}) {
    const std::string svg = BlockPreviewSvg(*p, "");
    EXPECT_EQ(XmlProblem(svg), "") << svg;
    EXPECT_EQ(svg.find("nan"), std::string::npos) << svg;
    EXPECT_EQ(svg.find("inf"), std::string::npos) << svg;
  }
}

}  // namespace
