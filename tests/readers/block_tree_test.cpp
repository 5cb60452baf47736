// The block tree both readers build at the end of a load: nodes level by
// level, composed placements, used marks and numbers, and its bounds.
#include "readers/block_tree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/drawing_writer.h"
#include "readers/jwsunit.h"
#include "readers/jwwunit.h"

namespace fx = fixtures;

namespace {

template <class TReader>
void LoadOk(TReader& r, const fx::DrawingBody& body) {
  const auto file = std::is_same_v<TReader, TJwwData> ? fx::WriteJww(700, body) : fx::WriteJws(700, body);
  ASSERT_TRUE(r.LoadFromBytes(file.Bytes.data(), file.Bytes.size()));
}

template <class TReader>
class BlockTree : public testing::Test {};
using Readers = testing::Types<TJwwData, TJwsData>;
TYPED_TEST_SUITE(BlockTree, Readers);

// Two insertions of P (5), P holding one insertion of Q (7).
TYPED_TEST(BlockTree, NodesLevelsParentsAndUseNumbers) {
  for (bool pFirst : {true, false}) {
    SCOPED_TRACE(pFirst ? "P listed first" : "Q listed first");
    fx::DrawingBody body;
    body.Entities = {fx::Insertion(5, 10, 0), fx::Line(0, 0, 1, 1), fx::Insertion(5, 20, 0)};
    auto p = fx::Definition(5, "P", {fx::Line(0, 0, 1, 1), fx::Insertion(7, 1, 1)});
    auto q = fx::Definition(7, "Q", {fx::Line(0, 0, 2, 2)});
    body.Definitions = pFirst ? std::vector{p, q} : std::vector{q, p};
    TypeParam r;
    LoadOk(r, body);
    ASSERT_EQ(r.BlockTreeCount, 4);
    ASSERT_EQ(r.BlockTree.size(), 4u);
    const struct {
      std::int32_t level, parent, number;
      const char* name;
      double x;
    } want[] = {{0, -1, 5, "P", 10}, {0, -1, 5, "P", 20}, {1, 0, 7, "Q", 11}, {1, 1, 7, "Q", 21}};
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(r.BlockTree[i].Level, want[i].level);
      EXPECT_EQ(r.BlockTree[i].ParentIndex, want[i].parent);
      EXPECT_EQ(r.BlockTree[i].BlockNumber, want[i].number);
      EXPECT_EQ(r.BlockTree[i].Name, want[i].name);
      EXPECT_EQ(r.BlockTree[i].X, want[i].x);
    }
    const int pi = pFirst ? 0 : 1, qi = 1 - pi;
    EXPECT_EQ(r.BlockTree[0].DefIndex, pi);
    EXPECT_EQ(r.BlockTree[2].DefIndex, qi);
    // A node below the top carries the header of the definition holding it.
    EXPECT_EQ(r.BlockTree[2].Base.Group, r.BlockDef[pi].Base.Group);
    EXPECT_EQ(r.BlockDef[pi].Used, 1);
    EXPECT_EQ(r.BlockDef[qi].Used, 1);
    EXPECT_EQ(r.BlockDef[pi].UseNumber, pFirst ? 0 : 1);
    EXPECT_EQ(r.BlockDef[qi].UseNumber, pFirst ? 1 : 0);
    EXPECT_EQ(r.UsedDefCount, 2);
  }
}

