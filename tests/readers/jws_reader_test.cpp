// TJwsData: the 7-byte probe, the fixed 452-byte header, the version
// thresholds of the body and what a failed load keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/drawing_writer.h"
#include "readers/archive_input.h"
#include "readers/jwsunit.h"

namespace fx = fixtures;

namespace {

// Hands the result back unasserted, because several tests below load bytes cut short and expect
// false.
bool Load(TJwsData& r, const std::vector<std::uint8_t>& bytes) { return r.LoadFromBytes(bytes.data(), bytes.size()); }

TEST(JwsProbe, OnlySevenBytesAreCompared) {
  struct Case {
    const char* what;
    // A std::string rather than a char pointer, so that a case can hold a zero byte. The last case
    // passes its length, 7, because without it the text would end after "Jws" and only repeat the
    // short-file case.
    std::string bytes;
    bool is;
  } cases[] = {
      {"JWW-like continuation", "JwsData.", true},
      {"any eighth byte", "JwsDataX", true},
      {"exactly 7 bytes", "JwsData", true},
      {"capital letters", "JWSDATA", false},
      {"6 bytes", "JwsDat", false},
      {"JWW signature", "JwwData.", false},
      {"a zero byte among the seven", std::string("Jws\0ata", 7), false},
  };
  TJwsData r;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fx::TempFile f(std::vector<std::uint8_t>(c.bytes.begin(), c.bytes.end()), "drawing.jws");
    EXPECT_EQ(r.IsJwsFile(f.Path()), c.is);
  }
  // A path that cannot be opened gives false from the probe and the load alike. The load then
  // leaves no layer groups at all, whereas one that gets as far as the signature has 16.
  EXPECT_FALSE(r.IsJwsFile("/nonexistent/folder/drawing.jws"));
  EXPECT_FALSE(r.LoadFromFile("/nonexistent/folder/drawing.jws"));
  EXPECT_TRUE(r.LayerGroup.empty());
}

TEST(JwsHeader, FieldsSitAtTheirOffsets) {
  const fx::JwsHeader h = fx::DistinctJwsHeader(600);
  const auto file = fx::WriteJws(h, {});
  ASSERT_EQ(file.Bytes.size(), 456u);
  // The written bytes are checked before the reader runs, so a wrong offset shared by writer and
  // reader cannot pass unnoticed. The offsets add up: version at 200, two reals from 204, 16
  // scales of 8 bytes from 220 to 348, six integers to 372, ten reals to 452. The two counts take
  // the last 4 bytes.
  EXPECT_EQ(LoadI32(&file.Bytes[200]), 600);
  EXPECT_EQ(LoadF64(&file.Bytes[204]), h.Reals1[0]);
  EXPECT_EQ(LoadF64(&file.Bytes[220]), h.LayerGroupScale[0]);
  EXPECT_EQ(LoadI32(&file.Bytes[348]), h.Integers[0]);
  EXPECT_EQ(LoadF64(&file.Bytes[372]), h.Reals2[0]);
  EXPECT_EQ(file.Layout.EntityCount, 452u);

  TJwsData r;
  ASSERT_TRUE(Load(r, file.Bytes));
  EXPECT_STREQ(r.Signature, "JwsData");
  EXPECT_EQ(r.Version, 600);
  EXPECT_EQ(r.HeaderReals1[1], h.Reals1[1]);
  ASSERT_EQ(r.LayerGroup.size(), 16u);
  for (int g = 0; g < 16; ++g) {
    EXPECT_EQ(r.LayerGroup[g].Scale, h.LayerGroupScale[g]);
    // The 128 bytes from 220 to 348 hold nothing but scales, so the state 2 comes from the reader
    // and not from the file. Write layer, protection and name keep their empty values.
    EXPECT_EQ(r.LayerGroup[g].State, 2);
    EXPECT_EQ(r.LayerGroup[g].WriteLayer, 0);
    EXPECT_EQ(r.LayerGroup[g].Protect, 0);
    EXPECT_EQ(r.LayerGroup[g].Name, "");
  }
  for (int i = 0; i < 6; ++i) EXPECT_EQ(r.HeaderIntegers[i], h.Integers[i]);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(r.HeaderReals2[i], h.Reals2[i]);
  EXPECT_EQ(r.EntityCount, 0);
  EXPECT_EQ(r.BlockDefCount, 0);
  EXPECT_EQ(r.BlockTreeCount, 0);
}

