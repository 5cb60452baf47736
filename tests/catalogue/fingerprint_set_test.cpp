// The claims' keys: a fingerprint's hex text read as its two words and its
// cyclic mark, and a set of them that keeps each key once through growing.
#include "catalogue/fingerprint_set.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FingerprintSet, AKeyIsReadFromAFingerprintsHexTextOnly) {
  const std::string digits =
      "0123456789abcdef"
      "fedcba9876543210";
  const std::optional<TFingerprintKey> plain = FingerprintKeyOf(digits);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->High, 0x0123456789abcdefu);
  EXPECT_EQ(plain->Low, 0xfedcba9876543210u);
  EXPECT_FALSE(plain->Cyclic);
  const std::optional<TFingerprintKey> cyclic = FingerprintKeyOf(digits + "-cyclic");
  ASSERT_TRUE(cyclic);
  EXPECT_TRUE(cyclic->Cyclic);
  EXPECT_EQ(cyclic->Low, plain->Low);
  const std::string nones[] = {"",
                               "ab",
                               digits.substr(1),
                               digits + "0",
                               digits + "-cycli",
                               digits + "-cyclicx",
                               "0123456789ABCDEFfedcba9876543210",
                               "0123456789abcdegfedcba9876543210",
                               digits.substr(0, 31) + " "};
  for (const std::string& none : nones) EXPECT_FALSE(FingerprintKeyOf(none)) << none;
}

TEST(FingerprintSet, EachKeyIsHeldOnceThroughGrowing) {
  TFingerprintSet set;
  EXPECT_FALSE(set.Contains({1, 2, false}));
  // Keys alike in one word, and a cyclic twin of each: all different.
  for (std::uint64_t n = 0; n < 3000; ++n) {
    ASSERT_TRUE(set.Insert({0xab00000000000000u, n, false})) << n;
    ASSERT_TRUE(set.Insert({n, 7, n % 2 == 0})) << n;
    ASSERT_TRUE(set.Insert({0xab00000000000000u, n, true})) << n;
  }
  EXPECT_EQ(set.Size(), 9000u);
  for (std::uint64_t n = 0; n < 3000; ++n) {
    EXPECT_FALSE(set.Insert({0xab00000000000000u, n, false})) << n;
    EXPECT_TRUE(set.Contains({n, 7, n % 2 == 0})) << n;
    EXPECT_FALSE(set.Contains({n, 7, n % 2 != 0})) << n;
  }
  EXPECT_EQ(set.Size(), 9000u);
}

}  // namespace
