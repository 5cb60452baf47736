#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Names the code page holds exactly: each converts to these CP932 bytes and back.
struct Exact {
  const char* utf8;
  std::string cp932;
};

// Characters that the code page turns into other characters on the way to
// CP932 (or lacks): a name holding one of them names no file of its own.
const char* const kNotExact[] = {
    "a\xC2\xA5"
    "b.jww",             // ¥ U+00A5 would become '\' 0x5C
    "\xE2\x80\xBE.jww",  // ‾ U+203E would become '~' 0x7E
    "d\xE3\x80\x9C",     // 〜 U+301C would become 0x8160, read back as ～ U+FF5E
    "d\xE2\x80\x94",     // — U+2014 would become 0x815C, read back as ― U+2015
    "\xE2\x88\x92"
    "1",                         // − U+2212 would become 0x817C, read back as － U+FF0D
    "\xE2\x80\x96",              // ‖ U+2016 would become 0x8161, read back as ∥ U+2225
    "\xC2\xA2\xC2\xA3\xC2\xAC",  // ¢ £ ¬ would become ￠ ￡ ￢
    "caf\xC3\xA9",               // é: not in CP932 at all
    "\xF0\x9F\x98\x80",          // an emoji
    "\xFF\xFE",                  // not UTF-8
    "ab\xE3\x81",                // a UTF-8 character cut at the end
};

TEST(Codepage, NamesCp932HoldsConvertBothWays) {
  for (const Exact& c : {Exact{"plan.jww", "plan.jww"}, Exact{"a\\b~c", "a\\b~c"},
                         Exact{"\xE8\xA1\xA8", "\x95\x5C"},  // 表: second byte 0x5C
                         Exact{"\xEF\xBD\x9E\xE2\x80\x95\xEF\xBC\x8D", "\x81\x60\x81\x5C\x81\x7C"},  // ～ ― －
                         Exact{"\xEF\xBD\xB1", "\xB1"},                                              // ｱ half-width
                         Exact{"\xE2\x91\xA0", "\x87\x40"},                                          // ① NEC row 13
                         Exact{"\xE7\xBA\x8A", "\xFA\x5C"},  // 纊 IBM extension
                         Exact{"\xEE\x80\x80", "\xF0\x40"},  // user-defined area
                         Exact{"", ""}}) {
    std::string cp932 = "old";
    ASSERT_TRUE(platform::FsNameToCp932(c.utf8, cp932)) << c.utf8;
    EXPECT_EQ(cp932, c.cp932) << c.utf8;
    std::string typed;
    ASSERT_TRUE(platform::Utf8ToCp932Exact(c.utf8, typed)) << c.utf8;
    EXPECT_EQ(typed, c.cp932) << c.utf8;
    std::string fsName = "old";
    ASSERT_TRUE(platform::Cp932ToFsName(c.cp932, fsName)) << c.utf8;
    EXPECT_EQ(fsName, c.utf8);
  }
}

TEST(Codepage, NamesThatWouldStandForAnotherAreRefused) {
  for (const char* name : kNotExact) {
    std::string cp932 = "old";
    EXPECT_FALSE(platform::FsNameToCp932(name, cp932)) << name;
    EXPECT_EQ(cp932, "") << name;
    std::string typed = "old";
    EXPECT_FALSE(platform::Utf8ToCp932Exact(name, typed)) << name;
    EXPECT_EQ(typed, "") << name;
  }
  // ¥ and '\' are two names, and only the second is 0x5C.
  std::string yen, backslash;
  EXPECT_FALSE(
      platform::FsNameToCp932("a\xC2\xA5"
                              "b.jww",
                              yen));
  EXPECT_TRUE(platform::FsNameToCp932("a\\b.jww", backslash));
  EXPECT_EQ(backslash, "a\\b.jww");
}

TEST(Codepage, Cp932BytesThatDoNotComeBackAreRefused) {
  for (const std::string& cp932 :
       {std::string("\xED\x40"),  // NEC-selected 纊: the code page writes 0xFA 0x5C
        std::string("\x87\x90"),  // NEC ≒: the code page writes 0x81 0xE0
        std::string("\xFA\x54"),  // IBM ￢: the code page writes 0x81 0xCA
        std::string("\x81"), std::string("a\x80"), std::string("\xA0"), std::string("\xFD"), std::string("/d/\x95")}) {
    std::string fsName = "old";
    EXPECT_FALSE(platform::Cp932ToFsName(cp932, fsName)) << platform::Cp932ToUtf8(cp932);
    EXPECT_EQ(fsName, "");
  }
}

TEST(Codepage, DisplayConversionsStayLenient) {
  // Text for display and for a find keeps converting what it can.
  EXPECT_EQ(platform::Utf8ToCp932("caf\xC3\xA9"), "caf?");
  EXPECT_EQ(platform::Utf8ToCp932("a\xC2\xA5"
                                  "b"),
            "a\\b");
  EXPECT_EQ(platform::Cp932ToUtf8("\xED\x40"), "\xE7\xBA\x8A");
  EXPECT_EQ(platform::Cp932ToUtf8("a\x80"
                                  "b"),
            "a\xEF\xBF\xBD"
            "b");
}

}  // namespace

namespace {

// The seven-bit bytes are the same text in CP932 and UTF-8: each of them,
// and each within a name that needs converting, comes out of every
// conversion as itself, and the bytes around them as the code page has them.
TEST(Codepage, SevenBitBytesConvertAsThemselvesAloneAndAmongOthers) {
  std::string all;
  for (int b = 1; b < 0x80; ++b) all.push_back(static_cast<char>(b));
  const std::string hiragana = "\x82\xA0";        // あ in CP932
  const std::string hiraganaUtf8 = "\xE3\x81\x82";
  struct Case {
    std::string cp932, utf8;
  };
  const Case cases[] = {
      {all, all},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      {hiragana + all, hiraganaUtf8 + all},
      {all + hiragana, all + hiraganaUtf8},
      {"\x95\x5C", "\xE8\xA1\xA8"},  // 表: its second byte is '\' on its own
  };
  for (const Case& c : cases) {
    std::string fs, cp932;
    EXPECT_TRUE(platform::Cp932ToFsName(c.cp932, fs));
    EXPECT_EQ(fs, c.utf8);
    EXPECT_TRUE(platform::FsNameToCp932(c.utf8, cp932));
    EXPECT_EQ(cp932, c.cp932);
    EXPECT_EQ(platform::Cp932ToUtf8(c.cp932), c.utf8);
    EXPECT_EQ(platform::Utf8ToCp932(c.utf8), c.cp932);
  }
  // A byte of 0x80 or more is never taken as seven-bit text.
  EXPECT_EQ(platform::Cp932ToUtf8("a\x82"), "a\xEF\xBF\xBD");
  std::string refused;
  EXPECT_FALSE(platform::FsNameToCp932("a\xFF", refused));
}

}  // namespace