TEST(JwsLoad, ShortFilesKeepWhatWasRead) {
  const fx::JwsHeader h = fx::DistinctJwsHeader(700);
  const auto file = fx::WriteJws(h, {});
  TJwsData r;

  // 7 bytes: the signature and 16 empty layer groups.
  EXPECT_FALSE(Load(r, file.Prefix(7)));
  EXPECT_STREQ(r.Signature, "JwsData");
  // The groups exist before any scale has been read, so indexing them is valid even after this
  // failed load.
  ASSERT_EQ(r.LayerGroup.size(), 16u);
  EXPECT_EQ(r.LayerGroup[0].State, 0);
  EXPECT_EQ(r.FailOffset(), 7u);

  // Cut in the sixth layer group scale: five scales held with state 2.
  EXPECT_FALSE(Load(r, file.Prefix(220 + 5 * 8 + 3)));
  // The cut is at 220 + 40 + 3 = 263, three bytes into the scale with index 5. What lies before it
  // is kept, and that partial scale stays 0.0 instead of taking the three bytes. State 2 is set
  // only along with a scale that was read whole.
  EXPECT_EQ(r.Version, 700);
  EXPECT_EQ(r.HeaderReals1[1], h.Reals1[1]);
  EXPECT_EQ(r.LayerGroup[4].Scale, h.LayerGroupScale[4]);
  EXPECT_EQ(r.LayerGroup[4].State, 2);
  EXPECT_EQ(r.LayerGroup[5].Scale, 0.0);
  EXPECT_EQ(r.LayerGroup[5].State, 0);
  // The integers start at 348, beyond the cut at 263.
  EXPECT_EQ(r.HeaderIntegers[0], 0);

  // The header alone: every member held, the load fails at the entity count.
  EXPECT_FALSE(Load(r, file.Prefix(452)));
  EXPECT_EQ(r.FailOffset(), 452u);
  EXPECT_EQ(r.LayerGroup[15].State, 2);
  EXPECT_EQ(r.LayerGroup[15].Scale, h.LayerGroupScale[15]);
  EXPECT_EQ(r.HeaderReals2[9], h.Reals2[9]);
  EXPECT_EQ(r.BlockDefCount, 0);

  // Counts 0 and 0: 456 bytes, read to the end.
  EXPECT_TRUE(Load(r, file.Bytes));
}

