// The catalogue page's find key table: a native build makes it at build
// time, and that table must be the one the routines make as the program
// runs, or the page's key would drift from the results window's.
#include "catalogue/find_key_table.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace {

// The code the table gives the character utf8, or "" when it has none.
std::string CodeOf(const nlohmann::json& table, const std::string& utf8) {
  const std::string chars = table["encode"]["chars"], codes = table["encode"]["codes"];
  std::size_t n = 0;
  for (std::size_t at = 0; at < chars.size(); ++n) {
    std::size_t length = 1;
    while (at + length < chars.size() && (static_cast<unsigned char>(chars[at + length]) & 0xC0) == 0x80) ++length;
    if (chars.compare(at, length, utf8) == 0) return codes.substr(4 * n, 4);
    at += length;
  }
  return "";
}

TEST(FindKeyTable, TheTableMadeAtBuildTimeIsTheOneMadeNow) {
  const std::string now = FindKeyTableJson();
  const nlohmann::json table = nlohmann::json::parse(now);
  EXPECT_EQ(CodeOf(table, "あ"), "82a0");
  EXPECT_EQ(CodeOf(table, "ｱ"), "00b1");
#if TESSARO_BUILT_FIND_KEY_TABLE
  EXPECT_EQ(kBuiltFindKeyTableJson, now);
#else
  GTEST_SKIP() << "a cross build makes the table as it runs";
#endif
}

}  // namespace
