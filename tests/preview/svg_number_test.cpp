// The numbers of the SVG pictures: five significant digits made from
// integers must be the library's, byte for byte (the pictures stored by
// earlier runs hold them), at ties, at powers of ten and where rounding
// carries into another digit.
#include "preview/svg_number.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

std::string Library(double v) {
  char buf[64];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 5).ptr);
}

std::string FiveDigits(double v) {
  char buf[kSvgNumberRoom];
  return std::string(buf, SvgFiveDigitsAt(buf, v));
}

TEST(SvgFiveDigits, WritesWhatTheLibraryWrites) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double Value;
    const char* Written;
  } cases[] = {
      {0.833333333, "0.83333"},
      {12.5, "12.5"},
      {1, "1"},
      {10, "10"},
      {99999, "99999"},
      {99999.5, "1e+05"},
      {99999.4, "99999"},
      {9.99995, "10"},
      {9.99994, "9.9999"},
      {1e-4, "0.0001"},
      {9.99996e-5, "0.0001"},
      {0.000123456, "0.00012346"},
      {1.03125, "1.0312"},
      {1.03135, "1.0313"},
      {2.5, "2.5"},
      {-0.5, "-0.5"},
      {-123.456, "-123.46"},
      {1e5, "1e+05"},
      {123456, "1.2346e+05"},
      {1e-5, "1e-05"},
      {0.1, "0.1"},
      {0.3, "0.3"},
      {1234.5, "1234.5"},
      {12345.5, "12346"},
      {12344.5, "12344"},
      {inf, "inf"},
      {-inf, "-inf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Library(c.Value), c.Written) << c.Value;  // the table itself holds the library's forms
    EXPECT_EQ(FiveDigits(c.Value), c.Written) << c.Value;
  }
}

TEST(SvgFiveDigits, AgreesWithTheLibraryOverEveryMagnitudeAndAtEdges) {
  // Values from a fixed sequence over 1e-7 to 1e7, each with its
  // neighbouring doubles; then the doubles around every power of ten and
  // around the halves between five-digit numbers.
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  auto check = [](double v) {
    for (double w : {v, std::nextafter(v, 0.0), std::nextafter(v, 1e300), -v})
      ASSERT_EQ(FiveDigits(w), Library(w)) << w;
  };
  for (int i = 0; i < 200000; ++i) {
    const double exponent = static_cast<double>(next() % 14000) / 1000 - 7;
    check(std::pow(10.0, exponent));
  }
  for (int p = -6; p <= 6; ++p) check(std::pow(10.0, p));
  for (int p = -4; p <= 4; ++p)
    for (int k = 10000; k < 100000; k += 997) check((k + 0.5) * std::pow(10.0, p - 4));
}

TEST(SvgPosition, FixedDigitsWithoutTrailingZerosOrANegativeZero) {
  const struct {
    double Value;
    int Decimals;
    const char* Written;
  } cases[] = {
      {1.005, 2, "1"},
      {1.25, 2, "1.25"},
      {1.5, 2, "1.5"},
      {-0.001, 2, "0"},
      {-0.004, 0, "0"},
      {-12.3456, 3, "-12.346"},
      {511.999, 2, "512"},
      {7, 6, "7"},
      {2e9, 2, "2e+09"},
      {0.5, 9, "0.5"},
      {0.07, 2, "0.07"},
      {0.7, 2, "0.7"},
      {100, 0, "100"},
      {10.1, 1, "10.1"},
      {123456.789, 2, "123456.79"},
      // past 32 bits in millionths
      {5000000.25, 6, "5000000.25"},
      {-4294.967296, 6, "-4294.967296"},
      {999999999.5, 0, "1000000000"},
  };
  for (const auto& c : cases) {
    char buf[kSvgNumberRoom];
    EXPECT_EQ(std::string(buf, SvgPositionAt(buf, c.Value, c.Decimals)), c.Written) << c.Value << " " << c.Decimals;
  }
}

// Every whole number and tenth up to past the lengths written without a
// loop, and their negatives, as the library writes them.
TEST(SvgPosition, EveryPositionOfAPictureAsTheLibraryWritesIt) {
  char buf[kSvgNumberRoom];
  for (int n = -120000; n <= 120000; ++n) {
    ASSERT_EQ(std::string(buf, SvgPositionAt(buf, n, 0)), std::to_string(n)) << n;
    const int whole = std::abs(n) / 10, tenth = std::abs(n) % 10;
    const std::string expected =
        (n < 0 ? "-" : "") + std::to_string(whole) + (tenth != 0 ? "." + std::to_string(tenth) : "");
    ASSERT_EQ(std::string(buf, SvgPositionAt(buf, n / 10.0, 1)), expected) << n;
  }
}

}  // namespace
