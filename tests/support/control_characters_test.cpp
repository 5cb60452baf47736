/*
 * Checks the search for control characters and their escaping side by side, first on whole texts
 * with known results, then on each of the 256 one-byte texts.
 */
#include "support/control_characters.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ControlCharacters, FoundAndEscapedByteByByte) {
  struct Case {
    std::string Text;
    bool Holds;
    std::string Escaped;
  };
  // The NUL case passes its length, 5, because a string built from the bare literal would end at
  // the NUL.
  const Case cases[] = {
      {"plan.jww", false, "plan.jww"},
      {"a\tb", true, "a\\tb"},
      {"line\nend\r", true, "line\\nend\\r"},
      {"\x1b[31mred", true, "\\x1b[31mred"},
      {std::string("nul\0x", 5), true, "nul\\x00x"},
      {"del\x7f", true, "del\\x7f"},
      {"\x1f", true, "\\x1f"},
      {" ~", false, " ~"},
      // CP932 and UTF-8 characters stay whole: no second byte is a control byte.
      {"\x83\x68\x83\x41\x95\x5C", false, "\x83\x68\x83\x41\x95\x5C"},
      {"\xE3\x83\x89\xE3\x82\xA2\t", true, "\xE3\x83\x89\xE3\x82\xA2\\t"},
      {"C:\\dir\\x", false, "C:\\dir\\x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HoldsControlCharacter(c.Text), c.Holds) << c.Escaped;
    // A backslash in the input is not doubled, as C:\dir\x shows, so the escaped form is for
    // reading and not for turning back.
    EXPECT_EQ(EscapeControlCharacters(c.Text), c.Escaped);
  }
}

TEST(ControlCharacters, EveryByteBelowTheSpaceAndDeleteIsEscaped) {
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    // Compared as an int: where char is signed, bytes from 0x80 up would be negative and pass for
    // control characters.
    const bool control = b < 0x20 || b == 0x7F;
    EXPECT_EQ(HoldsControlCharacter(one), control) << b;
    EXPECT_EQ(EscapeControlCharacters(one) != one, control) << b;
    EXPECT_EQ(HoldsControlCharacter(EscapeControlCharacters(one)), false) << b;
  }
}

}  // namespace
