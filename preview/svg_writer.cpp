#include "preview/svg_writer.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <unordered_map>
#include <utility>
#include <vector>

#include "preview/arc_geometry.h"
#include "preview/svg_glyph.h"
#include "preview/svg_number.h"
#include "preview/text_run.h"

namespace {

// The largest side of the picture, in CSS pixels.
constexpr double kPixelSize = 512;
// The margin around the box, as a share of its larger side.
constexpr double kMarginShare = 0.04;
// A point's mark and a text without a height, in pixels.
constexpr double kMarkRadius = 2;
constexpr double kFallbackFontSize = 10;
// A compact picture leaves out a text less than a pixel high at the
// picture's own size: the page never shows a picture larger than that, so
// such a text could not be seen (the window's preview leaves out texts
// under four pixels on the screen for the same reason).
constexpr double kSmallestCompactTextPixels = 1;
// The points of all arcs of one picture together, at most (beyond it they
// are flattened more coarsely).
constexpr std::size_t kMostArcPoints = 1000000;
// Japanese fonts whose full-width glyphs are one em wide and whose
// single-byte ones half of it, as the drawings' character cells are.
constexpr const char* kTextFonts = "IPAGothic, 'IPAexGothic', 'Noto Sans Mono CJK JP', 'MS Gothic', monospace";
// The same for a compact picture: family names of several words need no
// quotes in CSS.
constexpr const char* kCompactTextFonts = "IPAGothic, IPAexGothic, Noto Sans Mono CJK JP, MS Gothic, monospace";

// The picture's bytes made in a buffer on the stack and appended to its
// string a few kilobytes at a time: a picture is thousands of short numbers
// and names, and each append to a string checks its room and calls a copy.
// Flush before the string is used.
class TSvgBytes {
 public:
  explicit TSvgBytes(std::string& out) : out_(out) {}
  TSvgBytes(const TSvgBytes&) = delete;
  TSvgBytes& operator=(const TSvgBytes&) = delete;

  // Where the next n bytes (at most kRoom) go; Used(their end) once written.
  char* Room(std::size_t n) {
    if (kRoom - used_ < n) Flush();
    return buf_ + used_;
  }
  void Used(const char* end) { used_ = static_cast<std::size_t>(end - buf_); }
  TSvgBytes& operator+=(std::string_view s) {
    if (s.size() > kRoom) {
      Flush();
      out_ += s;
    } else {
      Used(std::copy(s.begin(), s.end(), Room(s.size())));
    }
    return *this;
  }
  TSvgBytes& operator+=(char c) {
    char* at = Room(1);
    *at++ = c;
    Used(at);
    return *this;
  }
  void Flush() {
    out_.append(buf_, used_);
    used_ = 0;
  }

 private:
  static constexpr std::size_t kRoom = 4096;
  std::string& out_;
  std::size_t used_ = 0;
  char buf_[kRoom];
};

void Number(TSvgBytes& out, double v) { out.Used(SvgNumberAt(out.Room(kSvgNumberRoom), v)); }

void Position(TSvgBytes& out, double v, int decimals) {
  out.Used(SvgPositionAt(out.Room(kSvgNumberRoom), v, decimals));
}

// A factor: in the shortest form, or to 5 significant digits in a compact picture.
void Factor(TSvgBytes& out, double v, bool compact) {
  if (!compact || v == 0 || !std::isfinite(v)) {
    Number(out, v);
    return;
  }
  out.Used(SvgFiveDigitsAt(out.Room(kSvgNumberRoom), v));
}

void Colour(TSvgBytes& out, TPreviewRgb rgb) {
  static constexpr char kDigits[] = "0123456789abcdef";
  char* at = out.Room(7);
  *at++ = '#';
  for (int i = 0; i < 6; ++i) *at++ = kDigits[(rgb >> (20 - 4 * i)) & 0x0F];
  out.Used(at);
}

// Drawing coordinates to the picture's pixels: y grows downwards there, so
// y is negated (the drawing's y axis points up).
// Decimals: how positions are written; Compact: see TSvgOptions.
struct TView {
  double Left, Top, Scale;
  int Decimals;
  bool Compact;
  double X(double x) const { return (x - Left) * Scale; }
  double Y(double y) const { return (Top - y) * Scale; }
};

// The points as x,y pairs apart by spaces.
void Points(TSvgBytes& out, const TView& view, const TPreviewPoint* points, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    char* at = out.Room(2 * kSvgNumberRoom + 2);
    if (i != 0) *at++ = ' ';
    at = SvgPositionAt(at, view.X(points[i].X), view.Decimals);
    *at++ = ',';
    at = SvgPositionAt(at, view.Y(points[i].Y), view.Decimals);
    out.Used(at);
  }
}

