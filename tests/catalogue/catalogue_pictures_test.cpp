// The pictures of a catalogue run: each content is claimed once and written
// into its bundle as it is drawn, after what the bundle held; a bundle takes
// its name only once it is whole, and one that cannot be written is told
// once and keeps the file that was there.
#include "catalogue/catalogue_pictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/json_string.h"
#include "catalogue/picture_bundle.h"
#include "fixtures/test_files.h"
#include "platform/passing_file.h"

namespace fs = std::filesystem;

namespace {

std::string Fingerprint(int bundle, int n) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string f{kDigits[bundle >> 4], kDigits[bundle & 0x0F]};
  f += std::string(30 - std::to_string(n).size(), '0') + std::to_string(n);
  return f;
}

std::string Svg(int n, std::size_t size = 0) {
  return "<svg>" + std::to_string(n) + std::string(size, '-') + "</svg>\n";
}

std::string Entry(const std::string& svg) {
  std::string entry;
  AppendJsonString(entry, svg);
  return entry;
}

// Every picture of the folder's bundles, by fingerprint (as its JSON string);
// the folder holds nothing but whole bundles.
std::map<std::string, std::string> Held(const fs::path& folder) {
  std::map<std::string, std::string> held;
  for (const std::string& name : fixtures::NamesIn(folder / "pictures")) {
    const int b = name.size() == 5 && name.substr(2) == ".js" ? std::stoi(name.substr(0, 2), nullptr, 16) : -1;
    EXPECT_EQ(PictureBundlePath(b), "pictures/" + name) << "not a bundle: " << name;
    std::vector<TBundledPicture> pictures;
    EXPECT_TRUE(ParsePictureBundle(fixtures::ReadFileBytes(folder / "pictures" / name), b, pictures)) << name;
    for (TBundledPicture& p : pictures) EXPECT_TRUE(held.emplace(p.Fingerprint, p.Entry).second) << p.Fingerprint;
  }
  return held;
}

class CataloguePicturesTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(folder_ / "pictures"); }
  void TearDown() override { platform::FailPassingFileStepForTesting(std::nullopt); }

  // Claims and adds one picture; its messages join failures_.
  void Draw(TCataloguePictures& pictures, const std::string& fingerprint, const std::string& svg) {
    ASSERT_TRUE(pictures.Claim(fingerprint)) << fingerprint;
    for (std::string& f : pictures.Add(fingerprint, svg)) failures_.push_back(std::move(f));
  }
  std::string Dir() const { return folder_.Path().string(); }

  fixtures::TempFolder folder_;
  std::vector<std::string> failures_;
};

TEST_F(CataloguePicturesTest, EachContentIsClaimedOnceAndWrittenWholeAfterWhatTheBundleHeld) {
  {
    TCataloguePictures pictures(Dir());
    pictures.ClaimPresent(4);
    for (int n = 0; n < 6; ++n) {
      const std::string f = Fingerprint(n % 2 == 0 ? 0x0a : 0xf3, n);
      Draw(pictures, f, Svg(n));
      EXPECT_FALSE(pictures.Claim(f));
    }
    EXPECT_FALSE(pictures.Claim("zz"));  // no fingerprint: no bundle, nothing to draw
    EXPECT_FALSE(pictures.Claim("0a"));
    EXPECT_TRUE(pictures.Claimed("zz"));
    EXPECT_TRUE(pictures.WriteBundles(3).empty());
  }
  EXPECT_EQ(Held(folder_.Path()).size(), 6u);
  const std::string untouched = fixtures::ReadFileBytes(folder_ / PictureBundlePath(0xf3));

  // A later run claims what the folder holds and adds to it: more than the
  // bundle gathers before it appends, and one picture larger than that.
  // Until the end the old bundle stays as it was.
  TCataloguePictures again(Dir());
  again.ClaimPresent(1);
  EXPECT_TRUE(again.Claimed(Fingerprint(0x0a, 0)));
  EXPECT_FALSE(again.Claim(Fingerprint(0xf3, 5)));
  const std::string old = fixtures::ReadFileBytes(folder_ / PictureBundlePath(0x0a));
  for (int n = 10; n < 40; ++n) Draw(again, Fingerprint(0x0a, n), Svg(n, n == 20 ? 300000 : 5000));
  EXPECT_EQ(fixtures::ReadFileBytes(folder_ / PictureBundlePath(0x0a)), old);
  EXPECT_TRUE(again.WriteBundles(2).empty());
  EXPECT_TRUE(failures_.empty());
  const std::map<std::string, std::string> held = Held(folder_.Path());
  EXPECT_EQ(held.size(), 36u);
  EXPECT_EQ(held.at(Fingerprint(0x0a, 2)), "\"<svg>2</svg>\\n\"");
  EXPECT_EQ(held.at(Fingerprint(0x0a, 20)), Entry(Svg(20, 300000)));
  EXPECT_EQ(held.at(Fingerprint(0x0a, 39)), Entry(Svg(39, 5000)));
  // A bundle that gained nothing is left as it is.
  EXPECT_EQ(fixtures::ReadFileBytes(folder_ / PictureBundlePath(0xf3)), untouched);
}