// Only two thresholds steer a JWS body: the long form from 351 and the
// dimension extension from 420. No version is refused.
TEST(JwsLoad, VersionThresholds) {
  struct Case {
    std::int32_t version;
    // The common entity header takes 13 bytes before version 351 and 15 from there on, and four
    // 8-byte coordinates follow: 13 + 32 = 45, 15 + 32 = 47.
    std::size_t lineBytes;
    bool extension;
  } cases[] = {{0, 45, false},   {100, 45, false}, {350, 45, false}, {351, 47, false},
               {419, 47, false}, {420, 47, true},  {700, 47, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    fx::DrawingBody body;
    body.Entities = {fx::Line(1, 2, 3, 4), fx::Line(5, 6, 7, 8), fx::Dimension("12")};
    body.Definitions = {fx::Definition(3, "after", {fx::Dimension("34")})};
    const auto file = fx::WriteJws(c.version, body);
    // Measured on the second line, because the first has to announce its class by name. The second
    // refers back to that class with a 2-byte tag, hence the 2 added.
    EXPECT_EQ(file.Layout.Entity[2] - file.Layout.Entity[1], 2 + c.lineBytes);
    TJwsData r;
    ASSERT_TRUE(Load(r, file.Bytes));
    ASSERT_EQ(r.Entities.SenCount, 2);
    EXPECT_EQ(r.Entities.Sen[1].EndY, 8.0);
    EXPECT_EQ(r.Entities.Sen[1].Base.PenWidth, c.version >= 351 ? 3 : 0);
    ASSERT_EQ(r.Entities.SunpoCount, 1);
    // Below 420 the extension is not in the file, so its fields stay zero.
    EXPECT_EQ(r.Entities.Sunpo[0].Mode, c.extension ? 2 : 0);
    EXPECT_EQ(r.Entities.Sunpo[0].Line3.StartX, c.extension ? 10.0 : 0.0);
    ASSERT_EQ(r.BlockDefCount, 1);
    // The definition follows the dimension in the file. Taking the extension for present or absent
    // wrongly would shift the reading, and this name and the text inside would come out wrong.
    EXPECT_EQ(r.BlockDef[0].Name, "after");
    ASSERT_EQ(r.BlockDef[0].Entities.SunpoCount, 1);
    EXPECT_EQ(r.BlockDef[0].Entities.Sunpo[0].Text.Text, "34");
  }
}

TEST(JwsLoad, StringsLongerThan255AreKeptWhole) {
  std::string text(300, 'x');
  text[299] = 'z';
  text[100] = '\t';  // the control strip still applies
  fx::DrawingBody body;
  // Lengths of 255 and more are stored as the byte 255 and a 16-bit length, as 300 is by 255,
  // 0x2C, 0x01. The line after the text shows that the reading went on at the right byte.
  body.Entities = {fx::Text(std::string(280, 'f'), text), fx::Line(5, 6, 7, 8)};
  body.Definitions = {fx::Definition(1, std::string(400, 'n'))};
  TJwsData r;
  ASSERT_TRUE(Load(r, fx::WriteJws(700, body).Bytes));
  ASSERT_EQ(r.Entities.MojiCount, 1);
  std::string stripped = text;
  stripped.erase(100, 1);
  EXPECT_EQ(r.Entities.Moji[0].Text, stripped);
  EXPECT_EQ(r.Entities.Moji[0].FontName, std::string(280, 'f'));
  EXPECT_EQ(r.Entities.Sen[0].EndY, 8.0);
  EXPECT_EQ(r.BlockDef[0].Name, std::string(400, 'n'));
}

TEST(JwsLoad, DefinitionCountMinusOneLeavesNoDefinitions) {
  fx::DrawingBody body;
  body.Entities = {fx::Insertion(1)};
  body.Definitions = {fx::Definition(1, "a")};
  body.DefinitionCount = {0xFFFFFFFFu, true};
  TJwsData r;
  EXPECT_FALSE(Load(r, fx::WriteJws(700, body).Bytes));
  // Although the bytes hold a definition, the count is refused and neither counter keeps it. The
  // insertion was read before the count, so it survives, but its number 1 finds no definition.
  EXPECT_EQ(r.BlockDefCount, 0);
  EXPECT_EQ(r.StoredDefCount, 0);
  EXPECT_EQ(r.Entities.BlockCount, 1);
  EXPECT_EQ(r.BlockTreeCount, 1);  // the tree is built from what is held
  EXPECT_EQ(r.BlockTree[0].DefIndex, -1);
}

TEST(JwsLoad, EndInsideThirdOfFiveDefinitions) {
  fx::DrawingBody body;
  for (int i = 0; i < 5; ++i)
    body.Definitions.push_back(fx::Definition(i + 1, "D" + std::to_string(i), {fx::Text("f", "t"), fx::Point(i, i)}));
  const auto file = fx::WriteJws(700, body);
  TJwsData r;
  // The end falls four bytes into the point of the third definition, after its text was read
  // whole.
  EXPECT_FALSE(Load(r, file.Prefix(file.Layout.Definition[2].Entity[1] + 4)));
  // Both counts keep the stored 5, so entries past the cut exist but are empty. A caller cannot
  // take the count as the number of definitions read.
  ASSERT_EQ(r.BlockDefCount, 5);
  EXPECT_EQ(r.StoredDefCount, 5);
  EXPECT_EQ(r.BlockDef[1].Entities.TenCount, 1);
  EXPECT_EQ(r.BlockDef[2].Name, "D2");
  EXPECT_EQ(r.BlockDef[2].Entities.MojiCount, 1);
  // A point read only in part is not counted.
  EXPECT_EQ(r.BlockDef[2].Entities.TenCount, 0);
  EXPECT_EQ(r.BlockDef[3].Name, "");
  EXPECT_EQ(r.BlockDef[4].Name, "");
}

TEST(JwsLoad, SecondLoadAndResetStartEmpty) {
  fx::DrawingBody first;
  first.Entities = {fx::Insertion(1), fx::Text("f", "t")};
  first.Definitions = {fx::Definition(1, "a")};
  TJwsData r;
  ASSERT_TRUE(Load(r, fx::WriteJws(fx::DistinctJwsHeader(700), first).Bytes));
  ASSERT_EQ(r.UsedDefCount, 1);
  // The same reader takes an empty drawing next, so anything left from the first load would show
  // in the counts and lists below.
  ASSERT_TRUE(Load(r, fx::WriteJws(351, {}).Bytes));
  EXPECT_EQ(r.Version, 351);
  EXPECT_EQ(r.HeaderIntegers[0], 0);
  EXPECT_EQ(r.Entities.MojiCount, 0);
  EXPECT_TRUE(r.Entities.Moji.empty());
  EXPECT_EQ(r.BlockDefCount, 0);
  EXPECT_EQ(r.BlockTreeCount, 0);
  EXPECT_EQ(r.UsedDefCount, 0);

  ASSERT_TRUE(Load(r, fx::WriteJws(fx::DistinctJwsHeader(700), first).Bytes));
  r.Clear();
  EXPECT_EQ(r.Signature[0], '\0');
  EXPECT_EQ(r.Version, 0);
  EXPECT_EQ(r.HeaderReals2[9], 0.0);
  EXPECT_EQ(r.EntityCount, 0);
  EXPECT_EQ(r.StoredDefCount, 0);
  // Clear goes back further than a load of an empty drawing, which still leaves 16 layer groups.
  EXPECT_TRUE(r.LayerGroup.empty());
  EXPECT_TRUE(r.Entities.Order.empty());
  EXPECT_TRUE(r.BlockDef.empty());
  EXPECT_TRUE(r.BlockTree.empty());
  EXPECT_EQ(r.UsedDefCount, 0);
}

}  // namespace
