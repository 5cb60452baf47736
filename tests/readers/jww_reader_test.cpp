// TJwwData: the probe, the header by version, the entity records in both
// stored forms, the block definitions and what a failed load keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/drawing_writer.h"
#include "readers/jwwunit.h"

namespace fx = fixtures;

namespace {

// Builds drawings in memory with the fixture writer, loads them into a TJwwData and compares the
// public lists, counts and failure offset with what was written. The writer returns both the bytes
// and the offsets of the parts in them, so a test can cut a drawing at a known field with Prefix
// and say exactly where reading must stop. Most loads go through this helper; the file tests use a
// temporary file, because the probe and LoadFromFile take a path. Several tests load twice into
// one reader, which works because a load starts by resetting the earlier state.
bool Load(TJwwData& r, const std::vector<std::uint8_t>& bytes) { return r.LoadFromBytes(bytes.data(), bytes.size()); }

// The length comes from the view and no terminator is added, so the 8 characters of a signature
// give exactly 8 bytes, which the failure offset of a signature-only load relies on.
std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(JwwProbe, OnlyTheExactEightByteSignaturePasses) {
  struct Case {
    const char* what;
    std::string bytes;
    bool is;
  } cases[] = {
      {"signature only", "JwwData.", true}, {"signature and more", "JwwData.\x5E\x02\x00\x00", true},
      {"7 bytes", "JwwData", false},        {"empty", "", false},
      {"letter case", "JWWDATA.", false},   {"last byte", "JwwData,", false},
      {"JWS signature", "JwsData.", false},
  };
  // One reader serves all the cases, so an answer that depended on an earlier probe would show up
  // here.
  TJwwData r;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fx::TempFile f(Bytes(c.bytes));
    EXPECT_EQ(r.IsJwwFile(f.Path()), c.is);
  }
  // A path that cannot be opened answers false, just like a wrong signature.
  EXPECT_FALSE(r.IsJwwFile("/nonexistent/folder/drawing.jww"));
}

TEST(JwwLoad, FromFileMatchesFromBytes) {
  fx::DrawingBody body;
  // The insertion and the definition share number 3, which is how the tree finds the definition.
  // With differing numbers the check of the tree at the end would no longer show that the two were
  // joined.
  body.Entities = {fx::Insertion(3)};
  body.Definitions = {fx::Definition(3, "B3")};
  const auto file = fx::WriteJww(700, body);
  fx::TempFile f(file.Bytes);
  TJwwData r;
  // The probe comes first on the same reader, so the load also proves that it reads from the first
  // byte after a probe.
  ASSERT_TRUE(r.IsJwwFile(f.Path()));
  ASSERT_TRUE(r.LoadFromFile(f.Path()));
  EXPECT_EQ(r.BlockDefCount, 1);
  EXPECT_EQ(r.BlockDef[0].Name, "B3");
  EXPECT_EQ(r.BlockTreeCount, 1);
}

TEST(JwwLoad, FileThatCannotBeOpenedLeavesTheEmptyState) {
  TJwwData r;
  EXPECT_FALSE(r.LoadFromFile("/nonexistent/folder/drawing.jww"));
  // The tables have no entries here, unlike after a load that at least reads the signature: that
  // one leaves 16 layer groups and 256 layers behind even when it fails.
  EXPECT_TRUE(r.LayerGroup.empty());
  EXPECT_TRUE(r.Layer.empty());
  EXPECT_EQ(r.BlockDefCount, 0);
  EXPECT_EQ(r.Header.PrintScale, 1.0);
}

TEST(JwwLoad, SignatureOnlyKeepsSignatureAndResetTables) {
  TJwwData r;
  EXPECT_FALSE(Load(r, Bytes("JwwData.")));
  EXPECT_STREQ(r.Header.Signature, "JwwData.");
  EXPECT_EQ(r.Header.Version, 0);
  // The 8 signature bytes were read and the version after them was missing, so the offset is 8 and
  // the version keeps its reset value 0.
  EXPECT_EQ(r.FailOffset(), 8u);
  ASSERT_EQ(r.LayerGroup.size(), 16u);
  // 16 groups of 16 layers make 256. The extended colours and line types have one entry more than
  // a round number because their highest indexes, 256 and 32, are used too.
  ASSERT_EQ(r.Layer.size(), 256u);
  EXPECT_EQ(r.ColorEx.size(), 257u);
  EXPECT_EQ(r.LineTypeEx.size(), 33u);
  EXPECT_EQ(r.MojiKind.size(), 10u);
  EXPECT_EQ(r.LayerGroup[3].Scale, 0.0);
  // The reset value for a jump's layer group is -1, not 0, so a jump that was not read can be told
  // from one that names group 0.
  EXPECT_EQ(r.Header.MarkJumpLayerGroup[7], -1);
}

TEST(JwwLoad, Version219StopsAfterTwelveBytesWithNoTree) {
  fx::DrawingBody body;
  body.Entities = {fx::Insertion(1)};
  body.Definitions = {fx::Definition(1, "B")};
  const auto file = fx::WriteJww(219, body);  // a valid body follows, never read
  TJwwData r;
  EXPECT_FALSE(Load(r, file.Bytes));
  EXPECT_EQ(r.Header.Version, 219);
  // The signature takes 8 bytes and the version 4; the version is refused right after it is read,
  // so the offset is 12.
  EXPECT_EQ(r.FailOffset(), 12u);
  EXPECT_EQ(r.Entities.BlockCount, 0);
  EXPECT_EQ(r.BlockDefCount, 0);
  EXPECT_EQ(r.BlockTreeCount, 0);
  // The tables already have their full length when the version is refused, so callers may index
  // them after this failure.
  EXPECT_EQ(r.Layer.size(), 256u);
}