// A catalogue folder of a Japanese name (its file-system name, UTF-8) takes
// its bundles under that very name, not one read in another code page.
TEST_F(CataloguePicturesTest, AFolderOfAJapaneseNameTakesItsBundles) {
  const fs::path japanese = folder_ / fixtures::Utf8Path("部品カタログ");
  fs::create_directories(japanese / "pictures");
  TCataloguePictures pictures(fixtures::Utf8Of(japanese));
  pictures.ClaimPresent(2);
  Draw(pictures, Fingerprint(0x0a, 1), Svg(1));
  EXPECT_TRUE(pictures.WriteBundles(2).empty());
  EXPECT_TRUE(failures_.empty());
  EXPECT_EQ(Held(japanese).size(), 1u);
  EXPECT_EQ(fixtures::NamesIn(folder_.Path()), (std::vector<std::string>{"pictures", "部品カタログ"}));
}

// Readers on several threads meeting the same contents: each is drawn once,
// and the bundles hold them all whatever the order they came in, and
// whenever the readers that are done write what is pending.
TEST_F(CataloguePicturesTest, ReadersOnThreadsDrawEachContentOnce) {
  TCataloguePictures pictures(Dir());
  std::vector<std::vector<std::string>> failures(4);
  std::vector<int> drawn(4, 0);
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t)
    readers.emplace_back([&, t] {
      for (int i = 0; i < 600; ++i) {
        const int n = t % 2 == 0 ? i : 599 - i;
        const std::string f = Fingerprint(n % 3 == 0 ? 0x11 : 0x22, n);
        if (!pictures.Claim(f)) continue;
        ++drawn[static_cast<std::size_t>(t)];
        std::vector<std::string> unwritten = pictures.Add(f, Svg(n, 400));
        failures[static_cast<std::size_t>(t)].insert(failures[static_cast<std::size_t>(t)].end(), unwritten.begin(),
                                                     unwritten.end());
      }
      // As a reader does once it has no drawing left, while the others
      // still add pictures.
      pictures.FlushPending();
    });
  for (std::thread& r : readers) r.join();
  // A new bundle is made under its name, and is whole only at the end.
  std::vector<TBundledPicture> early;
  EXPECT_FALSE(ParsePictureBundle(fixtures::ReadFileBytes(folder_ / PictureBundlePath(0x11)), 0x11, early));
  EXPECT_EQ(drawn[0] + drawn[1] + drawn[2] + drawn[3], 600);
  for (const std::vector<std::string>& f : failures) EXPECT_TRUE(f.empty());
  EXPECT_TRUE(pictures.WriteBundles(4).empty());
  const std::map<std::string, std::string> held = Held(folder_.Path());
  ASSERT_EQ(held.size(), 600u);
  for (int n = 0; n < 600; ++n) EXPECT_EQ(held.at(Fingerprint(n % 3 == 0 ? 0x11 : 0x22, n)), Entry(Svg(n, 400)));
}

