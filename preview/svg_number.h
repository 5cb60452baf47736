// The numbers of an SVG picture, written at a pointer into room the caller
// holds: positions, factors and plain numbers, never in the C locale's way
// (no decimal comma) and never as "-0".
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

// Room enough for any number these write: the shortest form of a double
// takes at most 24 characters, a position at most 28 (a sign, 20 digits
// before the point and 6 after).
inline constexpr std::size_t kSvgNumberRoom = 32;

// Each writes at to, which has kSvgNumberRoom characters of room, and
// returns the end of what it wrote.

// The shortest form that gives the same double.
char* SvgNumberAt(char* to, double v);

// A position in pixels at decimals digits after the point (0 to 6), trailing
// zeros left out; one of 1e9 or more, not finite, or at digits out of 0 to 6,
// in the shortest form. Inline, as the pictures of a catalogue hold millions
// of positions: see svg_number_detail below.
inline char* SvgPositionAt(char* to, double v, int decimals);

// Five significant digits, exactly as std::to_chars(general, 5) writes them
// (so 0.83333, 12.5, 1e-05).
char* SvgFiveDigitsAt(char* to, double v);

namespace svg_number_detail {

// "00", "01", ..., "99": two digits a step.
struct TDigitPairs {
  char Digits[200];
};
inline constexpr TDigitPairs kDigitPairs = [] {
  TDigitPairs pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs.Digits[2 * i] = static_cast<char>('0' + i / 10);
    pairs.Digits[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// n's decimal digits, at least one, written from the last. A picture's
// positions are nearly all below 10,000 (tenths of a pixel of a picture of
// 512): those are written by a branch on their length, without the loop.
template <class TUint>
char* DigitsAt(char* to, TUint n) {
  const char* const pairs = kDigitPairs.Digits;
  if (n < 100) {
    if (n < 10) {
      *to = static_cast<char>('0' + n);
      return to + 1;
    }
    std::memcpy(to, pairs + 2 * n, 2);
    return to + 2;
  }
  if (n < 10000) {
    const auto high = static_cast<unsigned>(n / 100), low = static_cast<unsigned>(n % 100);
    if (high < 10) {
      *to = static_cast<char>('0' + high);
      std::memcpy(to + 1, pairs + 2 * low, 2);
      return to + 3;
    }
    std::memcpy(to, pairs + 2 * high, 2);
    std::memcpy(to + 2, pairs + 2 * low, 2);
    return to + 4;
  }
  constexpr int kMostDigits = std::numeric_limits<TUint>::digits10 + 1;
  int digits = 1;
  for (TUint power = 10; digits < kMostDigits && n >= power; power *= 10) ++digits;  // may wrap once at the end
  char* at = to + digits;
  for (; n >= 100; n /= 100) {
    at -= 2;
    std::memcpy(at, kDigitPairs.Digits + 2 * (n % 100), 2);
  }
  if (n >= 10) {
    std::memcpy(at - 2, kDigitPairs.Digits + 2 * n, 2);
  } else {
    at[-1] = static_cast<char>('0' + n);
  }
  return to + digits;
}

// n / 10^Decimals with its digits after the point, trailing zeros left out.
// Made from integers, the power of ten fixed at compile time so that its
// division is a multiplication, in 32 bits where n fits them.
template <int Decimals, class TUint>
char* FixedDigitsAt(char* to, TUint n) {
  constexpr TUint kScale = [] {
    TUint scale = 1;
    for (int i = 0; i < Decimals; ++i) scale *= 10;
    return scale;
  }();
  TUint fraction = n % kScale;
  to = DigitsAt(to, static_cast<TUint>(n / kScale));
  if (fraction == 0) return to;
  // All the digits after the point, then the trailing zeros taken back (the
  // fraction is not zero, so a digit that is not stays).
  *to++ = '.';
  char* end = to + Decimals;
  for (char* at = end; at != to; fraction /= 10) *--at = static_cast<char>('0' + fraction % 10);
  while (end[-1] == '0') --end;
  return end;
}

// A position at Decimals digits after the point, for |v| below 1e9.
template <int Decimals>
char* FixedPositionAt(char* to, double v) {
  constexpr double kScale = Decimals == 0   ? 1
                            : Decimals == 1 ? 1e1
                            : Decimals == 2 ? 1e2
                            : Decimals == 3 ? 1e3
                            : Decimals == 4 ? 1e4
                            : Decimals == 5 ? 1e5
                                            : 1e6;
  const double scaled = v * kScale;
  // Below 1e15, so the conversion of a signed integer serves.
  const auto n = static_cast<std::uint64_t>(static_cast<std::int64_t>(std::fabs(scaled) + 0.5));
  if (scaled < 0 && n != 0) *to++ = '-';  // never "-0"
  if (n <= UINT32_MAX) return FixedDigitsAt<Decimals>(to, static_cast<std::uint32_t>(n));
  return FixedDigitsAt<Decimals>(to, n);
}

}  // namespace svg_number_detail

inline char* SvgPositionAt(char* to, double v, int decimals) {
  using namespace svg_number_detail;
  if (!(std::fabs(v) < 1e9)) return SvgNumberAt(to, v);
  switch (decimals) {
    case 0:
      return FixedPositionAt<0>(to, v);
    case 1:
      return FixedPositionAt<1>(to, v);
    case 2:
      return FixedPositionAt<2>(to, v);
    case 3:
      return FixedPositionAt<3>(to, v);
    case 4:
      return FixedPositionAt<4>(to, v);
    case 5:
      return FixedPositionAt<5>(to, v);
    case 6:
      return FixedPositionAt<6>(to, v);
    default:
      return SvgNumberAt(to, v);
  }
}