TEST(JwwLoad, EndInsideHeaderKeepsFieldsReadSoFar) {
  const fx::JwwHeader h = fx::DistinctJwwHeader(700);
  const auto file = fx::WriteJww(h, {});
  // Jump 1 whole (28 bytes), jump 2's scale, then the cut inside its x.
  const std::size_t cut = file.Layout.HeaderPart[13] + 28 + 8 + 3;
  TJwwData r;
  EXPECT_FALSE(Load(r, file.Prefix(cut)));
  // The offset names the start of the field that could not be read whole, not the end of the
  // bytes: 3 bytes of x were there, so it lies 3 before the cut.
  EXPECT_EQ(r.FailOffset(), cut - 3);
  EXPECT_EQ(r.Header.Version, 700);
  EXPECT_EQ(r.Header.ViewScale, h.Values.ViewScale);
  EXPECT_EQ(r.Layer[200].Name, "L200");
  EXPECT_EQ(r.Header.MarkJumpScale[0], h.Values.MarkJumpScale[0]);
  EXPECT_EQ(r.Header.MarkJumpLayerGroup[0], h.Values.MarkJumpLayerGroup[0]);
  // Jump 2 is index 1. Its scale was complete and is kept, while its x, y and layer group hold
  // reset values; a jump is therefore stored field by field, not as a whole.
  EXPECT_EQ(r.Header.MarkJumpScale[1], h.Values.MarkJumpScale[1]);
  EXPECT_EQ(r.Header.MarkJumpX[1], 0.0);
  // Jump 3 was not reached, and an unread scale is 1.0 rather than 0.
  EXPECT_EQ(r.Header.MarkJumpScale[2], 1.0);
  EXPECT_EQ(r.Header.MarkJumpLayerGroup[1], -1);
  EXPECT_EQ(r.Header.MultiLineEndOffset, 0.0);
  EXPECT_EQ(r.ColorNo[0].ScreenColor, 0);
  EXPECT_EQ(r.Header.TextWidth, 0.0);
  EXPECT_EQ(r.Header.EntityCount, 0);
  EXPECT_EQ(r.BlockDefCount, 0);
}

// Every version threshold of the header: the parts take their sizes (else
// the line and the definition after the header would be misread) and hold
// exactly the fields the version stores.
TEST(JwwHeader, EveryVersionThreshold) {
  // The pairs 230 and 231, 299 and 300, 350 and 351, 419 and 420 stand on either side of a change
  // in the stored form. 220 to 230 are all listed because part 18 comes and goes among them.
  const std::int32_t versions[] = {220, 221, 222, 223, 224, 225, 226, 227, 228, 229,
                                   230, 231, 299, 300, 350, 351, 419, 420, 700};
  for (std::int32_t v : versions) {
    SCOPED_TRACE(v);
    const fx::JwwHeader h = fx::DistinctJwwHeader(v);
    fx::DrawingBody body;
    body.Entities = {fx::Line(1, 2, 3, 4)};
    body.Definitions = {fx::Definition(9, "after header")};
    const auto file = fx::WriteJww(h, body);
    TJwwData r;
    ASSERT_TRUE(Load(r, file.Bytes));
    ASSERT_EQ(r.Entities.SenCount, 1);
    // EndY is the last of the line's four coordinates, so a header read even one byte too long or
    // too short would spoil it.
    EXPECT_EQ(r.Entities.Sen[0].EndY, 4.0);
    ASSERT_EQ(r.BlockDefCount, 1);
    EXPECT_EQ(r.BlockDef[0].Name, "after header");

    const TEntJwwHeader& got = r.Header;
    const TEntJwwHeader& put = h.Values;
    // Not a plain threshold: 221, 222, 224 and 226 to 229 store none of this part, although 220,
    // 223 and 225 do.
    const bool part18 = v == 220 || v == 223 || v == 225 || v >= 230;
    // Strictly above 230: version 230 still has the short form with four jumps and no layer
    // groups, and 231 is the first with eight.
    const bool long13 = v > 230;
    EXPECT_EQ(got.Version, v);
    EXPECT_EQ(got.Memo, "memo");
    EXPECT_EQ(got.LineWidthLimit, put.LineWidthLimit);
    EXPECT_EQ(got.GridBaseY, put.GridBaseY);
    EXPECT_EQ(r.Layer[255].Name, "L255");
    EXPECT_EQ(r.Layer[255].Protect, h.Layer[255].Protect);
    EXPECT_EQ(r.LayerGroup[15].Name, "G15");
    EXPECT_EQ(r.LayerGroup[15].Scale, h.LayerGroup[15].Scale);
    EXPECT_EQ(got.WallShadowLevel, put.WallShadowLevel);
    EXPECT_EQ(got.SkyViewLevel, v >= 300 ? put.SkyViewLevel : 0.0);
    EXPECT_EQ(got.SkyViewRadius, v >= 300 ? put.SkyViewRadius : 0.0);
    EXPECT_EQ(got.RangeOriginY, put.RangeOriginY);
    EXPECT_EQ(got.MarkJumpY[3], put.MarkJumpY[3]);
    EXPECT_EQ(got.MarkJumpScale[4], long13 ? put.MarkJumpScale[4] : 1.0);
    EXPECT_EQ(got.MarkJumpY[7], long13 ? put.MarkJumpY[7] : 0.0);
    // The short form stores no layer group for any jump, so even jump 1, whose scale and position
    // are read, keeps -1.
    EXPECT_EQ(got.MarkJumpLayerGroup[0], long13 ? put.MarkJumpLayerGroup[0] : -1);
    // The group inside the extra data resets to 0, unlike the jump's own layer group, which resets
    // to -1.
    EXPECT_EQ(got.MarkJumpExtra[1].LayerGroup, long13 ? put.MarkJumpExtra[1].LayerGroup : 0);
    EXPECT_EQ(got.MultiLineEndOffset, put.MultiLineEndOffset);
    EXPECT_EQ(r.ColorNo[9].PointRadius, h.ColorNo[9].PointRadius);
    EXPECT_EQ(r.LineType[7].PrinterPitch, h.LineType[7].PrinterPitch);
    EXPECT_EQ(r.RandLine[4].PrinterPitch, h.RandLine[4].PrinterPitch);
    EXPECT_EQ(r.DoubleLineType[3].PrinterPitch, h.DoubleLineType[3].PrinterPitch);
    // The part grows by version: 220 stores the display flags, 223 adds the drawing time and
    // isometric angle, 225 the last circle radius, and 230 the default solid colour. The checks
    // below follow these steps, so version 223 must give a time but a radius of 0.
    EXPECT_EQ(got.DisplayFlags[9], part18 ? put.DisplayFlags[9] : 0);
    EXPECT_EQ(got.DrawingTime, v == 223 || v == 225 || v >= 230 ? put.DrawingTime : 0);
    EXPECT_EQ(got.IsometricAngle, v == 223 || v == 225 || v >= 230 ? put.IsometricAngle : 0.0);
    EXPECT_EQ(got.LastCircleRadius, v == 225 || v >= 230 ? put.LastCircleRadius : 0.0);
    EXPECT_EQ(got.SolidDefaultColor, v >= 230 ? put.SolidDefaultColor : 0);
    // Index 256 is the last of the 257 entries, so this shows that the whole table was read from
    // version 420 on, and that before it the entry exists but is empty.
    EXPECT_EQ(r.ColorEx[256].Name, v >= 420 ? "C256" : "");
    EXPECT_EQ(r.ColorEx[256].PointRadius, v >= 420 ? h.ColorEx[256].PointRadius : 0.0);
    EXPECT_EQ(r.LineTypeEx[32].Name, v >= 420 ? "T32" : "");
    EXPECT_EQ(r.LineTypeEx[32].SegmentPitch[9], v >= 420 ? h.LineTypeEx[32].SegmentPitch[9] : 0.0);
    EXPECT_EQ(r.MojiKind[9].ColorNo, h.MojiKind[9].ColorNo);
    EXPECT_EQ(got.TextKind, put.TextKind);
    EXPECT_EQ(got.BaseOffsetV[2], put.BaseOffsetV[2]);
  }
}

