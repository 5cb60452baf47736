// The JWW header: 22 parts from the signature to the first byte of the
// entity list. Its length follows from the version and its strings alone.
// Every value is read field by field, so a file that ends inside the header
// leaves the fields before the cut read and all others at their reset values.
#include "readers/archive.h"
#include "readers/jwwunit.h"

namespace {

constexpr std::int32_t kLowestVersion = 220;
constexpr std::int32_t kLongShadowAndJumpsAbove = 230;
constexpr std::int32_t kSkyViewKeptFrom = 300;
constexpr std::int32_t kExtendedTablesFrom = 420;

// Part 18's length is defined for 220, 223, 225 and from 230 on only; the
// versions in between store nothing the reader knows, so nothing is read.
std::size_t DrawingSettingsSize(std::int32_t version) {
  if (version >= 230) return 144;
  if (version == 225) return 136;
  if (version == 223) return 104;
  if (version == 220) return 44;
  return 0;
}

struct HeaderInput {
  ArchiveInput& In;
  void I32(std::int32_t& v) { In.ReadI32(v); }
  void F64(double& v) { In.ReadF64(v); }
  void Skip(std::size_t n) { In.Skip(n); }
  void Clean(std::string& s) { ReadCleanString(In, s); }
};

}  // namespace

void TJwwData::ReadHeader(ArchiveInput& in) {
  HeaderInput h{in};
  TEntJwwHeader& hd = Header;

  // 1, 2: signature and version
  char signature[8];
  if (in.Read(signature, 8)) {
    for (int i = 0; i < 8; ++i) hd.Signature[i] = signature[i];
  }
  h.I32(hd.Version);
  if (in.Failed() || hd.Version < kLowestVersion) return;
  const std::int32_t v = hd.Version;

  // 3: the memo keeps its line breaks
  ReadCountedString(in, hd.Memo);
  // 4: paper and write group
  h.I32(hd.PaperSize);
  h.I32(hd.WriteLayerGroup);
  // 5: layer groups, each followed by its 16 layers
  for (int g = 0; g < 16; ++g) {
    TEntJwwLayerGroup& lg = LayerGroup[static_cast<std::size_t>(g)];
    h.I32(lg.State);
    h.I32(lg.WriteLayer);
    h.F64(lg.Scale);
    h.I32(lg.Protect);
    for (int l = 0; l < 16; ++l) {
      TEntJwwLayer& layer = Layer[static_cast<std::size_t>(g * 16 + l)];
      h.I32(layer.State);
      h.I32(layer.Protect);
    }
  }
  // 6: reserved words
  h.Skip(56);
  // 7: dimension settings
  for (std::int32_t& d : hd.DimSettings) h.I32(d);
  h.Skip(4);
  h.I32(hd.LineWidthLimit);
  // 8: print and grid
  h.F64(hd.PrintOriginX);
  h.F64(hd.PrintOriginY);
  h.F64(hd.PrintScale);
  h.I32(hd.PrintRotation);
  h.I32(hd.GridMode);
  h.F64(hd.GridDisplayMin);
  h.F64(hd.GridSpacingX);
  h.F64(hd.GridSpacingY);
  h.F64(hd.GridBaseX);
  h.F64(hd.GridBaseY);
  // 9, 10: layer names, then layer group names
  for (TEntJwwLayer& layer : Layer) h.Clean(layer.Name);
  for (TEntJwwLayerGroup& lg : LayerGroup) h.Clean(lg.Name);
  // 11: shadow settings; the sky view values are stored above 230, kept from 300
  h.F64(hd.ShadowLevel);
  h.F64(hd.Latitude);
  h.I32(hd.ShadowTimeFlag);
  h.F64(hd.WallShadowLevel);
  if (v >= kSkyViewKeptFrom) {
    h.F64(hd.SkyViewLevel);
    h.F64(hd.SkyViewRadius);
  } else if (v > kLongShadowAndJumpsAbove) {
    h.Skip(16);
  }
  // 12: view settings
  h.I32(hd.Unit25D);
  h.F64(hd.ViewScale);
  h.F64(hd.ViewOriginX);
  h.F64(hd.ViewOriginY);
  h.F64(hd.RangeScale);
  h.F64(hd.RangeOriginX);
  h.F64(hd.RangeOriginY);
  // 13: mark jumps
  if (v > kLongShadowAndJumpsAbove) {
    for (int j = 0; j < 8; ++j) {
      h.F64(hd.MarkJumpScale[j]);
      h.F64(hd.MarkJumpX[j]);
      h.F64(hd.MarkJumpY[j]);
      h.I32(hd.MarkJumpLayerGroup[j]);
    }
    for (TEntJwwMarkJump& extra : hd.MarkJumpExtra) {
      h.F64(extra.Scale);
      h.F64(extra.X);
      h.F64(extra.Y);
      h.I32(extra.LayerGroup);
    }
  } else {
    for (int j = 0; j < 4; ++j) {
      h.F64(hd.MarkJumpScale[j]);
      h.F64(hd.MarkJumpX[j]);
      h.F64(hd.MarkJumpY[j]);
    }
  }
  // 14: multi-line spacings and screen pens
  for (double& s : hd.MultiLineSpacing) h.F64(s);
  h.F64(hd.MultiLineEndOffset);
  for (TEntJwwColorNo& c : ColorNo) {
    h.I32(c.ScreenColor);
    h.I32(c.ScreenWidth);
  }
  // 15: printer pens
  for (TEntJwwColorNo& c : ColorNo) {
    h.I32(c.PrinterColor);
    h.I32(c.PrinterWidth);
    h.F64(c.PointRadius);
  }
  // 16: line types 2 to 9
  for (TEntJwwLineTypeNo& t : LineType) {
    h.I32(t.Pattern);
    h.I32(t.UnitDots);
    h.I32(t.Pitch);
    h.I32(t.PrinterPitch);
  }
  // 17: random lines, then double-length line types
  for (TEntJwwRandLineNo& r : RandLine) {
    h.I32(r.Pattern);
    h.I32(r.Amplitude);
    h.I32(r.Pitch);
    h.I32(r.PrinterAmplitude);
    h.I32(r.PrinterPitch);
  }
  for (TEntJwwLineTypeNo& t : DoubleLineType) {
    h.I32(t.Pattern);
    h.I32(t.UnitDots);
    h.I32(t.Pitch);
    h.I32(t.PrinterPitch);
  }
  // 18: drawing settings, as long as the version makes them
  const std::size_t settings = DrawingSettingsSize(v);
  if (settings >= 44) {
    for (std::int32_t& f : hd.DisplayFlags) h.I32(f);
    h.Skip(4);
  }
  if (settings >= 104) {
    h.I32(hd.DrawingTime);
    h.I32(hd.EyeSet25D);
    for (std::int32_t& a : hd.EyeAngles25D) h.I32(a);
    h.F64(hd.PerspectiveHeight);
    h.F64(hd.PerspectiveDistance);
    h.F64(hd.BirdsEyeHeight);
    h.F64(hd.BirdsEyeDistance);
    h.F64(hd.IsometricAngle);
  }
  if (settings >= 136) {
    h.F64(hd.LastLineLength);
    h.F64(hd.LastRectWidth);
    h.F64(hd.LastRectHeight);
    h.F64(hd.LastCircleRadius);
  }
  if (settings >= 144) {
    h.I32(hd.SolidColorFlag);
    h.I32(hd.SolidDefaultColor);
  }
  // 19, 20: extended colours and line types
  if (v >= kExtendedTablesFrom) {
    for (TEntJwwColorExNo& c : ColorEx) {
      h.I32(c.Color);
      h.I32(c.Width);
    }
    for (TEntJwwColorExNo& c : ColorEx) {
      h.Clean(c.Name);
      h.I32(c.PrinterColor);
      h.I32(c.PrinterWidth);
      h.F64(c.PointRadius);
    }
    for (TEntJwwLineTypeExNo& t : LineTypeEx) {
      h.I32(t.Pattern);
      h.I32(t.UnitDots);
      h.I32(t.Pitch);
      h.I32(t.PrinterPitch);
    }
    for (TEntJwwLineTypeExNo& t : LineTypeEx) {
      h.Clean(t.Name);
      h.I32(t.SegmentCount);
      for (double& s : t.SegmentPitch) h.F64(s);
    }
  }
  // 21: text kinds 1 to 10
  for (TEntJwwMojiKind& k : MojiKind) {
    h.F64(k.Width);
    h.F64(k.Height);
    h.F64(k.Spacing);
    h.I32(k.ColorNo);
  }
  // 22: current text settings
  h.F64(hd.TextWidth);
  h.F64(hd.TextHeight);
  h.F64(hd.TextSpacing);
  h.I32(hd.TextColorNo);
  h.I32(hd.TextKind);
  h.F64(hd.TextLineSpacing);
  h.F64(hd.TextLineCount);
  h.I32(hd.BaseOffsetFlag);
  for (double& o : hd.BaseOffsetH) h.F64(o);
  for (double& o : hd.BaseOffsetV) h.F64(o);
}
