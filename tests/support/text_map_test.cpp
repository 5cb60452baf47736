#include "support/text_map.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/path_rules.h"

namespace {

using text_map::AnsiUpper;
using platform::Cp932ToUtf8;
using text_map::FullWidthKatakana;
using platform::Utf8ToCp932;

// The code points of a UTF-8 text.
std::vector<char32_t> CodePoints(std::string_view utf8) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < utf8.size(); ++k) cp = cp << 6 | (utf8[i + k] & 0x3F);
    out.push_back(cp);
    i += 1 + extra;
  }
  return out;
}

// The one code point of a CP932 character, or 0 when it is not exactly one
// valid character.
char32_t CodePointOf(std::string_view cp932) {
  const auto cps = CodePoints(Cp932ToUtf8(cp932));
  return cps.size() == 1 && cps[0] != 0xFFFD ? cps[0] : 0;
}

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

TEST(AnsiUpper, ChangesOnlyLatinLettersAndNeverASecondByte) {
  for (int b = 0; b < 256; ++b) {
    const std::string in = Bytes({b});
    const std::string expected = b >= 'a' && b <= 'z' ? Bytes({b - 0x20}) : in;
    ASSERT_EQ(AnsiUpper(in), expected) << b;
  }
  for (int lead = 0; lead < 256; ++lead) {
    if (!platform::IsPathLeadByte(static_cast<unsigned char>(lead))) continue;
    for (int trail = 0; trail < 256; ++trail) {
      const std::string in = Bytes({lead, trail});
      const bool fullWidthSmall = lead == 0x82 && trail >= 0x81 && trail <= 0x9A;  // ａ..ｚ
      const std::string out = AnsiUpper(in);
      ASSERT_EQ(out, fullWidthSmall ? Bytes({lead, trail - 0x21}) : in) << lead << " " << trail;
      if (fullWidthSmall) {
        const char32_t cp = CodePointOf(out);
        ASSERT_EQ(cp, CodePointOf(in) - 0x20) << trail;  // ｚ U+FF5A to Ｚ U+FF3A
        ASSERT_TRUE(cp >= U'Ａ' && cp <= U'Ｚ') << trail;
      }
      // A second byte that looks like a letter stays, and the walk goes on.
      ASSERT_EQ(AnsiUpper(in + "a"), out + "A") << lead << " " << trail;
    }
  }
  EXPECT_EQ(AnsiUpper("ab\x82"), "AB\x82");
  EXPECT_EQ(AnsiUpper("\x82"), "\x82");
}

// The system routines these stand in for know only the code page's lead
// bytes: 0x80 and 0xFD are characters of their own, and the letter after them
// is a letter; a real lead byte still keeps its second byte unchanged.
TEST(AnsiUpper, WalksByTheCodePagesLeadBytes) {
  struct Case {
    std::string in, upper, wide;
  };
  for (const Case& c : {
           Case{"\x80"
                "abc",
                "\x80"
                "ABC",
                "\x80\x82\x60\x82\x61\x82\x62"},
           Case{"\xFD"
                "ab",
                "\xFD"
                "AB",
                "\xFD\x82\x60\x82\x61"},
           Case{"\x80\x80"
                "a",
                "\x80\x80"
                "A",
                "\x80\x80\x82\x60"},
           Case{"\x82"
                "ab",
                "\x82"
                "aB",
                "\x82"
                "a\x82\x61"},  // 0x82 0x61 is Ｂ, not 'a'
           Case{"\x9F"
                "ab",
                "\x9F"
                "aB",
                "\x9F"
                "a\x82\x61"},
           Case{"\xE0"
                "ab",
                "\xE0"
                "aB",
                "\xE0"
                "a\x82\x61"},
           Case{"\xFC"
                "ab",
                "\xFC"
                "aB",
                "\xFC"
                "a\x82\x61"},
           Case{"\x81"
                "a",
                "\x81"
                "a",
                "\x81"
                "a"},
       }) {
    EXPECT_EQ(AnsiUpper(c.in), c.upper) << Cp932ToUtf8(c.in);
    EXPECT_EQ(FullWidthKatakana(c.upper), c.wide) << Cp932ToUtf8(c.in);
  }
}

TEST(FullWidthKatakana, MapsEverySingleByte) {
  // The full-width katakana and punctuation of 0xA1..0xDF, in byte order.
  const auto kana = CodePoints(
      "。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリ"
      "ルレロワン゛゜");
  ASSERT_EQ(kana.size(), 0xE0u - 0xA1u);
  for (int b = 0; b < 256; ++b) {
    const std::string in = Bytes({b});
    const std::string out = FullWidthKatakana(in);
    char32_t expected = 0;
    if (b == ' ') {
      expected = U'　';
    } else if (b == '"') {
      expected = U'”';  // the system mapping gives the right quotation marks
    } else if (b == '\'') {
      expected = U'’';
    } else if (b >= 0x21 && b <= 0x7E) {
      expected = U'！' + static_cast<char32_t>(b - 0x21);  // U+FF01.., so '\' is ＼ and '~' is ～
    } else if (b >= 0xA1 && b <= 0xDF) {
      ASSERT_EQ(CodePointOf(in), U'｡' + static_cast<char32_t>(b - 0xA1)) << b;
      expected = kana[static_cast<std::size_t>(b - 0xA1)];
    }
    if (expected == 0) {
      ASSERT_EQ(out, in) << b;  // control bytes, 0x7F, 0xA0, 0xFE, 0xFF and lone lead bytes
    } else {
      ASSERT_EQ(out.size(), 2u) << b;
      ASSERT_EQ(CodePointOf(out), expected) << b;
    }
  }
  EXPECT_EQ(FullWidthKatakana(" "), "\x81\x40");
  EXPECT_EQ(FullWidthKatakana("\\"), "\x81\x5F");
  EXPECT_EQ(FullWidthKatakana("~"), "\x81\x60");
  EXPECT_EQ(FullWidthKatakana("-"), "\x81\x7C");
}