TEST(JwwHeader, MemoKeepsLineBreaksNamesLoseControls) {
  fx::JwwHeader h = fx::DistinctJwwHeader(700);
  h.Values.Memo = "first\r\nsecond\tend";
  h.Layer[17].Name = "wall\tA";
  // The letter g is not a hexadecimal digit, so the escape ends after 01 and the name is one
  // control character followed by "group".
  h.LayerGroup[2].Name = "\x01group";
  h.ColorEx[5].Name = "red\n";
  TJwwData r;
  ASSERT_TRUE(Load(r, fx::WriteJww(h, {}).Bytes));
  EXPECT_EQ(r.Header.Memo, "first\r\nsecond\tend");
  // The tab is removed, not turned into a space, so the parts of the name close up.
  EXPECT_EQ(r.Layer[17].Name, "wallA");
  EXPECT_EQ(r.LayerGroup[2].Name, "group");
  EXPECT_EQ(r.ColorEx[5].Name, "red");
}

// --- entities ---------------------------------------------------------------

void ExpectBase(const TEntJwwBase& got, const TEntJwwBase& put, bool longForm) {
  EXPECT_EQ(got.Group, put.Group);
  EXPECT_EQ(got.PenStyle, put.PenStyle);
  EXPECT_EQ(got.PenColor, put.PenColor);
  // The short form, up to version 350, leaves the pen width out and the reader gives 0. That field
  // is the 2 bytes by which the fixed parts differ between the two forms.
  EXPECT_EQ(got.PenWidth, longForm ? put.PenWidth : 0);
  EXPECT_EQ(got.Layer, put.Layer);
  EXPECT_EQ(got.LayerGroup, put.LayerGroup);
  EXPECT_EQ(got.Flags, put.Flags);
}

