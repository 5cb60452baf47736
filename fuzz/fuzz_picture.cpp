// Bytes loaded in full as a JWW drawing when they start with its signature,
// otherwise as a JWS drawing, then pictured as the preview pane and
// tessaro-cli --svg picture them: every definition with the drawing's shared
// index, under small limits so that each input stays quick. Each picture is
// checked for what the painters rely on, the first few are held against a
// picture built with an index of their own, and every one is written as SVG
// and checked to be well-formed.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/codepage.h"
#include "preview/block_preview.h"
#include "preview/svg_writer.h"
#include "preview/svg_xml_check.h"
#include "readers/jwsunit.h"
#include "readers/jwwunit.h"

namespace {

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "broken picture invariant: %s\n", what);
  std::abort();
}

TPreviewLimits SmallLimits() {
  TPreviewLimits limits;
  limits.MaxInsertionNodes = 2000;
  limits.MaxPrimitives = 5000;
  limits.MaxPolylinePoints = 20000;
  limits.MaxTextBytes = 20000;
  limits.MaxEntityVisits = 20000;
  return limits;
}

bool Finite(const TPreviewPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

void Check(const TBlockPreview& p, const TPreviewLimits& limits) {
  std::size_t points = 0;
  for (const TPreviewPolyline& line : p.Lines) {
    if (line.Points.size() < 2) Broken("a polyline of fewer than two points");
    for (const TPreviewPoint& q : line.Points)
      if (!Finite(q)) Broken("a polyline point that is not finite");
    points += line.Points.size();
  }
  for (const TPreviewSolid& s : p.Solids)
    for (const TPreviewPoint& q : s.Corners)
      if (!Finite(q)) Broken("a solid corner that is not finite");
  for (const TPreviewMark& m : p.Marks)
    if (!Finite(m.At)) Broken("a mark that is not finite");
  for (const TPreviewText& t : p.Texts)
    if (!Finite(t.Start) || !std::isfinite(t.Angle) || !std::isfinite(t.Height) || !std::isfinite(t.Width))
      Broken("a text placed where it is not finite");
  if (p.Lines.size() + p.Solids.size() + p.Marks.size() + p.Texts.size() > limits.MaxPrimitives)
    Broken("more primitives than the limit");
  if (points > limits.MaxPolylinePoints) Broken("more polyline points than the limit");
  if (p.TextBytes() > limits.MaxTextBytes) Broken("more text bytes than the limit");
  if (!p.Empty() && p.Box.Empty) Broken("a picture with primitives has an empty box");
}

bool SamePicture(const TBlockPreview& a, const TBlockPreview& b) {
  return a.Lines.size() == b.Lines.size() && a.Solids.size() == b.Solids.size() && a.Marks.size() == b.Marks.size() &&
         a.Texts.size() == b.Texts.size() && a.Cut == b.Cut && a.Box.Empty == b.Box.Empty &&
         (a.Box.Empty || (a.Box.MinX == b.Box.MinX && a.Box.MinY == b.Box.MinY && a.Box.MaxX == b.Box.MaxX &&
                          a.Box.MaxY == b.Box.MaxY));
}

template <class TReader>
void Picture(TReader& reader, const std::uint8_t* data, std::size_t size) {
  reader.LoadFromBytes(data, size);
  const TPreviewLimits limits = SmallLimits();
  const TDrawingPictureIndex index(reader);
  const std::int32_t count = reader.BlockDefCount;
  for (std::int32_t i = 0; i < count; ++i) {
    const TBlockPreview p = BuildBlockPreview(reader, index, i, limits);
    Check(p, limits);
    // Building an index per picture costs a pass over all definitions: the
    // first few are enough to hold the shared one against.
    if (i < 8 && !SamePicture(p, BuildBlockPreview(reader, i, limits)))
      Broken("the shared index gives another picture than an own one");
    const std::string svg =
        BlockPreviewSvg(p, platform::Cp932ToUtf8(reader.BlockDef[static_cast<std::size_t>(i)].Name));
    if (!svg_check::XmlProblem(svg).empty()) Broken("the SVG is not well-formed");
  }
  if (!BuildBlockPreview(reader, index, count, limits).Empty() || !BuildBlockPreview(reader, index, -1, limits).Empty())
    Broken("a definition index out of range gives a picture");
  reader.Clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TJwwData jww;
  static TJwsData jws;
  if (size >= 8 && std::memcmp(data, "JwwData.", 8) == 0) {
    Picture(jww, data, size);
  } else {
    Picture(jws, data, size);
  }
  return 0;
}