// A bundle that went missing during the run is told: the pictures it held
// were claimed, so this run did not draw them again.
TEST_F(CataloguePicturesTest, ABundleRemovedDuringTheRunIsTold) {
  {
    TCataloguePictures first(Dir());
    Draw(first, Fingerprint(0x42, 1), "<svg/>");
    ASSERT_TRUE(first.WriteBundles(1).empty());
  }
  TCataloguePictures pictures(Dir());
  pictures.ClaimPresent(1);
  fs::remove(folder_ / PictureBundlePath(0x42));
  Draw(pictures, Fingerprint(0x42, 2), "<svg/>");
  Draw(pictures, Fingerprint(0x42, 3), "<svg/>");
  for (std::string& f : pictures.WriteBundles(1)) failures_.push_back(std::move(f));
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_NE(failures_[0].find("pictures/42.js: was damaged or removed; its pictures are drawn again by the next run"),
            std::string::npos)
      << failures_[0];
  EXPECT_EQ(Held(folder_.Path()).size(), 2u);  // the new ones; the next run draws the other again
}

// A bundle whose file cannot be made, appended to or renamed is told once
// (its later pictures are dropped); the file that was there stays as it
// was, no passing file stays, and a bundle that did not fail is written.
// A bundle's file is made only once its pictures outgrow what it gathers
// before it appends (here with a large picture), or when the readers are
// done.
TEST_F(CataloguePicturesTest, ABundleThatCannotBeWrittenIsToldOnceAndKeepsItsFile) {
  enum class When { LargePicture, SecondLarge, Flush, End };
  const struct {
    const char* What;
    platform::PassingFileStep Step;
    When At;
  } cases[] = {
      {"made", platform::PassingFileStep::Open, When::LargePicture},
      {"begun", platform::PassingFileStep::Append, When::LargePicture},
      {"appended to", platform::PassingFileStep::Append, When::SecondLarge},
      {"appended to by a reader that is done", platform::PassingFileStep::Append, When::Flush},  // both fail
      {"renamed", platform::PassingFileStep::Commit, When::End},  // every bundle fails then
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    fs::remove_all(folder_ / "pictures");
    fs::create_directories(folder_ / "pictures");
    failures_.clear();
    {
      TCataloguePictures first(Dir());
      Draw(first, Fingerprint(0x42, 1), "<svg/>");
      ASSERT_TRUE(first.WriteBundles(1).empty());
    }
    const std::string old = fixtures::ReadFileBytes(folder_ / PictureBundlePath(0x42));
    TCataloguePictures pictures(Dir());
    pictures.ClaimPresent(1);
    const auto failingAt = [&](When at) {
      platform::FailPassingFileStepForTesting(c.At == at ? std::optional(c.Step) : std::nullopt);
    };
    Draw(pictures, Fingerprint(0x42, 2), "<svg/>");
    EXPECT_EQ(fixtures::NamesIn(folder_ / "pictures"), std::vector<std::string>{"42.js"});  // no file made yet
    failingAt(When::LargePicture);
    Draw(pictures, Fingerprint(0x42, 3), Svg(3, 100000));
    failingAt(When::SecondLarge);
    Draw(pictures, Fingerprint(0x42, 5), Svg(5, 100000));
    platform::FailPassingFileStepForTesting(std::nullopt);
    Draw(pictures, Fingerprint(0x42, 4), "<svg/>");
    Draw(pictures, Fingerprint(0x07, 1), "<svg/>");
    failingAt(When::Flush);
    pictures.FlushPending();
    failingAt(When::End);
    for (std::string& f : pictures.WriteBundles(1)) failures_.push_back(std::move(f));
    platform::FailPassingFileStepForTesting(std::nullopt);

    std::vector<std::string> told = {"pictures/42.js"};
    const bool both = c.At == When::Flush || c.At == When::End;
    if (both) told.insert(told.begin(), "pictures/07.js");
    ASSERT_EQ(failures_.size(), told.size());
    for (std::size_t i = 0; i < told.size(); ++i)
      EXPECT_NE(failures_[i].find(told[i] + ": the block pictures cannot be written"), std::string::npos)
          << failures_[i];
    EXPECT_EQ(fixtures::ReadFileBytes(folder_ / PictureBundlePath(0x42)), old);
    EXPECT_EQ(Held(folder_.Path()).size(), both ? 1u : 2u);  // 42.js as it was, and 07.js
  }
}

}  // namespace