// Every kind in both stored forms, with and without its optional parts.
TEST(JwwEntities, EveryKindInBothStoredForms) {
  for (std::int32_t v : {300, 350, 351, 419, 420, 700}) {
    SCOPED_TRACE(v);
    const bool lf = v >= 351;
    const TEntJwwBase plain = fx::PlainBase();
    // Pen style 100 is what makes a point carry its tail of code, angle and scale.
    const TEntJwwBase tail = fx::PlainBase(100);
    // The second argument, 10, makes a solid store a colour of its own; a solid on the plain base
    // stores none.
    const TEntJwwBase own = fx::PlainBase(1, 10);
    fx::DrawingBody body;
    body.Entities = {
        fx::Line(1, 2, 3, 4),     fx::Arc(5, 6, 7),        fx::Point(8, 9),
        fx::Point(10, 11, tail),  fx::Text("MS", "hello"), fx::Dimension("1200"),
        fx::Solid(0x123456, own), fx::Solid(0x654321),     fx::Insertion(42, 1.5, 2.5, 3, 4, 0.5),
    };
    // The record is copied out of its variant, changed and put back. Index 5 must stay the
    // dimension: std::get throws when the variant holds another type, so a change in the order of
    // the list above needs a new index here.
    TEntJwwSunpo2 dim = std::get<TEntJwwSunpo2>(body.Entities[5].Record);
    // The third point gets a tail inside the dimension while its neighbours have none, so a tail
    // wrongly read or skipped would shift the fourth point.
    dim.Points[2].Base.PenStyle = 100;
    dim.Points[2].Code = 77, dim.Points[2].Angle = 1.25, dim.Points[2].Scale = 4.5;
    body.Entities[5].Record = dim;
    const auto file = fx::WriteJww(v, body);
    TJwwData r;
    ASSERT_TRUE(Load(r, file.Bytes));
    const auto& e = r.Entities;
    ASSERT_EQ(e.SenCount, 1);
    ASSERT_EQ(e.EnkoCount, 1);
    ASSERT_EQ(e.TenCount, 2);
    ASSERT_EQ(e.MojiCount, 1);
    ASSERT_EQ(e.SunpoCount, 1);
    ASSERT_EQ(e.SolidCount, 2);
    ASSERT_EQ(e.BlockCount, 1);
    ASSERT_EQ(r.Header.EntityCount, 9);
    // Order keeps the sequence of the drawing across the separate lists: its fourth entry is the
    // second point, hence kind 3 with index 1.
    const std::int32_t kinds[] = {1, 2, 3, 3, 4, 5, 6, 6, 7};
    const std::int32_t indexes[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    for (int i = 0; i < 9; ++i) {
      EXPECT_EQ(e.Order[i].Kind, kinds[i]);
      EXPECT_EQ(e.Order[i].Index, indexes[i]);
    }
    // the stored sizes of the fixed parts
    const std::size_t d = lf ? 0 : 2;
    // A new-class tag is 2 bytes of mark, 4 bytes and the class name, here 8 letters. The line is
    // a 15-byte base and four doubles, 47 in all, so the entity takes 61 bytes in the long form
    // and 59 in the short.
    EXPECT_EQ(file.Layout.Entity[1] - file.Layout.Entity[0], 2 + 4 + 8 + 47 - d);  // new-class tag + line
    EXPECT_EQ(file.Layout.Entity[3] - file.Layout.Entity[2], 2 + 4 + 8 + 35 - d);  // point without tail
    // The class is known by now, so the tag is a 2-byte reference. The tail of 20 bytes is a
    // 4-byte code and two doubles.
    EXPECT_EQ(file.Layout.Entity[4] - file.Layout.Entity[3], 2 + 35 - d + 20);     // point with tail
    EXPECT_EQ(file.Layout.Entity[7] - file.Layout.Entity[6], 2 + 4 + 10 + 79 - d + 4);
    EXPECT_EQ(file.Layout.Entity[8] - file.Layout.Entity[7], 2 + 79 - d);

    ExpectBase(e.Sen[0].Base, plain, lf);
    EXPECT_EQ(e.Sen[0].StartX, 1.0);
    EXPECT_EQ(e.Sen[0].EndY, 4.0);
    ExpectBase(e.Enko[0].Base, plain, lf);
    EXPECT_EQ(e.Enko[0].Radius, 7.0);
    EXPECT_EQ(e.Enko[0].Flatness, 1.0);
    EXPECT_EQ(e.Ten[0].X, 8.0);
    EXPECT_EQ(e.Ten[0].TempPoint, 1);
    EXPECT_EQ(e.Ten[0].Code, 0);
    EXPECT_EQ(e.Ten[0].Angle, 0.0);
    EXPECT_EQ(e.Ten[0].Scale, 1.0);  // no tail in the drawing's list: scale 1
    ExpectBase(e.Ten[1].Base, tail, lf);
    EXPECT_EQ(e.Ten[1].Code, 9);
    EXPECT_EQ(e.Ten[1].Angle, 0.75);
    EXPECT_EQ(e.Ten[1].Scale, 2.5);
    EXPECT_EQ(e.Moji[0].FontName.View(), "MS");
    EXPECT_EQ(e.Moji[0].Text.View(), "hello");
    EXPECT_EQ(e.Moji[0].TextKind, 5);
    EXPECT_EQ(e.Moji[0].Angle, 0.125);
    ExpectBase(e.Solid[0].Base, own, lf);
    EXPECT_EQ(e.Solid[0].Points[7], 7.5);
    EXPECT_EQ(e.Solid[0].Color, 0x123456);
    // The fixture was given 0x654321, but this solid's base has no own colour, so nothing was
    // stored and the reader gives 0.
    EXPECT_EQ(e.Solid[1].Color, 0);
    // No definition has number 42, and the load still succeeds: an insertion without its
    // definition is not a failure.
    EXPECT_EQ(e.Block[0].BlockNumber, 42);
    EXPECT_EQ(e.Block[0].ScaleY, 4.0);
    EXPECT_EQ(e.Block[0].Angle, 0.5);

    const TEntJwwSunpo& s = e.Sunpo[0];
    ExpectBase(s.Base, plain, lf);
    EXPECT_EQ(s.Line.EndX, 10.0);
    EXPECT_EQ(s.Text.Text.View(), "1200");
    // From 420 on a dimension stores an extension with the mode, two more lines and the points.
    // Below that the reader has to fill these in itself.
    if (v >= 420) {
      EXPECT_EQ(s.Mode, 2);
      EXPECT_EQ(s.Line2.EndY, 2.0);
      EXPECT_EQ(s.Line3.StartX, 10.0);
      EXPECT_EQ(s.Points[1].X, 1.0);
      EXPECT_EQ(s.Points[1].Scale, 0.0);  // no tail inside a dimension: scale 0
      EXPECT_EQ(s.Points[2].Code, 77);
      EXPECT_EQ(s.Points[2].Scale, 4.5);
      EXPECT_EQ(s.Points[3].Y, -3.0);
    } else {
      // No extension stored: every part carries the dimension's header.
      EXPECT_EQ(s.Mode, 0);
      ExpectBase(s.Line2.Base, plain, lf);
      ExpectBase(s.Line3.Base, plain, lf);
      EXPECT_EQ(s.Line2.EndY, 0.0);
      for (const TEntJwwTen& p : s.Points) {
        // The points take group and layer from the dimension but have pen style 0, so none of them
        // counts as one with a tail.
        EXPECT_EQ(p.Base.PenStyle, 0);
        EXPECT_EQ(p.Base.Group, plain.Group);
        EXPECT_EQ(p.Base.Layer, plain.Layer);
        EXPECT_EQ(p.X, 0.0);
        EXPECT_EQ(p.Scale, 0.0);
      }
    }
  }
}

TEST(JwwEntities, TextOver255BytesIsCutAndTheNextEntityFollows) {
  std::string longText(300, 'x');
  // The byte at 254 is the last one kept and the one at 255 the first dropped. Their own letters
  // make a cut that is one byte off visible.
  longText[254] = 'y';
  longText[255] = 'z';
  fx::DrawingBody body;
  body.Entities = {fx::Text(std::string(280, 'f'), longText), fx::Line(5, 6, 7, 8)};
  TJwwData r;
  ASSERT_TRUE(Load(r, fx::WriteJww(700, body).Bytes));
  ASSERT_EQ(r.Entities.MojiCount, 1);
  EXPECT_EQ(r.Entities.Moji[0].Text.View(), longText.substr(0, 255));
  EXPECT_EQ(r.Entities.Moji[0].FontName.View(), std::string(255, 'f'));
  ASSERT_EQ(r.Entities.SenCount, 1);
  // The 45 bytes cut from the text and the 25 cut from the font name must still be passed over, or
  // this line would be read from the middle of the text.
  EXPECT_EQ(r.Entities.Sen[0].EndY, 8.0);
}

// 70,000 entities behind the count escape. The arcs are announced after map
// index 0x7FFF, so their later objects carry long class references.
TEST(JwwEntities, EscapedCountAndLongClassReferences) {
  fx::DrawingBody body;
  // The class takes map index 1 and each object the next, so 40,000 lines bring the arc class to
  // 40002, beyond the 0x7FFF a short reference can express.
  for (int i = 0; i < 40000; ++i) body.Entities.push_back(fx::Line(i, 0, 0, 0));
  for (int i = 0; i < 30000; ++i) body.Entities.push_back(fx::Arc(i, 0, 1));
  const auto file = fx::WriteJww(700, body);
  // Entity 40000 is the first arc and announces the class, so 40001 is the first to refer back to
  // it.
  const std::size_t secondArc = file.Layout.Entity[40001];
  // The bytes FF 7F are the little-endian mark 0x7FFF of a long reference; a 4-byte index follows,
  // which makes the tag 6 bytes long.
  ASSERT_EQ(file.Bytes[secondArc], 0xFF);
  ASSERT_EQ(file.Bytes[secondArc + 1], 0x7F);
  // 70,000 does not fit the 16-bit count, so the count begins with the escape and the real value
  // follows in 32 bits.
  ASSERT_EQ(file.Bytes[file.Layout.EntityCount], 0xFF);
  TJwwData r;
  ASSERT_TRUE(Load(r, file.Bytes));
  EXPECT_EQ(r.Header.EntityCount, 70000);
  ASSERT_EQ(r.Entities.SenCount, 40000);
  ASSERT_EQ(r.Entities.EnkoCount, 30000);
  EXPECT_EQ(r.Entities.Enko[29999].CenterX, 29999.0);
  EXPECT_EQ(r.Entities.Order[69999].Kind, kKindEnko);
  EXPECT_EQ(r.Entities.Order[69999].Index, 29999);

  // The same through a file, which is read in chunks: records straddle the
  // chunk boundaries, and a cut file fails where the bytes end.
  fx::TempFile whole(file.Bytes);
  TJwwData f;
  ASSERT_TRUE(f.LoadFromFile(whole.Path()));
  ASSERT_EQ(f.Entities.EnkoCount, 30000);
  for (int i = 0; i < 40000; i += 997) EXPECT_EQ(f.Entities.Sen[i].StartX, i);
  EXPECT_EQ(f.Entities.Enko[29999].CenterX, 29999.0);
  // The cut leaves the 6-byte tag and 24 bytes of the arc. The fixed part is read in one piece, so
  // the failure lies at its start, and the 25,000 arcs before it are kept.
  const std::size_t cut = file.Layout.Entity[65000] + 30;
  fx::TempFile shorter(file.Prefix(cut));
  EXPECT_FALSE(f.LoadFromFile(shorter.Path()));
  EXPECT_EQ(f.FailOffset(), file.Layout.Entity[65000] + 6);  // after the long class reference
  EXPECT_EQ(f.Entities.EnkoCount, 65000 - 40000);
}

// Lists grow in steps of 1000 and are cut to their counts once read to the
// end; a list whose reading failed keeps its grown length.
TEST(JwwEntities, GrowthStepsAndTheCut) {
  fx::DrawingBody body;
  for (int i = 0; i < 2500; ++i) body.Entities.push_back(fx::Line(i, 0, 0, 0));
  const auto file = fx::WriteJww(700, body);
  TJwwData r;
  ASSERT_TRUE(Load(r, file.Bytes));
  EXPECT_EQ(r.Entities.SenCount, 2500);
  EXPECT_EQ(r.Entities.Sen.size(), 2500u);

  // The second row shows that the list grows before a record is read: 1000 lines are complete, yet
  // the length is already 2000, because room was made for the line that then failed.
  struct Cut {
    std::size_t inEntity;
    std::int32_t count;
    std::size_t length;
  } cuts[] = {{999, 999, 1000}, {1000, 1000, 2000}, {2499, 2499, 3000}};
  for (const Cut& c : cuts) {
    SCOPED_TRACE(c.inEntity);
    // After the 2-byte class reference only 8 bytes of the line are left, so the entity at the cut
    // is not counted.
    EXPECT_FALSE(Load(r, file.Prefix(file.Layout.Entity[c.inEntity] + 10)));
    EXPECT_EQ(r.Entities.SenCount, c.count);
    EXPECT_EQ(r.Entities.Sen.size(), c.length);
    EXPECT_EQ(r.Entities.Sen[c.count - 1].StartX, c.count - 1.0);
  }
}

TEST(JwwEntities, EndInsideTheListKeepsEarlierEntities) {
  fx::DrawingBody body;
  body.Entities = {fx::Line(1, 1, 1, 1), fx::Text("f", "t"), fx::Line(2, 2, 2, 2)};
  body.Definitions = {fx::Definition(1, "never")};
  const auto file = fx::WriteJww(700, body);
  TJwwData r;
  // The new-class tag with its 9-letter name takes 15 bytes, so the text has only 5 bytes of its
  // fixed part.
  EXPECT_FALSE(Load(r, file.Prefix(file.Layout.Entity[1] + 20)));
  EXPECT_EQ(r.Entities.SenCount, 1);
  EXPECT_EQ(r.Entities.MojiCount, 0);
  EXPECT_EQ(r.Entities.Order[0].Kind, kKindSen);
  EXPECT_EQ(r.Entities.Order[1].Kind, kKindNone);  // no entry for the dropped one
  // This is the count stored in the drawing, not the number of entities read, so after a failed
  // load it must not be used to index the lists.
  EXPECT_EQ(r.Header.EntityCount, 3);
  EXPECT_EQ(r.BlockDefCount, 0);
  EXPECT_EQ(r.FailOffset(), file.Layout.Entity[1] + 15);  // after the new-class tag of "CDataMoji"
}

// An object of an unknown class cannot be passed over: its data is read as
// the following tags, out of step.
TEST(JwwEntities, UnknownClassThrowsTheReadingOutOfStep) {
  fx::DrawingBody body;
  // Data that reads as two back-reference tags, then a line read right.
  body.Entities = {fx::Line(1, 1, 1, 1), fx::Unknown("CDataXyz", {0x01, 0x00, 0x01, 0x00}), fx::Line(2, 2, 2, 2)};
  body.Definitions = {fx::Definition(1, "lost")};
  const auto file = fx::WriteJww(700, body);
  TJwwData r;
  EXPECT_FALSE(Load(r, file.Bytes));
  // Neither the unknown object nor the two back-references count towards the stored 3. With two
  // lines found the reader still wants a third entity and goes on into the definitions.
  EXPECT_EQ(r.Entities.SenCount, 2);
  EXPECT_EQ(r.Entities.Sen[1].StartX, 2.0);
  EXPECT_EQ(r.BlockDefCount, 0);  // the definitions were read as entity tags
  EXPECT_GE(r.FailOffset(), file.Layout.DefinitionCount);

  // A short reference to no announced class: the same.
  fx::DrawingBody ref;
  // Only indexes 1 and 2, the line class and the first line, are in the map, so reference 9 names
  // nothing.
  ref.Entities = {fx::Line(1, 1, 1, 1), fx::WithTag(fx::Line(3, 3, 3, 3), {fx::TagForm::ShortRef, 9})};
  EXPECT_FALSE(Load(r, fx::WriteJww(700, ref).Bytes));
  EXPECT_EQ(r.Entities.SenCount, 1);

  // An unknown class with no data of its own is transparent, and its tag
  // still uses up a map index: the second line's reference 0x8002 names
  // "CDataSen" only because of it.
  fx::DrawingBody empty;
  empty.Entities = {fx::Unknown("CDataXyz"), fx::Line(1, 1, 1, 1), fx::Line(2, 2, 2, 2)};
  // The fixture would count three entities. The unknown one is not counted by the reader, so the
  // stored value must be 2 for the list to end after the second line.
  empty.EntityCount.Value = 2;
  const auto transparent = fx::WriteJww(700, empty);
  // This checks the fixture, not the reader: 02 80 is 0x8002, where the top bit marks a class
  // reference and the rest is index 2. Without the unknown class it would be 0x8001.
  ASSERT_EQ(transparent.Bytes[transparent.Layout.Entity[2]], 0x02);
  ASSERT_EQ(transparent.Bytes[transparent.Layout.Entity[2] + 1], 0x80);
  EXPECT_TRUE(Load(r, transparent.Bytes));
  EXPECT_EQ(r.Entities.SenCount, 2);
}

// --- block definitions ------------------------------------------------------

TEST(JwwDefinitions, CountForms) {
  struct Case {
    const char* what;
    std::size_t stored;
    fx::StoredCount count;
    bool ok;
    std::int32_t defCount;
  } cases[] = {
      {"count 0", 0, {}, true, 0},
      {"escape and 3", 3, {std::nullopt, true}, true, 3},
      {"escape and -1", 3, {0xFFFFFFFFu, true}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fx::DrawingBody body;
    body.Entities = {fx::Line(1, 2, 3, 4)};
    for (std::size_t i = 0; i < c.stored; ++i)
      body.Definitions.push_back(fx::Definition(int(i), "D" + std::to_string(i)));
    body.DefinitionCount = c.count;
    auto file = fx::WriteJww(700, body);
    file.Bytes.push_back(0xEE);  // nothing after the definitions is read
    TJwwData r;
    EXPECT_EQ(Load(r, file.Bytes), c.ok);
    EXPECT_EQ(r.BlockDefCount, c.defCount);
    EXPECT_EQ(r.Header.BlockDefCount, c.defCount);
    // The entity list was complete before the definition count was read, so it survives the
    // negative count that fails the load.
    EXPECT_EQ(r.Entities.SenCount, 1);
    if (c.defCount == 3) {
      EXPECT_EQ(r.BlockDef[2].Name, "D2");
    }
  }
}

TEST(JwwDefinitions, StampExtensionAndHeadForms) {
  for (std::int32_t v : {300, 700}) {
    SCOPED_TRACE(v);
    fx::DrawingBody body;
    body.Definitions = {fx::Definition(10, "a"), fx::Definition(11, "b"), fx::Definition(12, "c")};
    // The largest positive 32-bit value is kept as it is. From 0x80000000 on the value is negative
    // as a signed number, which announces an 8-byte extension and makes the reader put the
    // definition's position in its place.
    body.Definitions[0].Stamp = 0x7FFFFFFF;
    body.Definitions[1].Stamp = 0x80000000u;
    body.Definitions[1].StampExtension = 0x1122334455667788ull;
    body.Definitions[2].Stamp = 0xFFFFFFFFu;
    const auto file = fx::WriteJww(v, body);
    // tag (new class or reference) + head 27/25 + name
    const std::size_t head = v >= 351 ? 27 : 25;
    // For the second definition this is a 2-byte class reference, the head and the 8-byte
    // extension: 37 bytes in the long form and 35 in the short. If the extension were not passed
    // over, the name would be read from it.
    EXPECT_EQ(file.Layout.Definition[1].Name - file.Layout.Definition[1].Start, 2 + head + 8);
    TJwwData r;
    ASSERT_TRUE(Load(r, file.Bytes));
    ASSERT_EQ(r.BlockDefCount, 3);
    EXPECT_EQ(r.BlockDef[0].Stamp, 0x7FFFFFFF);
    EXPECT_EQ(r.BlockDef[1].Stamp, 2);  // its 1-based position
    EXPECT_EQ(r.BlockDef[2].Stamp, 3);
    EXPECT_EQ(r.BlockDef[1].Name, "b");
    EXPECT_EQ(r.BlockDef[2].BlockNumber, 12);
    EXPECT_EQ(r.BlockDef[2].RefFlag, 1);
    ExpectBase(r.BlockDef[2].Base, fx::PlainBase(), v >= 351);
    EXPECT_EQ(r.BlockDef[0].EntityCount, 0);
    EXPECT_EQ(r.BlockDef[0].Entities.Order.size(), 0u);
  }
}

// Map indexes run on from the entity list into the definitions: the
// definition class, each definition, and classes first seen inside them.
TEST(JwwDefinitions, MapIndexesContinueIntoDefinitions) {
  fx::DrawingBody body;
  // The line class and two lines take indexes 1 to 3, the insertion class and its object 4 and 5,
  // so the definition class becomes 6 and the first definition 7.
  body.Entities = {fx::Line(1, 1, 1, 1), fx::Line(2, 2, 2, 2), fx::Insertion(20)};
  body.Definitions = {
      fx::Definition(20, "outer", {fx::Line(3, 3, 3, 3), fx::Text("f", "in def"), fx::Insertion(21, 1, 0)}),
      fx::Definition(21, "inner", {fx::Text("f", "again"), fx::Point(4, 4), fx::Dimension("d"), fx::Solid(1)}),
      fx::Definition(22, "third", {fx::Arc(1, 1, 1), fx::Point(5, 5), fx::Insertion(20)}),
  };
  const auto file = fx::WriteJww(700, body);
  TJwwData r;
  ASSERT_TRUE(Load(r, file.Bytes));
  ASSERT_EQ(r.BlockDefCount, 3);
  const auto& outer = r.BlockDef[0].Entities;
  EXPECT_EQ(outer.SenCount, 1);
  EXPECT_EQ(outer.MojiCount, 1);
  ASSERT_EQ(outer.BlockCount, 1);
  EXPECT_EQ(outer.Block[0].BlockNumber, 21);
  const auto& inner = r.BlockDef[1].Entities;
  EXPECT_EQ(inner.MojiCount, 1);
  // The text class was announced inside "outer" and is only referred to here, so the class map
  // must outlive the definition in which a class first appears.
  EXPECT_EQ(inner.Moji[0].Text.View(), "again");
  ASSERT_EQ(inner.TenCount, 1);
  EXPECT_EQ(inner.Ten[0].Scale, 0.0);  // no tail inside a definition: scale 0
  EXPECT_EQ(inner.SunpoCount, 1);
  EXPECT_EQ(inner.SolidCount, 1);
  EXPECT_EQ(inner.Order[3].Kind, kKindSolid);
  const auto& third = r.BlockDef[2].Entities;
  EXPECT_EQ(third.EnkoCount, 1);
  EXPECT_EQ(third.TenCount, 1);
  EXPECT_EQ(third.BlockCount, 1);
  EXPECT_EQ(r.BlockDef[2].EntityCount, 3);
  // Lists inside definitions are cut to their counts.
  EXPECT_EQ(inner.Moji.size(), 1u);
  EXPECT_EQ(inner.Sunpo.size(), 1u);
}

// A cut in the 3rd of 5 definitions, inside its second entity.
TEST(JwwDefinitions, EndInsideDefinitionsKeepsCountAndEmptyNames) {
  fx::DrawingBody body;
  body.Entities = {fx::Line(0, 0, 1, 1)};
  for (int i = 0; i < 5; ++i)
    body.Definitions.push_back(fx::Definition(100 + i, "D" + std::to_string(i),
                                              {fx::Line(i, 0, 0, 0), fx::Line(i, 1, 0, 0), fx::Insertion(7)}));
  const auto file = fx::WriteJww(700, body);
  // The cut leaves the 2-byte tag and 10 bytes of the second line.
  const std::size_t cut = file.Layout.Definition[2].Entity[1] + 12;
  TJwwData r;
  EXPECT_FALSE(Load(r, file.Prefix(cut)));
  EXPECT_EQ(r.FailOffset(), cut - 10);  // the line's fixed part after its 2-byte tag
  // The list takes its length from the stored count before any definition is read, so after a
  // failure it also holds entries that were not filled.
  ASSERT_EQ(r.BlockDefCount, 5);
  EXPECT_EQ(r.Header.BlockDefCount, 5);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(r.BlockDef[i].Name, "D" + std::to_string(i));
    EXPECT_EQ(r.BlockDef[i].Entities.SenCount, 2);
    EXPECT_EQ(r.BlockDef[i].Entities.BlockCount, 1);
  }
  // The head and name come before the entities and are kept, so a definition can have its name and
  // stored count of 3 while only one entity was read.
  EXPECT_EQ(r.BlockDef[2].Name, "D2");
  EXPECT_EQ(r.BlockDef[2].BlockNumber, 102);
  EXPECT_EQ(r.BlockDef[2].EntityCount, 3);
  EXPECT_EQ(r.BlockDef[2].Entities.SenCount, 1);
  EXPECT_EQ(r.BlockDef[2].Entities.Sen[0].StartX, 2.0);
  EXPECT_EQ(r.BlockDef[2].Entities.BlockCount, 0);
  // Definitions after the failure are blank but present. An empty name together with block number
  // 0 and count 0 is what they look like to a caller.
  for (int i = 3; i < 5; ++i) {
    EXPECT_EQ(r.BlockDef[i].Name, "");
    EXPECT_EQ(r.BlockDef[i].BlockNumber, 0);
    EXPECT_EQ(r.BlockDef[i].EntityCount, 0);
  }
  EXPECT_EQ(r.Entities.SenCount, 1);
}

TEST(JwwLoad, SecondLoadStartsFromTheEmptyState) {
  fx::JwwHeader h = fx::DistinctJwwHeader(700);
  fx::DrawingBody first;
  first.Entities = {fx::Line(1, 1, 1, 1), fx::Insertion(1)};
  first.Definitions = {fx::Definition(1, "first", {fx::Text("f", "t")})};
  fx::DrawingBody second;
  second.Entities = {fx::Arc(1, 1, 1)};
  TJwwData r;
  ASSERT_TRUE(Load(r, fx::WriteJww(h, first).Bytes));
  ASSERT_EQ(r.BlockTreeCount, 1);
  // Version 220 stores fewer fields than 700, so whatever the second load does not read would
  // still show the first drawing's values if the reset were missing.
  ASSERT_TRUE(Load(r, fx::WriteJww(220, second).Bytes));
  EXPECT_EQ(r.Header.Version, 220);
  EXPECT_EQ(r.Header.Memo, "");
  // Version 220 has no such field, so only the reset can have brought this to 0; the layer group
  // of the jump below is the same case.
  EXPECT_EQ(r.Header.SolidDefaultColor, 0);
  EXPECT_EQ(r.Header.MarkJumpLayerGroup[0], -1);
  EXPECT_EQ(r.Layer[255].Name, "");
  EXPECT_EQ(r.Entities.SenCount, 0);
  EXPECT_TRUE(r.Entities.Sen.empty());
  EXPECT_EQ(r.Entities.BlockCount, 0);
  EXPECT_EQ(r.Entities.EnkoCount, 1);
  EXPECT_EQ(r.BlockDefCount, 0);
  EXPECT_TRUE(r.BlockDef.empty());
  EXPECT_EQ(r.BlockTreeCount, 0);
  EXPECT_EQ(r.UsedDefCount, 0);
}

TEST(JwwLoad, ResetAndClearEmptyEverything) {
  fx::DrawingBody body;
  body.Entities = {fx::Line(1, 1, 1, 1), fx::Insertion(1)};
  body.Definitions = {fx::Definition(1, "d", {fx::Text("f", "t")})};
  const auto file = fx::WriteJww(fx::DistinctJwwHeader(700), body);
  for (bool clear : {false, true}) {
    SCOPED_TRACE(clear ? "Clear" : "Reset");
    TJwwData r;
    ASSERT_TRUE(Load(r, file.Bytes));
    // Makes sure there is something to empty, so that the zero checked at the end is a change and
    // not the starting value.
    ASSERT_EQ(r.UsedDefCount, 1);
    if (clear)
      r.Clear();
    else
      r.Reset();
    EXPECT_EQ(r.Header.Version, 0);
    EXPECT_EQ(r.Header.Signature[0], '\0');
    EXPECT_EQ(r.Header.Memo, "");
    // Scales and grid spacing go back to 1.0 and jump layer groups to -1, so clearing the header
    // to zero bytes would not be enough.
    EXPECT_EQ(r.Header.PrintScale, 1.0);
    EXPECT_EQ(r.Header.GridSpacingY, 1.0);
    EXPECT_EQ(r.Header.RangeScale, 1.0);
    EXPECT_EQ(r.Header.MarkJumpScale[7], 1.0);
    EXPECT_EQ(r.Header.MarkJumpLayerGroup[3], -1);
    EXPECT_EQ(r.Header.EntityCount, 0);
    EXPECT_EQ(r.Header.BlockDefCount, 0);
    // Both calls remove the tables altogether, whereas a load that fails after the signature
    // leaves them at full length with reset entries.
    EXPECT_TRUE(r.LayerGroup.empty());
    EXPECT_TRUE(r.Layer.empty());
    EXPECT_TRUE(r.ColorEx.empty());
    EXPECT_TRUE(r.MojiKind.empty());
    EXPECT_TRUE(r.Entities.Order.empty());
    EXPECT_EQ(r.Entities.SenCount + r.Entities.BlockCount, 0);
    EXPECT_TRUE(r.Entities.Block.empty());
    EXPECT_EQ(r.BlockDefCount, 0);
    EXPECT_TRUE(r.BlockDef.empty());
    EXPECT_EQ(r.BlockTreeCount, 0);
    EXPECT_TRUE(r.BlockTree.empty());
    EXPECT_EQ(r.UsedDefCount, 0);
  }
}

}  // namespace
