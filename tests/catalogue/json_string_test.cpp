// A JSON string written into a text: every byte JSON must escape is escaped
// wherever it stands (the text is scanned eight bytes at a time), and every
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
    for (std::size_t at = 0; at < 20; ++at) {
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

}  // namespace