TYPED_TEST(BlockTree, UnreachedDefinitionsStayUnmarked) {
  fx::DrawingBody body;
  body.Entities = {fx::Insertion(1), fx::Insertion(99)};  // 99 names no definition
  body.Definitions = {fx::Definition(1, "used"), fx::Definition(2, "unused", {fx::Insertion(3)}),
                      fx::Definition(3, "only inside unused")};
  TypeParam r;
  LoadOk(r, body);
  ASSERT_EQ(r.BlockTreeCount, 2);
  EXPECT_EQ(r.BlockTree[1].DefIndex, -1);
  EXPECT_EQ(r.BlockTree[1].Name, "");
  EXPECT_EQ(r.BlockDef[0].UseNumber, 0);
  for (int i : {1, 2}) {
    EXPECT_EQ(r.BlockDef[i].Used, 0);
    EXPECT_EQ(r.BlockDef[i].UseNumber, -1);
  }
  EXPECT_EQ(r.UsedDefCount, 1);

  fx::DrawingBody none;
  none.Definitions = {fx::Definition(1, "a", {fx::Insertion(1)})};
  LoadOk(r, none);
  EXPECT_EQ(r.BlockTreeCount, 0);
  EXPECT_EQ(r.BlockDef[0].Used, 0);
  EXPECT_EQ(r.BlockDef[0].UseNumber, -1);
  EXPECT_EQ(r.UsedDefCount, 0);
}

TYPED_TEST(BlockTree, PlacementsCompose) {
  fx::DrawingBody body;
  body.Entities = {fx::Insertion(1, 100, 50, 2, 3, std::numbers::pi / 2)};
  body.Definitions = {fx::Definition(1, "outer", {fx::Insertion(2, 1, 0)}), fx::Definition(2, "inner")};
  TypeParam r;
  LoadOk(r, body);
  ASSERT_EQ(r.BlockTreeCount, 2);
  const TEntJwwBlockTree& top = r.BlockTree[0];
  EXPECT_NEAR(top.M11, 0.0, 1e-12);
  EXPECT_DOUBLE_EQ(top.M12, -3.0);
  EXPECT_DOUBLE_EQ(top.M21, 2.0);
  EXPECT_NEAR(top.M22, 0.0, 1e-12);
  const TEntJwwBlockTree& nested = r.BlockTree[1];
  EXPECT_NEAR(nested.X, 100.0, 1e-12);
  EXPECT_DOUBLE_EQ(nested.Y, 52.0);
  EXPECT_DOUBLE_EQ(nested.M12, -3.0);
  EXPECT_DOUBLE_EQ(nested.M21, 2.0);
}

TYPED_TEST(BlockTree, DuplicateNumbersResolveToTheFirst) {
  fx::DrawingBody body;
  body.Entities = {fx::Insertion(5), fx::Insertion(5)};
  body.Definitions = {fx::Definition(4, "other"), fx::Definition(5, "first"), fx::Definition(5, "second")};
  TypeParam r;
  LoadOk(r, body);
  ASSERT_EQ(r.BlockTreeCount, 2);
  EXPECT_EQ(r.BlockTree[1].DefIndex, 1);
  EXPECT_EQ(r.BlockTree[1].Name, "first");
  EXPECT_EQ(r.BlockDef[1].Used, 1);
  EXPECT_EQ(r.BlockDef[2].Used, 0);
  EXPECT_EQ(r.BlockDef[2].UseNumber, -1);
  EXPECT_EQ(r.UsedDefCount, 1);
}