// The path data of every colour, in the order the colours first come: each
// line or arc a move to its first point and lines to the others, closed
// when it is. The pieces are only noted while they are added and written
// colour by colour straight into the picture at the end, in lists the
// thread keeps for its next picture (one picture is written at a time).
class TColourPaths {
 public:
  TColourPaths() {
    Lists().Colours.clear();
    Lists().ColourAt.clear();
    Lists().Pieces.clear();
  }
  void Add(TPreviewRgb colour, const TPreviewPoint* points, std::size_t n, bool closed) {
    if (n == 0) return;
    TLists& lists = Lists();
    if (lists.Colours.empty() || lists.Colours[last_] != colour) last_ = ColourIndex(lists, colour);
    lists.Pieces.push_back({points, n, last_, closed});
  }
  void Write(TSvgBytes& out, const TView& view) const {
    TLists& lists = Lists();
    // The pieces ordered by colour, those of one colour in the order added.
    lists.Ends.assign(lists.Colours.size(), 0);
    for (const TPiece& piece : lists.Pieces) ++lists.Ends[piece.Colour];
    for (std::size_t c = 0, start = 0; c < lists.Ends.size(); ++c) {
      const std::size_t count = lists.Ends[c];
      lists.Ends[c] = start;  // where the colour's pieces begin, their end once placed
      start += count;
    }
    lists.Order.resize(lists.Pieces.size());
    for (std::size_t i = 0; i < lists.Pieces.size(); ++i) lists.Order[lists.Ends[lists.Pieces[i].Colour]++] = i;
    std::size_t next = 0;
    for (std::size_t c = 0; c < lists.Colours.size(); ++c) {
      out += "<path d=\"";
      for (; next < lists.Ends[c]; ++next) {
        const TPiece& piece = lists.Pieces[lists.Order[next]];
        out += 'M';
        Points(out, view, piece.Points, piece.Count);
        if (piece.Closed) out += 'Z';
      }
      out += "\" stroke=\"";
      Colour(out, lists.Colours[c]);
      out += "\"/>\n";
    }
  }

 private:
  struct TPiece {
    const TPreviewPoint* Points;
    std::size_t Count;
    std::size_t Colour;  // index into Colours
    bool Closed;
  };
  struct TLists {
    std::vector<TPreviewRgb> Colours;                       // in the order first met
    std::unordered_map<TPreviewRgb, std::size_t> ColourAt;  // kept once there are many colours
    std::vector<TPiece> Pieces;
    std::vector<std::size_t> Ends, Order;
  };
  // A drawing's pictures have a few pen colours, looked for in the list;
  // a picture of many colours is looked up in a map.
  static constexpr std::size_t kColoursLookedFor = 16;
  static std::size_t ColourIndex(TLists& lists, TPreviewRgb colour) {
    std::vector<TPreviewRgb>& colours = lists.Colours;
    if (colours.size() <= kColoursLookedFor) {
      const auto at = static_cast<std::size_t>(std::find(colours.begin(), colours.end(), colour) - colours.begin());
      if (at < colours.size()) return at;
      colours.push_back(colour);
      if (colours.size() > kColoursLookedFor)
        for (std::size_t c = 0; c < colours.size(); ++c) lists.ColourAt.emplace(colours[c], c);
      return colours.size() - 1;
    }
    const auto [at, added] = lists.ColourAt.try_emplace(colour, colours.size());
    if (added) colours.push_back(colour);
    return at->second;
  }
  static TLists& Lists() {
    thread_local TLists lists;
    return lists;
  }
  std::size_t last_ = 0;
};

void EmptySvg(std::string& out, std::string_view title, std::string_view note) {
  out +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"240\" height=\"40\" viewBox=\"0 0 240 40\">\n<title>";
  out += XmlEscaped(title);
  out +=
      "</title>\n<text x=\"120\" y=\"25\" text-anchor=\"middle\" font-family=\"sans-serif\" font-size=\"14\" "
      "fill=\"#666666\">";
  out += note;
  out += "</text>\n</svg>\n";
}

