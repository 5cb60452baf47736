// The points of a polyline: two held in place, more in a vector, the same
// points in the same order whichever way they are held, copied or moved.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "preview/block_preview.h"

namespace {

std::vector<TPreviewPoint> Expected(std::size_t n) {
  std::vector<TPreviewPoint> points;
  for (std::size_t i = 0; i < n; ++i) points.push_back({static_cast<double>(i), -static_cast<double>(i) / 2});
  return points;
}

void ExpectPoints(const TPolylinePoints& points, const std::vector<TPreviewPoint>& expected) {
  ASSERT_EQ(points.size(), expected.size());
  EXPECT_EQ(points.empty(), expected.empty());
  std::size_t i = 0;
  for (const TPreviewPoint& p : points) {
    EXPECT_EQ(p.X, expected[i].X) << i;
    EXPECT_EQ(p.Y, expected[i].Y) << i;
    EXPECT_EQ(points[i].X, expected[i].X) << i;
    EXPECT_EQ(points.data()[i].Y, expected[i].Y) << i;
    ++i;
  }
  EXPECT_EQ(i, expected.size());
}

TEST(PolylinePoints, HoldsEveryPointInOrderAcrossTheSpillIntoTheVector) {
  for (std::size_t n : {0u, 1u, 2u, 3u, 4u, 9u}) {
    SCOPED_TRACE(n);
    const std::vector<TPreviewPoint> expected = Expected(n);
    TPolylinePoints points;
    for (const TPreviewPoint& p : expected) points.push_back(p);
    ExpectPoints(points, expected);

    TPolylinePoints copy = points;
    ExpectPoints(copy, expected);
    TPolylinePoints assigned{{7, 7}, {8, 8}, {9, 9}};
    assigned = points;
    ExpectPoints(assigned, expected);

    TPolylinePoints moved = std::move(copy);
    ExpectPoints(moved, expected);
    // A moved-from list is still a list: it may be read, and filled again.
    EXPECT_LE(copy.size(), expected.size());
    for (const TPreviewPoint& p : copy) (void)p;
    copy = TPolylinePoints{{1, 2}, {3, 4}, {5, 6}};
    ExpectPoints(copy, {{1, 2}, {3, 4}, {5, 6}});
  }
}

TEST(PolylinePoints, APointOfTheListItselfCanBeAddedAgain) {
  // The third point spills the two in place into the vector while the
  // added point still refers to one of them.
  TPolylinePoints points{{1, 1}, {2, 2}};
  points.push_back(points[0]);
  points.push_back(points[2]);
  ExpectPoints(points, {{1, 1}, {2, 2}, {1, 1}, {1, 1}});
}

TEST(PolylinePoints, PointsCanBeChangedInPlace) {
  for (std::size_t n : {2u, 5u}) {
    TPolylinePoints points;
    for (const TPreviewPoint& p : Expected(n)) points.push_back(p);
    points[n - 1] = {-1, -1};
    std::vector<TPreviewPoint> expected = Expected(n);
    expected[n - 1] = {-1, -1};
    ExpectPoints(points, expected);
  }
}

}  // namespace