// The lookup by block number, whether the numbers lie close together or far
// apart (the extremes of the 32-bit range among them): the first definition
// of a number wins, and a number between or beyond the definitions' finds none.
TYPED_TEST(BlockTree, LookupFindsTheFirstOfANumberAnywhereInTheRange) {
  constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();
  const struct {
    const char* what;
    std::vector<std::int32_t> numbers;  // of the definitions, named D0, D1, ...
    std::int32_t inserted;
    std::int32_t found;  // the definition's index, -1 for none
  } cases[] = {
      {"close, the first of two", {4, 5, 5}, 5, 1},
      {"close, between them", {1, 3, 5}, 4, -1},
      {"close, below them", {1, 3, 5}, 0, -1},
      {"close, above them", {1, 3, 5}, 6, -1},
      {"close, negative", {-3, -2, -1}, -2, 1},
      {"apart, the first of two", {kLowest, 5, 5, kHighest}, 5, 1},
      {"apart, the lowest", {kHighest, kLowest}, kLowest, 1},
      {"apart, the highest", {kHighest, kLowest}, kHighest, 0},
      {"apart, between them", {kLowest, 5, kHighest}, 6, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fx::DrawingBody body;
    body.Entities = {fx::Insertion(c.inserted)};
    for (std::size_t i = 0; i < c.numbers.size(); ++i)
      body.Definitions.push_back(fx::Definition(c.numbers[i], "D" + std::to_string(i)));
    TypeParam r;
    LoadOk(r, body);
    ASSERT_EQ(r.BlockTreeCount, 1);
    EXPECT_EQ(r.BlockTree[0].DefIndex, c.found);
    EXPECT_EQ(r.BlockTree[0].Name, c.found < 0 ? "" : "D" + std::to_string(c.found));
    EXPECT_EQ(r.UsedDefCount, c.found < 0 ? 0 : 1);
  }
}

// A tree of nested insertions gets its room in one piece: growing one of
// tens of thousands of nodes by doubling would write every node about
// twice, into memory the system first has to fault in.
TYPED_TEST(BlockTree, ANestedTreeIsBuiltWithoutRegrowing) {
  fx::DrawingBody body;
  for (int i = 0; i < 50; ++i) body.Entities.push_back(fx::Insertion(1, i, 0));
  body.Definitions = {fx::Definition(1, "outer", {fx::Insertion(2), fx::Insertion(3), fx::Insertion(2)}),
                      fx::Definition(2, "middle", {fx::Insertion(3), fx::Insertion(9)}), fx::Definition(3, "inner")};
  TypeParam r;
  LoadOk(r, body);
  // Per top node: outer, 2 x (middle, inner, no match), inner = 1 + 2 * 3 + 1.
  ASSERT_EQ(r.BlockTreeCount, 50 * 8);
  EXPECT_EQ(r.BlockTree.capacity(), r.BlockTree.size());
}

// A definition that inserts itself, directly or through another, would
// expand without end; the tree stays finite and the marks stay right.
TYPED_TEST(BlockTree, CyclesAreBounded) {
  fx::DrawingBody self;
  self.Entities = {fx::Insertion(1)};
  self.Definitions = {fx::Definition(1, "self", {fx::Insertion(1, 1, 0)}), fx::Definition(2, "never")};
  TypeParam r;
  LoadOk(r, self);
  EXPECT_FALSE(r.BlockTreeCut());
  EXPECT_GE(r.BlockTreeCount, 2);
  EXPECT_LT(r.BlockTreeCount, 100);
  EXPECT_EQ(r.BlockTree[1].Name, "self");
  EXPECT_EQ(r.BlockDef[0].UseNumber, 0);
  EXPECT_EQ(r.BlockDef[1].Used, 0);
  EXPECT_EQ(r.UsedDefCount, 1);

  fx::DrawingBody mutual;
  mutual.Entities = {fx::Insertion(1)};
  mutual.Definitions = {fx::Definition(3, "unused"), fx::Definition(1, "A", {fx::Insertion(2)}),
                        fx::Definition(2, "B", {fx::Insertion(1), fx::Insertion(4)}), fx::Definition(4, "leaf")};
  LoadOk(r, mutual);
  EXPECT_FALSE(r.BlockTreeCut());
  EXPECT_LT(r.BlockTreeCount, 100);
  EXPECT_EQ(r.BlockDef[0].Used, 0);
  EXPECT_EQ(r.BlockDef[1].UseNumber, 0);
  EXPECT_EQ(r.BlockDef[2].UseNumber, 1);
  EXPECT_EQ(r.BlockDef[3].UseNumber, 2);
  EXPECT_EQ(r.UsedDefCount, 3);
  for (std::int32_t i = 1; i < r.BlockTreeCount; ++i) EXPECT_LT(r.BlockTree[i].ParentIndex, i);
}

// 30 definitions each inserting the next twice: 2^30 nodes unbounded. The
// tree stops at its node bound; every definition is still marked.
TYPED_TEST(BlockTree, ExponentialNestingHitsTheNodeBound) {
  fx::DrawingBody body;
  body.Entities = {fx::Insertion(0)};
  for (int i = 0; i < 30; ++i) {
    std::vector<fx::Entity> inside;
    if (i + 1 < 30) inside = {fx::Insertion(i + 1, 1, 0), fx::Insertion(i + 1, 0, 1)};
    body.Definitions.push_back(fx::Definition(i, "N" + std::to_string(i), inside));
  }
  TypeParam r;
  const auto start = std::chrono::steady_clock::now();
  LoadOk(r, body);
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 20.0);
  EXPECT_TRUE(r.BlockTreeCut());
  EXPECT_EQ(r.BlockTreeCount, 1000000);
  ASSERT_EQ(r.BlockTree.size(), 1000000u);
  // Breadth first: level k holds 2^k nodes, the cut falls in level 19.
  EXPECT_EQ(r.BlockTree[0].Level, 0);
  EXPECT_EQ(r.BlockTree[524286].Level, 18);
  EXPECT_EQ(r.BlockTree[524287].Level, 19);
  EXPECT_EQ(r.BlockTree[999999].Level, 19);
  EXPECT_EQ(r.BlockTree[999999].Name, "N19");
  EXPECT_EQ(r.BlockTree[999999].ParentIndex, (999999 - 1) / 2);
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(r.BlockDef[i].Used, 1);
    EXPECT_EQ(r.BlockDef[i].UseNumber, i);
  }
  EXPECT_EQ(r.UsedDefCount, 30);
}