// A text placed by a transform of its own, so the y flip of the coordinates
// does not mirror its glyphs: rotate(-angle) turns it anticlockwise on the
// screen, as the drawing's angle does. Each character is placed at its cell
// of the record's box, and the glyphs are scaled across so that a full-width
// glyph (one em of a Japanese font) fills a full cell: the run ends where
// the drawing's does without relying on textLength, which common renderers
// ignore. Spaces and control characters take their cell and draw nothing;
// a text of nothing but those is left out.
// The size of a text's glyphs in the picture's pixels.
double FontSize(const TView& view, const TPreviewText& t) {
  return t.Height > 0 ? t.Height * view.Scale : kFallbackFontSize;
}

// Whether a text may be drawn at all (see kSmallestCompactTextPixels).
bool Visible(const TView& view, const TPreviewText& t) {
  return !view.Compact || !(FontSize(view, t) < kSmallestCompactTextPixels);
}

void Text(TSvgBytes& out, const TView& view, const TPreviewText& t) {
  if (!Visible(view, t)) return;
  // The cells gather in a list the thread keeps, as the pictures of a
  // catalogue hold a great many texts.
  thread_local std::vector<TTextCell> cells;
  TextCells(t, cells);
  const std::string_view text = t.Cp932;
  const auto glyphOf = [&](const TTextCell& cell) { return SvgGlyph(text.substr(cell.Byte, cell.Bytes)); };
  if (std::all_of(cells.begin(), cells.end(), [&](const TTextCell& cell) { return glyphOf(cell).empty(); })) return;
  const double fontSize = FontSize(view, t);
  // The cells may be squeezed into a run shorter than the widths give.
  const double squeeze = !(t.Width > 0) ? 1 : cells[0].Width * 2 / (t.Width * static_cast<double>(cells[0].Bytes));
  double across = t.Width * squeeze * view.Scale / fontSize;
  if (!std::isfinite(across) || across <= 0) across = 1;
  out += "<text transform=\"translate(";
  Position(out, view.X(t.Start.X), view.Decimals);
  out += ' ';
  Position(out, view.Y(t.Start.Y), view.Decimals);
  const double degrees = -t.Angle * 180 / std::numbers::pi;
  if (!view.Compact || degrees != 0) {  // a compact picture leaves out a turn by nothing
    out += ") rotate(";
    Number(out, degrees);
  }
  out += ") scale(";
  Factor(out, across, view.Compact);
  out += " 1)\" x=\"";
  bool first = true;
  for (const TTextCell& cell : cells) {
    if (glyphOf(cell).empty()) continue;
    if (!first) out += ' ';
    first = false;
    Position(out, cell.Offset * view.Scale / across, view.Decimals);
  }
  out += '"';
  if (!view.Compact) {  // a compact picture leaves y at its 0 and names the fonts on the texts' group
    out += " y=\"0\"";
    out += " font-family=\"";
    out += kTextFonts;
    out += '"';
  }
  out += " font-size=\"";
  Factor(out, fontSize, view.Compact);
  out += "\" fill=\"";
  Colour(out, t.Color);
  out += "\">";
  for (const TTextCell& cell : cells) out += glyphOf(cell);
  out += "</text>\n";
}

