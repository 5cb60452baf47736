// The pictures of a catalogue run: each content is claimed once, held and
// written into its bundle with what the bundle held; with little memory
// allowed a bundle is written out as it grows and still ends up whole.
#include "catalogue/catalogue_pictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fixtures/test_files.h"

namespace fs = std::filesystem;

namespace {

std::string Fingerprint(int bundle, int n) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string f{kDigits[bundle >> 4], kDigits[bundle & 0x0F]};
  f += std::string(30 - std::to_string(n).size(), '0') + std::to_string(n);
  return f;
}

// Every picture of the folder's bundles, by fingerprint (as its JSON string).
std::map<std::string, std::string> Held(const fs::path& folder) {
  std::map<std::string, std::string> held;
  for (int b = 0; b < 256; ++b) {
    const fs::path path = folder / PictureBundlePath(b);
    if (!fs::exists(path)) continue;
    std::vector<TBundledPicture> pictures;
    EXPECT_TRUE(ParsePictureBundle(fixtures::ReadFileBytes(path), b, pictures)) << path;
    for (TBundledPicture& p : pictures) EXPECT_TRUE(held.emplace(p.Fingerprint, p.Entry).second) << p.Fingerprint;
  }
  return held;
}

TEST(CataloguePictures, EachContentIsClaimedOnceAndKeptInItsBundle) {
  const fixtures::TempFolder folder;
  // Held to the end, and written out at every picture.
  for (const std::size_t heldBytes : {std::size_t{256} << 20, std::size_t{1}}) {
    SCOPED_TRACE(heldBytes);
    fs::remove_all(folder / "pictures");
    fs::create_directories(folder / "pictures");
    {
      TCataloguePictures pictures(folder.Path().string(), heldBytes);
      pictures.ClaimPresent(4);
      for (int n = 0; n < 6; ++n) {
        const std::string f = Fingerprint(n % 2 == 0 ? 0x0a : 0xf3, n);
        ASSERT_TRUE(pictures.Claim(f));
        EXPECT_FALSE(pictures.Claim(f));
        EXPECT_TRUE(pictures.Add(f, "<svg>" + std::to_string(n) + "</svg>\n").empty());
      }
      EXPECT_FALSE(pictures.Claim("zz"));  // no fingerprint: no bundle, nothing to draw
      EXPECT_TRUE(pictures.Claimed("zz"));
      EXPECT_TRUE(pictures.WriteBundles(3).empty());
    }
    EXPECT_EQ(Held(folder.Path()).size(), 6u);
    // A later run claims what the folder holds and adds to it.
    TCataloguePictures again(folder.Path().string(), heldBytes);
    again.ClaimPresent(1);
    EXPECT_TRUE(again.Claimed(Fingerprint(0x0a, 0)));
    EXPECT_FALSE(again.Claim(Fingerprint(0xf3, 5)));
    ASSERT_TRUE(again.Claim(Fingerprint(0x0a, 9)));
    EXPECT_TRUE(again.Add(Fingerprint(0x0a, 9), "<svg>9</svg>").empty());
    EXPECT_TRUE(again.WriteBundles(2).empty());
    const std::map<std::string, std::string> held = Held(folder.Path());
    EXPECT_EQ(held.size(), 7u);
    EXPECT_EQ(held.at(Fingerprint(0x0a, 2)), "\"<svg>2</svg>\\n\"");
  }
}

// A bundle that went missing during the run is told: the pictures it held
// were claimed, so this run did not draw them again.
TEST(CataloguePictures, ABundleRemovedDuringTheRunIsTold) {
  const fixtures::TempFolder folder;
  fs::create_directories(folder / "pictures");
  {
    TCataloguePictures first(folder.Path().string());
    ASSERT_TRUE(first.Claim(Fingerprint(0x42, 1)));
    first.Add(Fingerprint(0x42, 1), "<svg/>");
    ASSERT_TRUE(first.WriteBundles(1).empty());
  }
  TCataloguePictures pictures(folder.Path().string());
  pictures.ClaimPresent(1);
  fs::remove(folder / PictureBundlePath(0x42));
  ASSERT_TRUE(pictures.Claim(Fingerprint(0x42, 2)));
  pictures.Add(Fingerprint(0x42, 2), "<svg/>");
  const std::vector<std::string> failures = pictures.WriteBundles(1);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("pictures/42.js: was damaged or removed"), std::string::npos) << failures[0];
  EXPECT_EQ(Held(folder.Path()).size(), 1u);  // the new one; the next run draws the other again
}

}  // namespace
