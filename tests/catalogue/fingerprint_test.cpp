// The fingerprint of a block definition: equal for the same drawn content
// whatever its number, name or drawing; different as soon as one value
// drawn differs; nested parts by their content; cycles marked alike
// everywhere.
#include "catalogue/fingerprint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fixtures/drawing_writer.h"

namespace fx = fixtures;

namespace {

enum class Format { Jww, Jws };

std::vector<TFingerprint> Fingerprints(const fx::DrawingBody& body, Format format = Format::Jww) {
  if (format == Format::Jww) {
    const auto file = fx::WriteJww(700, body);
    TJwwData r;
    EXPECT_TRUE(r.LoadFromBytes(file.Bytes.data(), file.Bytes.size()));
    return FingerprintDefinitions(r);
  }
  const auto file = fx::WriteJws(700, body);
  TJwsData r;
  EXPECT_TRUE(r.LoadFromBytes(file.Bytes.data(), file.Bytes.size()));
  return FingerprintDefinitions(r);
}

// A part that holds one record of every kind.
std::vector<fx::Entity> Part() {
  TEntJwwBase tail = fx::PlainBase(100, 3);
  return {fx::Line(0, 0, 10, 5),           fx::Arc(3, 4, 2),      fx::Point(1, 2, tail),
          fx::Text("ＭＳ ゴシック", "扉"), fx::Dimension("1200"), fx::Solid(0x123456, fx::PlainBase(1, 10))};
}

TFingerprint One(std::vector<fx::Entity> entities, Format format = Format::Jww) {
  fx::DrawingBody body;
  body.Definitions = {fx::Definition(1, "part", std::move(entities))};
  const auto f = Fingerprints(body, format);
  EXPECT_EQ(f.size(), 1u);
  return f.empty() ? TFingerprint{} : f[0];
}

TEST(Fingerprint, SameContentUnderOtherNumbersNamesAndDrawingsIsEqual) {
  fx::DrawingBody a;
  a.Entities = {fx::Insertion(3)};
  a.Definitions = {fx::Definition(3, "扉A", Part()), fx::Definition(4, "other", {fx::Line(9, 9, 8, 8)})};
  fx::DrawingBody b;  // the same part renumbered, renamed, second in a drawing with other contents
  b.Entities = {fx::Line(1, 1, 2, 2)};
  b.Definitions = {fx::Definition(1, "x", {fx::Arc(0, 0, 1)}), fx::Definition(77, "door copy", Part()),
                   fx::Definition(78, "扉A", Part())};
  const auto fa = Fingerprints(a), fb = Fingerprints(b);
  ASSERT_EQ(fa.size(), 2u);
  ASSERT_EQ(fb.size(), 3u);
  EXPECT_EQ(fa[0], fb[1]);
  EXPECT_EQ(fa[0], fb[2]);
  EXPECT_NE(fa[0], fa[1]);
  EXPECT_NE(fa[0], fb[0]);
  EXPECT_FALSE(fa[0].Cyclic);
  // The same records read from a JWS file.
  EXPECT_EQ(One(Part(), Format::Jws), fa[0]);
}

TEST(Fingerprint, ChangingOneDrawnValueChangesIt) {
  const TFingerprint base = One(Part());
  struct Case {
    const char* what;
    std::vector<fx::Entity> entities;
  };
  std::vector<Case> cases;
  auto with = [&](const char* what, auto change) {
    std::vector<fx::Entity> e = Part();
    change(e);
    cases.push_back({what, std::move(e)});
  };
  with("one coordinate", [](auto& e) { std::get<TEntJwwSen>(e[0].Record).EndY = 5.000000001; });
  with("an arc's radius", [](auto& e) { std::get<TEntJwwEnko>(e[1].Record).Radius = 2.5; });
  with("a pen colour", [](auto& e) { std::get<TEntJwwSen>(e[0].Record).Base.PenColor = 2; });
  with("a layer", [](auto& e) { std::get<TEntJwwEnko>(e[1].Record).Base.Layer = 7; });
  with("a point's tail", [](auto& e) { std::get<TEntJwwTen>(e[2].Record).Scale = 3; });
  with("a text", [](auto& e) { std::get<TEntJwwMoji2>(e[3].Record).Text = "窓"; });
  with("a font", [](auto& e) { std::get<TEntJwwMoji2>(e[3].Record).FontName = "IPA"; });
  with("a dimension's text", [](auto& e) { std::get<TEntJwwSunpo2>(e[4].Record).Text.Text = "1201"; });
  with("a solid's colour", [](auto& e) { std::get<TEntJwwSolid>(e[5].Record).Color = 0x123457; });
  with("the order of two records", [](auto& e) { std::swap(e[0], e[1]); });
  with("one record more", [](auto& e) { e.push_back(fx::Line(0, 0, 0, 0)); });
  with("one record less", [](auto& e) { e.pop_back(); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NE(One(c.entities), base);
  }
}

TEST(Fingerprint, NegativeZeroAndEveryNanCountAsOne) {
  const double nan1 = std::numeric_limits<double>::quiet_NaN();
  const double nan2 = -std::nan("7");
  EXPECT_EQ(One({fx::Line(-0.0, 0, -0.0, 1)}), One({fx::Line(0.0, 0, 0.0, 1)}));
  EXPECT_EQ(One({fx::Line(nan1, 0, 1, 1)}), One({fx::Line(nan2, 0, 1, 1)}));
  EXPECT_NE(One({fx::Line(nan1, 0, 1, 1)}), One({fx::Line(0, 0, 1, 1)}));
}

// An outer part inserts an inner one: what counts is the inner part's
// content and the placement, not the number it has in its drawing.
TEST(Fingerprint, NestedPartsCountByContentAndPlacement) {
  auto outer = [](std::int32_t outerNo, std::int32_t innerNo, std::vector<fx::Entity> inner, double x = 5,
                  bool innerFirst = false) {
    fx::DrawingBody body;
    auto o = fx::Definition(outerNo, "outer", {fx::Line(0, 0, 1, 0), fx::Insertion(innerNo, x, 2, 1, 1, 0.5)});
    auto i = fx::Definition(innerNo, "inner", std::move(inner));
    body.Definitions = innerFirst ? std::vector{i, o} : std::vector{o, i};
    const auto f = Fingerprints(body);
    return f.at(innerFirst ? 1 : 0);
  };
  const TFingerprint base = outer(1, 2, {fx::Arc(0, 0, 1)});
  EXPECT_EQ(outer(40, 41, {fx::Arc(0, 0, 1)}), base);
  EXPECT_EQ(outer(9, 3, {fx::Arc(0, 0, 1)}, 5, true), base);
  EXPECT_NE(outer(1, 2, {fx::Arc(0, 0, 2)}), base);     // the inner part drifted
  EXPECT_NE(outer(1, 2, {fx::Arc(0, 0, 1)}, 6), base);  // placed elsewhere
  // An insertion that resolves to nothing differs from one that resolves.
  fx::DrawingBody dangling;
  dangling.Definitions = {fx::Definition(1, "outer", {fx::Line(0, 0, 1, 0), fx::Insertion(99, 5, 2, 1, 1, 0.5)})};
  EXPECT_NE(Fingerprints(dangling).at(0), base);
  // Two insertions of one number resolve to the first definition of it.
  fx::DrawingBody twice;
  twice.Definitions = {fx::Definition(1, "outer", {fx::Line(0, 0, 1, 0), fx::Insertion(2, 5, 2, 1, 1, 0.5)}),
                       fx::Definition(2, "inner", {fx::Arc(0, 0, 1)}),
                       fx::Definition(2, "shadowed", {fx::Arc(0, 0, 3)})};
  EXPECT_EQ(Fingerprints(twice).at(0), base);
}

TEST(Fingerprint, CyclesAreMarkedAndTheSameInEveryDrawing) {
  // A (10) inserts B (11), B inserts A; C inserts A from outside the cycle.
  fx::DrawingBody one;
  one.Entities = {fx::Insertion(12)};
  one.Definitions = {fx::Definition(10, "A", {fx::Line(0, 0, 1, 1), fx::Insertion(11, 1, 0)}),
                     fx::Definition(11, "B", {fx::Arc(0, 0, 1), fx::Insertion(10, 0, 1)}),
                     fx::Definition(12, "C", {fx::Insertion(10)})};
  // The same three renumbered and reordered, beside an unrelated part.
  fx::DrawingBody two;
  two.Definitions = {fx::Definition(5, "zz", {fx::Line(5, 5, 6, 6)}),
                     fx::Definition(3, "b", {fx::Arc(0, 0, 1), fx::Insertion(2, 0, 1)}),
                     fx::Definition(1, "c", {fx::Insertion(2)}),
                     fx::Definition(2, "a", {fx::Line(0, 0, 1, 1), fx::Insertion(3, 1, 0)})};
  const auto f1 = Fingerprints(one), f2 = Fingerprints(two);
  ASSERT_EQ(f1.size(), 3u);
  ASSERT_EQ(f2.size(), 4u);
  EXPECT_TRUE(f1[0].Cyclic);
  EXPECT_TRUE(f1[1].Cyclic);
  EXPECT_FALSE(f1[2].Cyclic);
  EXPECT_FALSE(f2[0].Cyclic);
  EXPECT_NE(f1[0], f1[1]);
  EXPECT_EQ(f1[0], f2[3]);
  EXPECT_EQ(f1[1], f2[1]);
  EXPECT_EQ(f1[2], f2[2]);
  EXPECT_NE(f1[0].Hex(), (TFingerprint{f1[0].High, f1[0].Low, false}.Hex()));
  // A part that inserts itself is a cycle too; with the same records but no
  // way back it is another part.
  const TFingerprint self = One({fx::Line(0, 0, 1, 1), fx::Insertion(1, 1, 0)});
  EXPECT_TRUE(self.Cyclic);
  EXPECT_NE(self, f1[0]);
  fx::DrawingBody open;
  open.Definitions = {fx::Definition(1, "part", {fx::Line(0, 0, 1, 1), fx::Insertion(2, 1, 0)}),
                      fx::Definition(2, "leaf")};
  EXPECT_FALSE(Fingerprints(open).at(0).Cyclic);
  EXPECT_NE(Fingerprints(open).at(0).Low, self.Low);
}

TEST(Fingerprint, HexIsThirtyTwoLowerCaseDigitsHighFirst) {
  EXPECT_EQ((TFingerprint{0x0123456789abcdefull, 0xfedcba9876543210ull, false}.Hex()),
            "0123456789abcdeffedcba9876543210");
  EXPECT_EQ((TFingerprint{1, 2, true}.Hex()), "00000000000000010000000000000002-cyclic");
}

// A chain of many nested definitions: every one hashed once, no recursion
// deep enough to run out of stack.
TEST(Fingerprint, LongChainsOfNestedDefinitions) {
  constexpr int kChain = 50000;
  fx::DrawingBody body;
  for (int i = 0; i < kChain; ++i) {
    std::vector<fx::Entity> e{fx::Line(i, 0, i, 1)};
    if (i + 1 < kChain) e.push_back(fx::Insertion(i + 2));
    body.Definitions.push_back(fx::Definition(i + 1, "d", std::move(e)));
  }
  body.Definitions.back().Entities.push_back(fx::Insertion(1));  // and back to the first: one long cycle
  const auto f = Fingerprints(body);
  ASSERT_EQ(f.size(), static_cast<std::size_t>(kChain));
  EXPECT_TRUE(f.front().Cyclic);
  EXPECT_TRUE(f.back().Cyclic);
  EXPECT_NE(f[0], f[1]);
}

// A drawing cut inside its definitions: the ones read so far are hashed,
// the ones never read alike; nothing reads beyond the lists.
TEST(Fingerprint, DrawingCutInsideItsDefinitions) {
  fx::DrawingBody body;
  body.Definitions = {fx::Definition(1, "a", Part()), fx::Definition(2, "b", Part()), fx::Definition(3, "c", Part())};
  const auto file = fx::WriteJww(700, body);
  const auto cut = file.Prefix(file.Layout.Definition[1].Entity[2] + 3);
  TJwwData r;
  ASSERT_FALSE(r.LoadFromBytes(cut.data(), cut.size()));
  const auto f = FingerprintDefinitions(r);
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0], One(Part()));
  EXPECT_NE(f[1], f[0]);
  EXPECT_NE(f[2], f[1]);
}

}  // namespace