// The picture of a preview with something to draw, viewW by viewH pixels.
void Picture(TSvgBytes& out, const TBlockPreview& preview, std::string_view title, const TView& view, double viewW,
             double viewH, const TSvgOptions& options) {
  // A compact picture is shown from a data URL that names its encoding,
  // so it needs no XML declaration of it.
  if (!options.Compact) out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
  Number(out, viewW);
  out += "\" height=\"";
  Number(out, viewH);
  out += "\" viewBox=\"0 0 ";
  Number(out, viewW);
  out += ' ';
  Number(out, viewH);
  out += "\">\n";
  // A compact picture, a card's, leaves its title out: the card names it,
  // and one picture stands for every definition of its content, whatever
  // each is named.
  if (!options.Compact) {
    out += "<title>";
    out += XmlEscaped(title);
    out += "</title>\n";
  }
  // Strokes stay a pixel wide however small the picture is shown. A compact
  // picture says so once for all its lines and marks; the property is not
  // inherited, so otherwise each element says so itself.
  if (options.Compact) out += "<style>path,circle{vector-effect:non-scaling-stroke}</style>\n";
  if (preview.Cut) out += "<desc>cut: a size bound stopped the picture</desc>\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";

  for (const TPreviewSolid& s : preview.Solids) {
    out += "<polygon points=\"";
    Points(out, view, s.Corners, 4);
    out += "\" fill=\"";
    Colour(out, s.Color);
    out += "\"/>\n";
  }
  out += "<g fill=\"none\" stroke-width=\"1\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n";
  // The arcs flattened for the picture's own scale: every chord within half
  // a pixel of its curve.
  const TFlatArcs arcs = FlattenArcsForScale(preview.Arcs, view.Scale, {}, kMostArcPoints);
  if (options.Compact) {
    TColourPaths paths;
    for (const TPreviewPolyline& line : preview.Lines)
      paths.Add(line.Color, line.Points.data(), line.Points.size(), line.Closed);
    for (const TFlatArcs::TSpan& arc : arcs.Spans)
      paths.Add(arc.Color, arcs.Points.data() + arc.First, arc.Count, arc.Closed);
    paths.Write(out, view);
  } else {
    for (const TPreviewPolyline& line : preview.Lines) {
      out += line.Closed ? "<polygon points=\"" : "<polyline points=\"";
      Points(out, view, line.Points.data(), line.Points.size());
      out += "\" stroke=\"";
      Colour(out, line.Color);
      out += "\" vector-effect=\"non-scaling-stroke\"/>\n";
    }
    for (const TFlatArcs::TSpan& arc : arcs.Spans) {
      out += arc.Closed ? "<polygon points=\"" : "<polyline points=\"";
      Points(out, view, arcs.Points.data() + arc.First, arc.Count);
      out += "\" stroke=\"";
      Colour(out, arc.Color);
      out += "\" vector-effect=\"non-scaling-stroke\"/>\n";
    }
  }
  for (const TPreviewMark& m : preview.Marks) {
    out += "<circle cx=\"";
    Position(out, view.X(m.At.X), view.Decimals);
    out += "\" cy=\"";
    Position(out, view.Y(m.At.Y), view.Decimals);
    out += "\" r=\"";
    Number(out, kMarkRadius);
    out += "\" stroke=\"";
    Colour(out, m.Color);
    out += options.Compact ? "\"/>\n" : "\" vector-effect=\"non-scaling-stroke\"/>\n";
  }
  out += "</g>\n";
  const bool textGroup = options.Compact && std::any_of(preview.Texts.begin(), preview.Texts.end(),
                                                        [&](const TPreviewText& t) { return Visible(view, t); });
  if (textGroup) {
    out += "<g font-family=\"";
    out += kCompactTextFonts;
    out += "\">\n";
  }
  for (const TPreviewText& t : preview.Texts) Text(out, view, t);
  if (textGroup) out += "</g>\n";
  out += "</svg>\n";
}

}  // namespace

std::string XmlEscaped(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char ch : utf8) {
    const auto b = static_cast<unsigned char>(ch);
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        if (b >= 0x20 || ch == '\t' || ch == '\n' || ch == '\r') out += ch;
    }
  }
  return out;
}

std::string BlockPreviewSvg(const TBlockPreview& preview, std::string_view title, const TSvgOptions& options) {
  std::string out;
  WriteBlockPreviewSvg(out, preview, title, options);
  return out;
}

void WriteBlockPreviewSvg(std::string& out, const TBlockPreview& preview, std::string_view title,
                          const TSvgOptions& options) {
  out.clear();
  const TPreviewBox& box = preview.Box;
  if (preview.Empty() || box.Empty)
    return EmptySvg(out, title, preview.Cut ? "cut: a size bound stopped the picture" : "nothing to draw");
  const double w = box.MaxX - box.MinX, h = box.MaxY - box.MinY;
  double side = std::max(w, h);
  if (!std::isfinite(side)) return EmptySvg(out, title, "too large to draw");
  // A picture of one point, or of points on one line, still gets an area.
  if (side == 0) side = 1;
  const double margin = side * kMarginShare;
  const double scale = kPixelSize / (side + 2 * margin);
  if (!std::isfinite(scale) || scale == 0) return EmptySvg(out, title, "too large to draw");
  const TView view{box.MinX - margin, box.MaxY + margin, scale, options.PositionDecimals, options.Compact};
  const double viewW = std::max(std::round((w + 2 * margin) * scale), 1.0);
  const double viewH = std::max(std::round((h + 2 * margin) * scale), 1.0);

  TSvgBytes bytes(out);
  Picture(bytes, preview, title, view, viewW, viewH, options);
  bytes.Flush();
  // A compact picture's attributes in single quotes: every text in it is
  // escaped (see XmlEscaped), so each double quote is an attribute's. Its
  // line ends become spaces, which separate its elements as well (and read
  // the same in a title): as a JSON string the picture then escapes
  // nothing, and is copied whole into its bundle. Every byte is stored,
  // changed or not, so that the loop runs on whole vectors of bytes instead
  // of a branch per byte.
  if (options.Compact)
    for (char& c : out) c = c == '"' ? '\'' : c == '\n' ? ' ' : c;
}
