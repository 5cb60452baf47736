// The catalogue's picture bundles: the text written is read back as the same
// pictures in the same order; a text that is not a whole, well-formed bundle
// of its number is refused, however it was damaged.
#include "catalogue/picture_bundle.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "catalogue/json_string.h"

namespace {

// Builds small bundles out of two fixed pictures and puts them through both forms of
// ParsePictureBundle, the one that gives whole pictures and the one that gives only fingerprints.
// TwoPictures joins head, picture lines and tail into the text both tests start from, and Picture
// gives the entry expected back, escaped by the same AppendJsonString. One test goes from pictures
// to text and back again; the other cuts or rewrites that text and expects both forms to refuse
// it.
TBundledPicture Picture(const std::string& fingerprint, const std::string& svg) {
  TBundledPicture p{fingerprint, {}};
  AppendJsonString(p.Entry, svg);
  return p;
}

// Both fingerprints begin with "ab", so they belong to the same bundle, 0xab; kB also carries a
// suffix after its 32 digits.
const std::string kA = "ab" + std::string(30, '1');
const std::string kB = "ab" + std::string(30, '0') + "-cyclic";
// Quotes, a backslash, line ends, a control byte and a name that would end
// a script, in the SVG texts.
const std::string kSvgA = "<svg>\"a\"\n<title>&lt;/script&gt;</title>\\</svg>\n";
// The escape \x01 ends at '<', which is no hex digit; a letter from a to f there would be taken
// into it.
const std::string kSvgB = "<svg>\x01</script>\xE6\x89\x89</svg>";

// Two pictures, line by line as the run writes them.
std::string TwoPictures() {
  std::string text(kPictureBundleHead);
  AppendBundledPicture(text, kA, kSvgA);
  AppendBundledPicture(text, kB, kSvgB);
  return text + std::string(kPictureBundleTail);
}

TEST(PictureBundle, IsReadBackAsTheSamePicturesInTheirOrder) {
  EXPECT_EQ(PictureBundleIndex(kA), 0xab);
  EXPECT_EQ(PictureBundleIndex("0f"), 0x0f);
  EXPECT_EQ(PictureBundleIndex("x0"), -1);
  EXPECT_EQ(PictureBundleIndex(""), -1);
  EXPECT_EQ(PictureBundlePath(0xab), "pictures/ab.js");
  EXPECT_EQ(PictureBundlePath(0x05), "pictures/05.js");

  const std::string text = TwoPictures();
  // The inner find gives the end of the first line and the outer one the end of the second, so the
  // head and the first picture's line are compared byte for byte.
  EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1),
            "tessaroPictures([\n[\"" + kA + "\",\"<svg>\\\"a\\\"\\n<title>&lt;/script&gt;</title>\\\\</svg>\\n\"],\n");
  std::vector<TBundledPicture> read;
  ASSERT_TRUE(ParsePictureBundle(text, 0xab, read));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].Fingerprint, kA);
  // Entry holds the picture as a quoted, escaped JSON string, not as the raw SVG.
  EXPECT_EQ(read[0].Entry, Picture(kA, kSvgA).Entry);
  EXPECT_EQ(read[1].Fingerprint, kB);
  EXPECT_EQ(read[1].Entry, Picture(kB, kSvgB).Entry);
  EXPECT_EQ(PictureBundleText(read), text);
  std::vector<std::string_view> fingerprints;
  ASSERT_TRUE(ParsePictureBundle(text, 0xab, fingerprints));
  EXPECT_EQ(fingerprints, (std::vector<std::string_view>{kA, kB}));
  // read still holds two pictures here, so a bundle of none must also empty it.
  ASSERT_TRUE(ParsePictureBundle(PictureBundleText({}), 0xab, read));
  EXPECT_TRUE(read.empty());
}

TEST(PictureBundle, ATextThatIsNotAWholeBundleIsRefused) {
  const std::string text = TwoPictures();
  std::vector<TBundledPicture> read;
  // Cut short anywhere, as a killed writer without the rename would leave it.
  std::vector<std::string_view> fingerprints;
  for (std::size_t n = 0; n < text.size(); ++n) {
    EXPECT_FALSE(ParsePictureBundle(text.substr(0, n), 0xab, read)) << n;
    EXPECT_FALSE(ParsePictureBundle(text.substr(0, n), 0xab, fingerprints)) << n;
  }
  // The last cut lacks only the final byte, so a failure must not leave behind the pictures read
  // before it.
  EXPECT_TRUE(read.empty());
  EXPECT_TRUE(fingerprints.empty());
  // first is where the first picture's line starts and second where the next line does; a case
  // built from head and rest changes only what stands between them.
  const std::size_t first = text.find('\n') + 1, second = text.find('\n', first) + 1;
  const std::string head = text.substr(0, first), rest = text.substr(second);
  const std::string pair = "[\"" + kA + "\",";
  // Bundle is the number asked for, so an undamaged text can be refused too. In the case "ab\"]
  // the backslash takes the closing quote, and the string runs on into the line end.
  const struct {
    const char* What;
    std::string Text;
    int Bundle;
  } cases[] = {
      {"another bundle's number", text, 0xac},
      {"a picture that ends its string and runs script", head + pair + "\"x\"]);alert(1);//\"],\n" + rest, 0xab},
      {"a fingerprint that ends early", head + "[\"" + kA + "\"]);alert(1);//\",\"x\"],\n" + rest, 0xab},
      {"a raw control character", head + pair + "\"a\tb\"],\n" + rest, 0xab},
      {"an unknown escape", head + pair + "\"a\\qb\"],\n" + rest, 0xab},
      {"an escape of the closing quote", head + pair + "\"ab\\\"],\n" + rest, 0xab},
      {"a \\u escape cut short", head + pair + "\"ab\\u12\"],\n" + rest, 0xab},
      {"a \\u escape of no hex digits", head + pair + "\"ab\\u12g4\"],\n" + rest, 0xab},
      {"a raw quote far into the picture", head + pair + "\"" + std::string(40, 'a') + "\"b\"],\n" + rest, 0xab},
      {"a raw control character far into it", head + pair + "\"" + std::string(37, 'a') + "\x01\"],\n" + rest, 0xab},
      {"a line without its comma", head + pair + "\"a\"]\n" + rest, 0xab},
      {"a line of three", head + pair + "\"a\",\"b\"],\n" + rest, 0xab},
      {"a fingerprint that is none", head + "[\"ab" + std::string(29, '1') + "z\",\"a\"],\n" + rest, 0xab},
      {"a fingerprint of upper-case digits", head + "[\"AB" + std::string(30, '1') + "\",\"a\"],\n" + rest, 0xab},
      {"a fingerprint of another bundle", head + "[\"ac" + std::string(30, '1') + "\",\"a\"],\n" + rest, 0xab},
      {"an empty line", head + "\n" + text.substr(first), 0xab},
      {"something after the end", text + "alert(1);\n", 0xab},
      {"another head", "alert([\n" + text.substr(first), 0xab},
      {"the earlier form, fingerprints first",
       "tessaroPictures([\"" + kA + "\"], [\n" + Picture(kA, kSvgA).Entry + ",\n]);\n", 0xab},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(ParsePictureBundle(c.Text, c.Bundle, read)) << c.What;
    EXPECT_TRUE(read.empty()) << c.What;
    EXPECT_FALSE(ParsePictureBundle(c.Text, c.Bundle, fingerprints)) << c.What;
  }
}

}  // namespace
