#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "support/Func_.h"

namespace {

using platform::Utf8ToCp932;

// Repeats a text n times.
std::string Times(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out.append(s);
  return out;
}

struct CopyCase {
  const char* what;
  std::string text;  // CP932 bytes
  int start;
  int count;
  std::string expected;
  int taken;
};

TEST(MbcsCopy, TakesOnlyWholeCharactersInsideTheWindow) {
  const std::string a = Utf8ToCp932("あ");  // 0x82 0xA0
  const std::string i = Utf8ToCp932("い");  // 0x82 0xA2
  const std::vector<CopyCase> cases = {
      {"lead byte before the window", a + i, 2, 3, i, 2},
      {"whole text", a + i, 1, 4, a + i, 4},
      {"second character cut at the right edge", a + i, 1, 3, a, 2},
      {"window inside one character", a, 1, 1, "", 0},
      {"single bytes around a double-byte one", "x" + a + "y", 1, 2, "x", 1},
      {"double-byte character at the window's start", "x" + a + "y", 2, 2, a, 2},
      {"window starting on a second byte", "x" + a + "y", 3, 2, "y", 1},
      {"count beyond the end", "x" + a + "y", 2, 100, a + "y", 3},
      {"lone lead byte at the end is taken as two bytes", "x\x82", 1, 3, "x\x82", 3},
      {"lone lead byte at the end needs room for two", "x\x82", 1, 2, "x", 1},
      {"lone lead byte alone", "\x82", 1, 2, "\x82", 2},
      {"0x80 is a lead byte",
       "\x80"
       "ab",
       1, 2,
       "\x80"
       "a",
       2},
      {"0x80 swallows the next byte",
       "\x80"
       "ab",
       2, 2, "b", 1},
      {"0xFD is a lead byte",
       "\xFD"
       "ab",
       2, 1, "", 0},
      {"0xFE is a single byte",
       "\xFE"
       "ab",
       1, 1, "\xFE", 1},
      {"half-width katakana are single bytes", "\xB6\xDE", 2, 1, "\xDE", 1},
      {"start beyond the length", "abc", 4, 1, "", 0},
      {"start at the last byte", "abc", 3, 1, "c", 1},
      {"count 0", "abc", 1, 0, "", 0},
      {"negative count", "abc", 1, -1, "", 0},
      {"start 0", "abc", 0, 2, "", 0},
      {"empty text", "", 1, 1, "", 0},
      {"largest count does not overflow the window end", "a" + a, 2, INT_MAX, a, 2},
  };
  for (const auto& c : cases) {
    int taken = -1;
    EXPECT_EQ(MbcsCopy(c.text, c.start, c.count, taken), c.expected) << c.what;
    EXPECT_EQ(taken, c.taken) << c.what;
  }
}

TEST(MbcsCopy, NeverSplitsACharacterForAnyWindow) {
  // Every window over a text mixing single, double and lone-lead characters:
  // the result is the concatenation of whole characters of the text.
  const std::string text = "a" + Utf8ToCp932("漢") +
                           "\xB1"
                           "\x80"
                           "b" +
                           Utf8ToCp932("字") + "\x9F";
  const std::vector<std::size_t> starts = {0, 1, 3, 4, 6, 8};  // the characters' first bytes
  for (int start = 1; start <= static_cast<int>(text.size()); ++start) {
    for (int count = 1; count <= static_cast<int>(text.size()) + 2; ++count) {
      int taken = 0;
      const std::string got = MbcsCopy(text, start, count, taken);
      std::string expected;
      int expectedTaken = 0;
      for (std::size_t k = 0; k < starts.size(); ++k) {
        const std::size_t first = starts[k];
        const std::size_t width = k + 1 < starts.size() ? starts[k + 1] - first : 2;  // the last is a lone lead
        if (static_cast<int>(first) + 1 >= start && static_cast<int>(first + width) <= start + count - 1) {
          expected.append(text.substr(first, width));
          expectedTaken += static_cast<int>(width);
        }
      }
      ASSERT_EQ(got, expected) << "start " << start << " count " << count;
      ASSERT_EQ(taken, expectedTaken) << "start " << start << " count " << count;
    }
  }
}

TEST(MbcsLength, CountsCharactersOfTheWalk) {
  const struct {
    std::string text;
    int length;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {Utf8ToCp932("漢字"), 2},
      {"a\x82", 2},  // lone lead byte at the end
      {"\x80"
       "a",
       1},  // 0x80 is a lead byte here
      {"\xFD"
       "a"
       "\xFE",
       2},                              // so is 0xFD, but not 0xFE
      {Utf8ToCp932("ｶﾞ") + "\xA0", 3},  // half-width katakana and 0xA0 are single bytes
  };
  for (const auto& c : cases) EXPECT_EQ(MbcsLength(c.text), c.length) << platform::Cp932ToUtf8(c.text);
}

TEST(TextToBool, AcceptsTheTenTextsAfterStrippingAndUpperCasing) {
  const struct {
    std::string text;
    bool value;
  } cases[] = {
      {"true", true},
      {" t r u e ", true},
      {"T", true},
      {"tr", true},
      {"Tru", true},
      {"TRUE", true},
      {"1", true},
      {Utf8ToCp932("１"), true},
      {Utf8ToCp932("○"), true},
      {"on", true},
      {"oN", true},
      {Utf8ToCp932("真"), true},
      {Utf8ToCp932("正"), true},
      {"\tON\r\n", true},
      {Utf8ToCp932("　on　"), true},
      {"yes", false},
      {Utf8ToCp932("ＴＲＵＥ"), false},
      {Utf8ToCp932("ｔｒｕｅ"), false},
      {"", false},
      {"   ", false},
      {"0", false},
      {"false", false},
      {"TRUEE", false},
      {"OFF", false},
      {"11", false},
      {"t\x82", false},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToBool(c.text), c.value) << platform::Cp932ToUtf8(c.text);
}

TEST(BoolToText, WritesOneOrZero) {
  EXPECT_EQ(BoolToText(true), "1");
  EXPECT_EQ(BoolToText(false), "0");
  EXPECT_TRUE(TextToBool(BoolToText(true)));
  EXPECT_FALSE(TextToBool(BoolToText(false)));
}

TEST(TextToInt, ReadsDecimalAndHexadecimalTexts) {
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"12", 12},
      {"  12", 12},
      {"12 ", 0},
      {"1 2", 0},
      {"\t12", 0},
      {"+7", 7},
      {"-12", -12},
      {"  -12", -12},
      {"- 12", 0},
      {"+-1", 0},
      {"--1", 0},
      {"-0", 0},
      {"0", 0},
      {"000000000000000000012", 12},
      {"2147483647", 2147483647},
      {"2147483648", 0},
      {"-2147483648", INT32_MIN},
      {"-2147483649", 0},
      {"99999999999999999999999", 0},
      {"abc", 0},
      {"12a", 0},
      {"", 0},
      {"   ", 0},
      {"-", 0},
      {"$1F", 31},
      {"$1f", 31},
      {"x1F", 31},
      {"X1f", 31},
      {"0x1F", 31},
      {"0X1F", 31},
      {"  $10", 16},
      {"-$1F", 31},
      {"+0x10", 16},
      {"$FFFFFFFF", -1},
      {"$80000000", INT32_MIN},
      {"$7FFFFFFF", 2147483647},
      {"$100000000", 0},
      {"$", 0},
      {"0x", 0},
      {"x", 0},
      {"$1G", 0},
      {"0x-1", 0},
      {"$ 1", 0},
      {"$1 ", 0},
      {"00x1", 0},
      {"\x82\x50\x82\x51", 0},  // full-width digits
  };
  for (const auto& c : cases) EXPECT_EQ(TextToInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(Strip, BlanksControlsAndStrictDiffer) {
  const std::string fwSpace = Utf8ToCp932("　");  // 0x81 0x40
  const struct {
    const char* what;
    std::string text;
    std::string blanksAndControls;
    std::string controls;
    std::string strict;
  } cases[] = {
      {"tab, space and full-width space", "a\t " + fwSpace + "b", "ab", "a " + fwSpace + "b", "a " + fwSpace + "b"},
      {"spaces everywhere", " a b ", "ab", " a b ", " a b "},
      {"line breaks", "a\r\nb", "ab", "ab", "ab"},
      {"every control byte",
       "\x01\x02\x1F"
       "a\x7F",
       "a\x7F", "a\x7F", "a\x7F"},
      {"line break as a second byte", "\x82\n", "\x82\n", "\x82\n", "\x82\n"},
      {"space as a second byte", "\xFD ", "\xFD ", "\xFD ", "\xFD "},
      {"control as a second byte after 0x80", "\x80\x01", "\x80\x01", "\x80\x01", "\x80\x01"},
      {"lone lead byte at the end", "ab\x82", "ab\x82", "ab\x82", "ab"},
      {"lone 0x81 is no full-width space", "a\x81", "a\x81", "a\x81", "a"},
      {"0xA0 is a single byte", "\xA0\x01", "\xA0", "\xA0", "\xA0"},
      {"empty", "", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StripBlanksAndControls(c.text), c.blanksAndControls) << c.what;
    EXPECT_EQ(StripControls(c.text), c.controls) << c.what;
    EXPECT_EQ(StripControlsStrict(c.text), c.strict) << c.what;
  }
}

TEST(Strip, EveryTwoByteTextKeepsCharactersWhole) {
  // Over every text of two bytes: the strict form is the plain form less a
  // trailing lone lead byte, and no form ever starts on a second byte.
  for (int x = 0; x < 256; ++x) {
    for (int y = 0; y < 256; ++y) {
      const std::string text{static_cast<char>(x), static_cast<char>(y)};
      const std::string plain = StripControls(text);
      std::string expectedStrict = plain;
      std::size_t i = 0;  // the walk runs past the end exactly when plain ends in a lone lead byte
      while (i < plain.size()) i += IsLeadByte(static_cast<unsigned char>(plain[i])) ? 2 : 1;
      if (i > plain.size()) expectedStrict.pop_back();
      ASSERT_EQ(StripControlsStrict(text), expectedStrict) << x << " " << y;
      if (IsLeadByte(static_cast<unsigned char>(x))) {
        ASSERT_EQ(plain, text) << x << " " << y;  // a double-byte character is never stripped
        ASSERT_EQ(StripBlanksAndControls(text), x == 0x81 && y == 0x40 ? "" : text) << x << " " << y;
      }
    }
  }
}

TEST(Strip, StrictFormOfLongerTextsFromTheTrickyBytes) {
  // Every text of one to five bytes over bytes that matter to the walk:
  // controls, lead bytes of both ranges, bytes that are lead or second bytes
  // by position, half-width katakana. The strict form is the plain form less a
  // trailing lone lead byte, found by walking the plain form.
  const unsigned char alphabet[] = {0x00, 0x09, 0x1F, 0x20, 0x41, 0x5C, 0x7F, 0x80, 0x81, 0x9F, 0xA0, 0xE0, 0xFD, 0xFE};
  const std::size_t k = sizeof alphabet;
  for (std::size_t length = 1; length <= 5; ++length) {
    std::size_t total = 1;
    for (std::size_t i = 0; i < length; ++i) total *= k;
    for (std::size_t code = 0; code < total; ++code) {
      std::string text;
      for (std::size_t c = code, i = 0; i < length; ++i, c /= k) text += static_cast<char>(alphabet[c % k]);
      const std::string plain = StripControls(text);
      std::string expected = plain;
      std::size_t i = 0;
      while (i < plain.size()) i += IsLeadByte(static_cast<unsigned char>(plain[i])) ? 2 : 1;
      if (i > plain.size()) expected.pop_back();
      ASSERT_EQ(StripControlsStrict(text), expected) << code << " of length " << length;
    }
  }
}

TEST(ToWideKatakana, MapsLongTextsWhole) {
  // 300 half-width letters: more than two of the mapping's 126-byte pieces.
  const std::string wide = ToWideKatakana(std::string(300, 'a'));
  EXPECT_EQ(wide.size(), 600u);
  EXPECT_EQ(wide, Times(Utf8ToCp932("ａ"), 300));

  const std::string mixed = Utf8ToCp932("ｶﾀｶﾅ かな 漢字 Abc1 ﾊﾟﾝ");
  EXPECT_EQ(ToWideKatakana(mixed), Utf8ToCp932("カタカナ　カナ　漢字　Ａｂｃ１　パン"));
  EXPECT_EQ(ToWideKatakana(""), "");
  EXPECT_EQ(ToWideKatakana("a\x82"), Utf8ToCp932("ａ") + "\x82");
}

TEST(ToWideKatakana, ComposesASoundMarkAtAnyPosition) {
  // A kana and its sound mark compose into one character wherever they stand,
  // also across the 126-byte edge of a piece of the mapping.
  for (int before : {0, 1, 124, 125, 126, 127, 250, 251}) {
    const std::string text = std::string(static_cast<std::size_t>(before), 'a') + Utf8ToCp932("ｶﾞﾊﾟ");
    EXPECT_EQ(ToWideKatakana(text), Times(Utf8ToCp932("ａ"), before) + Utf8ToCp932("ガパ")) << before;
  }
}

TEST(MakeFindKey, BuildsTheComparisonKey) {
  const struct {
    const char* text;  // UTF-8
    const char* key;   // UTF-8
  } cases[] = {
      {"ー", "－"},
      {"ｰ", "－"},
      {"-", "－"},
      {"″", "”"},
      {"“", "”"},
      {"゛", "”"},
      {"ﾞ", "”"},
      {"\"", "”"},
      {"´", "’"},
      {"｀", "’"},
      {"`", "’"},
      {"‘", "’"},
      {"′", "’"},
      {"'", "’"},
      {"×", "Ｘ"},
      {"x", "Ｘ"},
      {"a b", "ＡＢ"},
      {"a　b", "ＡＢ"},
      {" \t\r\n", ""},
      {"", ""},
      {"Block-1_ｶﾞ", "ＢＬＯＣＫ－１＿ガ"},
      {"がっこう", "ガッコウ"},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeFindKey(Utf8ToCp932(c.text)), Utf8ToCp932(c.key)) << c.text;
}

TEST(MakeFindKey, WalksThePairTableInStepsOfTwoBytes) {
  // A single byte that survives the mapping shifts the pairing after it, so
  // the marks behind it are no longer replaced; every byte is still kept.
  EXPECT_EQ(MakeFindKey("\x7F" + Utf8ToCp932("ー")), "\x7F\x81\x5B");
  EXPECT_EQ(MakeFindKey("\xA0" + Utf8ToCp932("×")), "\xA0\x81\x7E");
  EXPECT_EQ(MakeFindKey("\xA0\xFE" + Utf8ToCp932("×")), "\xA0\xFE\x82\x77");
  // A lone lead byte at the end stays.
  EXPECT_EQ(MakeFindKey("a\x82"), Utf8ToCp932("Ａ") + "\x82");
  // A full-width space is dropped only where it falls on a pair.
  EXPECT_EQ(MakeFindKey("\x7F" + Utf8ToCp932("　") + "a"), "\x7F\x81\x40\x82\x60");
}

TEST(MakeFindKey, MapsByTheCodePagesLeadBytesAndStripsByTheHelpers) {
  // 0x80 and 0xFD are no lead bytes of the code page: the letters after them
  // are upper-cased and made full-width like any others.
  EXPECT_EQ(MakeFindKey("\x80"
                        "abc"),
            "\x80" + Utf8ToCp932("ＡＢＣ"));
  EXPECT_EQ(MakeFindKey("\xFD"
                        "ab"),
            "\xFD" + Utf8ToCp932("ＡＢ"));
  // The control strip still pairs 0x80 with the byte after it, so that byte stays.
  EXPECT_EQ(MakeFindKey("\x80\x01"
                        "a\x01"),
            "\x80\x01" + Utf8ToCp932("Ａ"));
  // A real lead byte keeps its second byte: 0x82 'a' is Ｂ.
  EXPECT_EQ(MakeFindKey("\x82"
                        "ab"),
            Utf8ToCp932("ＢＢ"));
}

TEST(MakeFindKey, TreatsCaseWidthAndKanaTypeAlike) {
  const std::vector<std::vector<const char*>> groups = {
      {"abc", "ABC", "ａｂｃ", "ＡＢＣ", "AbC", " a b c ", "ａBｃ", "a\tb\nc"},
      {"かたかな", "カタカナ", "ｶﾀｶﾅ", "かタｶな"},
      {"ガギヴ", "がぎヴ", "ｶﾞｷﾞｳﾞ"},
      {"パピプ", "ぱぴぷ", "ﾊﾟﾋﾟﾌﾟ"},
      {"ゝゞ", "ヽヾ"},
      {"１２３", "123"},
      {"Ｘ×x", "xXＸ"},
  };
  for (const auto& group : groups) {
    const std::string first = MakeFindKey(Utf8ToCp932(group[0]));
    EXPECT_FALSE(first.empty());
    for (const char* text : group) EXPECT_EQ(MakeFindKey(Utf8ToCp932(text)), first) << group[0] << " vs " << text;
  }
  EXPECT_NE(MakeFindKey(Utf8ToCp932("カ")), MakeFindKey(Utf8ToCp932("ガ")));
  EXPECT_NE(MakeFindKey(Utf8ToCp932("ハ")), MakeFindKey(Utf8ToCp932("パ")));
}

}  // namespace
