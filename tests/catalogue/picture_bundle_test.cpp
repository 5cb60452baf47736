// The catalogue's picture bundles: the text written is read back as the same
// pictures, ordered by fingerprint; a text that is not a whole, well-formed
// bundle of its number is refused, however it was damaged.
#include "catalogue/picture_bundle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/json_string.h"

namespace {

TBundledPicture Picture(const std::string& fingerprint, const std::string& svg) {
  TBundledPicture p{fingerprint, {}};
  AppendJsonString(p.Entry, svg);
  return p;
}

const std::string kA = "ab" + std::string(30, '1');
const std::string kB = "ab" + std::string(30, '0') + "-cyclic";

std::string TwoPictures() {
  // Quotes, a backslash, line ends, a control byte and a name that would
  // end a script, in the SVG texts.
  return PictureBundleText({Picture(kA, "<svg>\"a\"\n<title>&lt;/script&gt;</title>\\</svg>\n"),
                            Picture(kB, "<svg>\x01</script>\xE6\x89\x89</svg>")});
}

TEST(PictureBundle, IsReadBackAsTheSamePicturesOrderedByFingerprint) {
  EXPECT_EQ(PictureBundleIndex(kA), 0xab);
  EXPECT_EQ(PictureBundleIndex("0f"), 0x0f);
  EXPECT_EQ(PictureBundleIndex("x0"), -1);
  EXPECT_EQ(PictureBundleIndex(""), -1);
  EXPECT_EQ(PictureBundlePath(0xab), "pictures/ab.js");
  EXPECT_EQ(PictureBundlePath(0x05), "pictures/05.js");

  const std::string text = TwoPictures();
  EXPECT_EQ(text.substr(0, text.find('\n')), "tessaroPictures([\"" + kB + "\",\"" + kA + "\"], [");
  std::vector<TBundledPicture> read;
  ASSERT_TRUE(ParsePictureBundle(text, 0xab, read));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].Fingerprint, kB);
  EXPECT_EQ(read[1].Fingerprint, kA);
  EXPECT_EQ(read[1].Entry, Picture(kA, "<svg>\"a\"\n<title>&lt;/script&gt;</title>\\</svg>\n").Entry);
  EXPECT_EQ(PictureBundleText(read), text);
  ASSERT_TRUE(ParsePictureBundle(PictureBundleText({}), 0xab, read));
  EXPECT_TRUE(read.empty());
}

TEST(PictureBundle, ATextThatIsNotAWholeBundleIsRefused) {
  const std::string text = TwoPictures();
  std::vector<TBundledPicture> read;
  // Cut short anywhere, as a killed writer without the rename would leave it.
  for (std::size_t n = 0; n < text.size(); ++n)
    EXPECT_FALSE(ParsePictureBundle(text.substr(0, n), 0xab, read)) << n;
  const std::size_t first = text.find('\n') + 1, second = text.find('\n', first) + 1;
  const struct {
    const char* What;
    std::string Text;
    int Bundle;
  } cases[] = {
      {"another bundle's number", text, 0xac},
      {"a picture line that ends its string and runs script",
       text.substr(0, first) + "\"x\"]);alert(1);//\"," + text.substr(second - 1), 0xab},
      {"a raw control character", text.substr(0, first) + "\"a\tb\"," + text.substr(second - 1), 0xab},
      {"an unknown escape", text.substr(0, first) + "\"a\\qb\"," + text.substr(second - 1), 0xab},
      {"a picture missing", text.substr(0, first) + text.substr(second), 0xab},
      {"a picture too many", text.substr(0, second) + text.substr(first), 0xab},
      {"something after the end", text + "alert(1);\n", 0xab},
      {"a fingerprint that is none", "tessaroPictures([\"abzz\"], [\n\"\",\n]);\n", 0xab},
      {"another head", "alert([\"" + kA + "\"], [\n\"\",\n]);\n", 0xab},
  };
  for (const auto& c : cases) EXPECT_FALSE(ParsePictureBundle(c.Text, c.Bundle, read)) << c.What;
}

}  // namespace
