#include "preview/svg_number.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

char* GeneralFiveDigitsAt(char* to, double v) {
  return std::to_chars(to, to + kSvgNumberRoom, v, std::chars_format::general, 5).ptr;
}

}  // namespace

char* SvgNumberAt(char* to, double v) {
  if (v == 0) v = 0;  // no "-0"
  return std::to_chars(to, to + kSvgNumberRoom, v).ptr;
}

// The library writes five significant digits from the exact value of the
// double, which is slow; a text's size and stretch, two of them per text of
// every picture, are written here from integers instead. For 1e-4 <= |v| <
// 1e5 (plain notation) the value is scaled so that its five digits stand
// before the point: the scaling's rounding error is below 1e-11, so wherever
// the fraction after the point is not within 1e-6 of one half, rounding the
// scaled value rounds the exact one the same way. Near a half, and outside
// that range, the library writes it.
char* SvgFiveDigitsAt(char* to, double v) {
  const double a = std::fabs(v);
  if (!(a >= 1e-4 && a < 1e5)) return GeneralFiveDigitsAt(to, v);
  // a's decimal exponent e, from -4 to 4 (from a comparison with the double
  // nearest each power of ten: one off near a power shows as five digits
  // that do not come to 10000 to 99999, handed to the library below).
  static constexpr double kPowers[] = {1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3, 1e4};
  static constexpr double kScales[] = {1e8, 1e7, 1e6, 1e5, 1e4, 1e3, 1e2, 1e1, 1e0};
  int e = -4;
  while (e < 4 && a >= kPowers[e + 4]) ++e;
  const double scaled = a * kScales[e + 4];
  const double floor = std::floor(scaled);
  const double fraction = scaled - floor;
  if (std::fabs(fraction - 0.5) < 1e-6) return GeneralFiveDigitsAt(to, v);
  const auto digits = static_cast<std::uint32_t>(floor) + (fraction > 0.5 ? 1u : 0u);
  if (digits < 10000 || digits > 99999) return GeneralFiveDigitsAt(to, v);

  char five[5];
  for (int i = 4, d = static_cast<int>(digits); i >= 0; --i, d /= 10) five[i] = static_cast<char>('0' + d % 10);
  int kept = 5;  // the digits up to the last one that is not a zero
  while (kept > 1 && five[kept - 1] == '0') --kept;
  if (v < 0) *to++ = '-';
  if (e < 0) {
    *to++ = '0';
    *to++ = '.';
    for (int i = -1; i > e; --i) *to++ = '0';
    for (int i = 0; i < kept; ++i) *to++ = five[i];
    return to;
  }
  for (int i = 0; i <= e; ++i) *to++ = five[i];
  if (kept > e + 1) {
    *to++ = '.';
    for (int i = e + 1; i < kept; ++i) *to++ = five[i];
  }
  return to;
}
