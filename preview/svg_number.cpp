#include "preview/svg_number.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

// A position at Decimals digits after the point, for |v| below 1e9. Its
// digits are made from integers, the number of digits fixed at compile time
// so that the division by its power of ten is a multiplication: the
// pictures of a catalogue hold millions.
template <int Decimals>
char* FixedPositionAt(char* to, double v) {
  constexpr unsigned long long kScale = [] {
    unsigned long long scale = 1;
    for (int i = 0; i < Decimals; ++i) scale *= 10;
    return scale;
  }();
  const double scaled = v * static_cast<double>(kScale);
  const auto n = static_cast<unsigned long long>(std::fabs(scaled) + 0.5);
  const unsigned long long whole = n / kScale;
  unsigned long long fraction = n % kScale;
  int fractionDigits = Decimals;
  for (; fractionDigits > 0 && fraction % 10 == 0; --fractionDigits) fraction /= 10;
  if (scaled < 0 && (whole != 0 || fractionDigits != 0)) *to++ = '-';  // never "-0"
  to = std::to_chars(to, to + 20, whole).ptr;
  if (fractionDigits == 0) return to;
  *to++ = '.';
  for (int i = fractionDigits - 1; i >= 0; --i, fraction /= 10) to[i] = static_cast<char>('0' + fraction % 10);
  return to + fractionDigits;
}

char* GeneralFiveDigitsAt(char* to, double v) {
  return std::to_chars(to, to + kSvgNumberRoom, v, std::chars_format::general, 5).ptr;
}

}  // namespace

char* SvgNumberAt(char* to, double v) {
  if (v == 0) v = 0;  // no "-0"
  return std::to_chars(to, to + kSvgNumberRoom, v).ptr;
}

char* SvgPositionAt(char* to, double v, int decimals) {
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

// The library writes five significant digits from the exact value of the
// double, which is slow; a text's size and stretch, two of them per text of
// every picture, are written here from integers instead. For 1e-4 <= |v| <
// 1e5 (plain notation) the value is scaled so that its five digits stand
// before the point: the scaling's rounding error is below 1e-11, so wherever
// the part after the point is not within 1e-6 of one half, rounding the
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
  const double part = scaled - floor;
  if (std::fabs(part - 0.5) < 1e-6) return GeneralFiveDigitsAt(to, v);
  const auto digits = static_cast<std::uint32_t>(floor) + (part > 0.5 ? 1u : 0u);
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
