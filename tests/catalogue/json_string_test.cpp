// A JSON string written into a text: every byte JSON must escape is escaped
// wherever it stands (the text is scanned sixteen or eight bytes at a time), and every
// other byte, UTF-8 beyond ASCII too, is kept as it is.
#include "catalogue/json_string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Json(std::string_view text) {
  std::string out = "x";  // appended to what the text already holds
  AppendJsonString(out, text);
  return out;
}

TEST(AppendJsonString, EscapesEverySpecialByteAtEveryPlace) {
  struct TSpecial {
    char Byte;
    std::string Escape;
  };
  const std::vector<TSpecial> specials = {{'"', "\\\""},       {'\\', "\\\\"},      {'\n', "\\n"},
                                          {'\x01', "\\u0001"}, {'\x1f', "\\u001f"}, {'\0', "\\u0000"}};
  for (const TSpecial& special : specials) {
    for (std::size_t at = 0; at < 40; ++at) {
      for (std::size_t after = 0; after < 10; ++after) {
        const std::string before(at, 'a'), rest(after, 'b');
        const std::string text = before + special.Byte + rest;
        EXPECT_EQ(Json(text), "x\"" + before + special.Escape + rest + "\"") << at << " " << after;
      }
    }
  }
}

TEST(AppendJsonString, KeepsPlainAndMultiByteText) {
  const std::vector<std::string> texts = {
      "",
      "plain text of more than eight bytes",
      "\xE3\x83\x89\xE3\x82\xA2 <svg width='1'/> ~\x7f",
      std::string(33, ' '),
  };
  for (const std::string& text : texts) EXPECT_EQ(Json(text), "x\"" + text + "\"");
  EXPECT_EQ(Json("<a>\n<b>\\\"\n"), "x\"<a>\\n<b>\\\\\\\"\\n\"");
}

// The characters a JSON text inside a script element must not show are
// found wherever they stand, and nothing else is taken for one.
TEST(NextMarkupCharacter, FindsTheFirstOneAtEveryPlace) {
  const std::string plain = "\xE3\x83\x89\xE3\x82\xA2 a\\\"=;%!\x7f\x80\xff";
  for (const char markup : {'<', '>', '&'}) {
    for (std::size_t at = 0; at < 40; ++at) {
      std::string text;
      while (text.size() < at) text += plain[text.size() % plain.size()];
      text += markup;
      text += "<&>";
      const char* const found = NextMarkupCharacter(text.data(), text.data() + text.size());
      EXPECT_EQ(static_cast<std::size_t>(found - text.data()), at) << markup << " " << at;
      EXPECT_FALSE(HoldsMarkupCharacter(std::string_view(text).substr(0, at))) << at;
    }
  }
}

}  // namespace