// The placements of each definition (the tree's nodes that name it) counted
// without the tree, from a load for the definitions, which builds none but
// marks the definitions as the tree does; where the count could differ from
// the tree's (a cycle, a bound of the tree) none is given.
TYPED_TEST(BlockTree, PlacementsAreCountedWithoutTheTreeWhereTheyCan) {
  const auto chain = [](int length) {
    fx::DrawingBody body;
    body.Entities = {fx::Insertion(0)};
    for (int i = 0; i < length; ++i)
      body.Definitions.push_back(
          fx::Definition(i, "C", i + 1 < length ? std::vector{fx::Insertion(i + 1)} : std::vector<fx::Entity>{}));
    return body;
  };
  fx::DrawingBody shared;  // A and D at the top; A holds B and C, which hold D; a number nothing defines
  shared.Entities = {fx::Insertion(1), fx::Insertion(4), fx::Insertion(1), fx::Insertion(99)};
  shared.Definitions = {fx::Definition(4, "D"),
                        fx::Definition(2, "B", {fx::Insertion(4), fx::Insertion(4)}),
                        fx::Definition(1, "A", {fx::Insertion(2), fx::Insertion(3)}),
                        fx::Definition(3, "C", {fx::Insertion(4), fx::Insertion(98)}),
                        fx::Definition(2, "B again", {fx::Insertion(4)}),
                        fx::Definition(5, "unplaced", {fx::Insertion(4)})};
  fx::DrawingBody none;
  none.Definitions = {fx::Definition(1, "A", {fx::Insertion(1)})};
  fx::DrawingBody self;
  self.Entities = {fx::Insertion(1)};
  self.Definitions = {fx::Definition(1, "self", {fx::Insertion(1, 1, 0)})};
  fx::DrawingBody mutual;
  mutual.Entities = {fx::Insertion(1)};
  mutual.Definitions = {fx::Definition(1, "A", {fx::Insertion(2)}), fx::Definition(2, "B", {fx::Insertion(1)})};
  fx::DrawingBody doubling;  // 2^30 nodes: past the node bound
  doubling.Entities = {fx::Insertion(0)};
  for (int i = 0; i < 30; ++i)
    doubling.Definitions.push_back(fx::Definition(
        i, "N", i + 1 < 30 ? std::vector{fx::Insertion(i + 1), fx::Insertion(i + 1)} : std::vector<fx::Entity>{}));
  const struct {
    const char* what;
    fx::DrawingBody body;
    bool counted, cut;
  } cases[] = {
      {"shared definitions", shared, true, false},
      {"nothing placed", none, true, false},
      {"a chain whose cycle test stays within its bound", chain(11000), true, false},
      {"a definition inserting itself", self, false, false},
      {"two inserting each other", mutual, false, false},
      {"a tree past its node bound", doubling, false, true},
      {"a chain whose cycle test passes its bound", chain(12000), false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TypeParam full, definitions;
    LoadOk(full, c.body);
    const auto file = std::is_same_v<TypeParam, TJwwData> ? fx::WriteJww(700, c.body) : fx::WriteJws(700, c.body);
    ASSERT_TRUE(definitions.LoadDefinitionsFromBytes(file.Bytes.data(), file.Bytes.size()));
    EXPECT_EQ(definitions.BlockTreeCount, 0);
    EXPECT_EQ(definitions.UsedDefCount, full.UsedDefCount);
    for (std::size_t i = 0; i < full.BlockDef.size(); ++i)
      EXPECT_EQ(definitions.BlockDef[i].Used, full.BlockDef[i].Used) << i;
    const std::optional<std::vector<std::int32_t>> counted = CountPlacements(
        definitions.Entities.Block, definitions.Entities.BlockCount, definitions.BlockDef, definitions.BlockDefCount);
    ASSERT_EQ(counted.has_value(), c.counted);
    EXPECT_EQ(full.BlockTreeCut(), c.cut);
    if (!counted) continue;
    std::vector<std::int32_t> nodes(full.BlockDef.size(), 0);
    for (const TEntJwwBlockTree& node : full.BlockTree)
      if (node.DefIndex >= 0) ++nodes[static_cast<std::size_t>(node.DefIndex)];
    EXPECT_EQ(*counted, nodes);
  }
  TypeParam loaded;
  LoadOk(loaded, shared);
  std::vector<std::int32_t> want = {7, 2, 2, 2, 0, 0};  // D: 1 at the top, 2 x (2 in B + 1 in C)
  EXPECT_EQ(CountPlacements(loaded.Entities.Block, loaded.Entities.BlockCount, loaded.BlockDef, loaded.BlockDefCount),
            want);
}

// After a load cut inside its definitions, the definitions never read have
// block number 0: an insertion of 0 finds the first of them.
TEST(BlockTreeAfterFailure, NumberZeroFindsAnUnreadDefinition) {
  fx::DrawingBody body;
  body.Entities = {fx::Insertion(0), fx::Insertion(1)};
  body.Definitions = {fx::Definition(1, "one", {fx::Insertion(0)}), fx::Definition(2, "two"),
                      fx::Definition(3, "three")};
  const auto file = fx::WriteJww(700, body);
  TJwwData r;
  const auto cut = file.Prefix(file.Layout.Definition[1].Name + 1);
  EXPECT_FALSE(r.LoadFromBytes(cut.data(), cut.size()));
  ASSERT_EQ(r.BlockDefCount, 3);
  EXPECT_EQ(r.BlockDef[1].BlockNumber, 2);  // its head was read
  EXPECT_EQ(r.BlockDef[2].BlockNumber, 0);
  ASSERT_EQ(r.BlockTreeCount, 3);
  EXPECT_EQ(r.BlockTree[0].DefIndex, 2);
  EXPECT_EQ(r.BlockTree[0].Name, "");
  EXPECT_EQ(r.BlockTree[2].ParentIndex, 1);
  EXPECT_EQ(r.BlockTree[2].DefIndex, 2);
  EXPECT_EQ(r.BlockDef[0].UseNumber, 0);
  EXPECT_EQ(r.BlockDef[1].Used, 0);
  EXPECT_EQ(r.BlockDef[2].UseNumber, 1);
}

}  // namespace
