// The numbers of an SVG picture, written at a pointer into room the caller
// holds: positions, factors and plain numbers, never in the C locale's way
// (no decimal comma) and never as "-0".
#pragma once

#include <cstddef>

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
// in the shortest form.
char* SvgPositionAt(char* to, double v, int decimals);

// Five significant digits, exactly as std::to_chars(general, 5) writes them
// (so 0.83333, 12.5, 1e-05).
char* SvgFiveDigitsAt(char* to, double v);