TEST(FullWidthKatakana, MapsHiraganaAndKeepsEveryOtherPair) {
  int hiragana = 0;
  for (int lead = 0; lead < 256; ++lead) {
    if (!platform::IsPathLeadByte(static_cast<unsigned char>(lead))) continue;
    for (int trail = 0; trail < 256; ++trail) {
      const std::string in = Bytes({lead, trail});
      const std::string out = FullWidthKatakana(in);
      const char32_t cp = CodePointOf(in);
      if ((cp >= U'ぁ' && cp <= U'ん') || cp == U'ゝ' || cp == U'ゞ') {
        ++hiragana;
        ASSERT_EQ(out.size(), 2u) << lead << " " << trail;
        ASSERT_EQ(CodePointOf(out), cp + 0x60) << lead << " " << trail;  // the katakana block
      } else {
        ASSERT_EQ(out, in) << lead << " " << trail;
      }
      // The pair is one character: the byte after it is mapped on its own.
      ASSERT_EQ(FullWidthKatakana(in + "a"), out + "\x82\x81") << lead << " " << trail;
    }
    ASSERT_EQ(FullWidthKatakana(Bytes({lead})), Bytes({lead}));  // a lone lead byte at the end
  }
  EXPECT_EQ(hiragana, 83 + 2);
}

TEST(FullWidthKatakana, ComposesKanaWithTheFollowingSoundMark) {
  // Full-width kana and their composed forms where code page 932 has them.
  std::map<std::pair<char32_t, char32_t>, char32_t> composed;
  const auto voiced =
      CodePoints("カガキギクグケゲコゴサザシジスズセゼソゾタダチヂツヅテデトドハバヒビフブヘベホボウヴ");
  for (std::size_t k = 0; k + 1 < voiced.size(); k += 2) composed[{voiced[k], U'゛'}] = voiced[k + 1];
  const auto semiVoiced = CodePoints("ハパヒピフプヘペホポ");
  for (std::size_t k = 0; k + 1 < semiVoiced.size(); k += 2) composed[{semiVoiced[k], U'゜'}] = semiVoiced[k + 1];

  int count = 0;
  for (int kana = 0xA1; kana <= 0xDF; ++kana) {
    for (int mark : {0xDE, 0xDF}) {
      const std::string in = Bytes({kana, mark});
      const std::string out = FullWidthKatakana(in);
      const std::string apart = FullWidthKatakana(Bytes({kana})) + FullWidthKatakana(Bytes({mark}));
      const auto it =
          composed.find({CodePointOf(FullWidthKatakana(Bytes({kana}))), CodePointOf(FullWidthKatakana(Bytes({mark})))});
      if (it != composed.end()) {
        ++count;
        ASSERT_EQ(out.size(), 2u) << kana << " " << mark;
        ASSERT_EQ(CodePointOf(out), it->second) << kana << " " << mark;
      } else {
        ASSERT_EQ(out, apart) << kana << " " << mark;
      }
    }
  }
  EXPECT_EQ(count, static_cast<int>(composed.size()));
  EXPECT_EQ(FullWidthKatakana(Utf8ToCp932("ｶﾞﾞ")), Utf8ToCp932("ガ゛"));
  EXPECT_EQ(FullWidthKatakana(Utf8ToCp932("ｶ ﾞ")), Utf8ToCp932("カ　゛"));
  EXPECT_EQ(FullWidthKatakana(Utf8ToCp932("ﾞｶ")), Utf8ToCp932("゛カ"));
  EXPECT_EQ(FullWidthKatakana(Utf8ToCp932("ﾜﾞｦﾟ")), Utf8ToCp932("ワ゛ヲ゜"));
  EXPECT_EQ(FullWidthKatakana(Utf8ToCp932("ｶ")), Utf8ToCp932("カ"));
}

TEST(FullWidthKatakana, MapsATextCharacterByCharacter) {
  // All byte values 1..255 in one text, in both orders (no kana stands before
  // a sound mark there): the text maps as its characters do one by one, so
  // lead bytes pair with whatever byte follows them.
  std::string up;
  for (int b = 1; b < 256; ++b) up.push_back(static_cast<char>(b));
  const std::string down(up.rbegin(), up.rend());
  for (const std::string& text : {up, down}) {
    std::string expected;
    for (std::size_t i = 0; i < text.size();) {
      const std::size_t width = platform::IsPathLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
      expected += FullWidthKatakana(text.substr(i, width));
      i += width;
    }
    EXPECT_EQ(FullWidthKatakana(text), expected);
  }
}

}  // namespace
