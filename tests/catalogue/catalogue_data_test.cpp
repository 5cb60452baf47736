// The catalogue's cards: one per listed name's bytes, variants told apart by
// content, every definition's site with its placements and used mark; its
// JSON, and that JSON made safe inside the page's script element.
#include "catalogue/catalogue_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "catalogue/catalogue_page.h"
#include "catalogue/catalogue_read.h"
#include "fixtures/drawing_writer.h"
#include "fixtures/test_files.h"
#include "platform/codepage.h"
#include "support/Func_.h"

namespace fx = fixtures;

namespace {

std::vector<TCatalogueDefinition> Catalogued(const fx::DrawingBody& body) {
  const auto file = fx::WriteJww(700, body);
  TJwwData r;
  EXPECT_TRUE(r.LoadFromBytes(file.Bytes.data(), file.Bytes.size()));
  return CatalogueDefinitions(r);
}

const std::string kDoor = "\x94\xE0";    // 扉
const std::string kWindow = "\x91\x8B";  // 窓

TEST(CatalogueRead, PlacementsUsedMarksFingerprintsAndListedNames) {
  // P (5) placed twice, holding Q (7) once: Q is placed twice, at depth 1.
  // R inserts P but nothing places R, so R is unused; U is unused too.
  // S is P's content under another number: one fingerprint.
  fx::DrawingBody body;
  body.Entities = {fx::Insertion(5, 0, 0), fx::Insertion(5, 10, 0)};
  body.Definitions = {fx::Definition(5, "P", {fx::Line(0, 0, 1, 1), fx::Insertion(7)}),
                      fx::Definition(7, "Q@@SFIGORGFLAG123", {fx::Arc(0, 0, 1)}),
                      fx::Definition(8, "R", {fx::Insertion(5)}), fx::Definition(9, "U", {fx::Line(0, 0, 2, 2)}),
                      fx::Definition(11, "S", {fx::Line(0, 0, 1, 1), fx::Insertion(7)})};
  const std::vector<TCatalogueDefinition> defs = Catalogued(body);
  ASSERT_EQ(defs.size(), 5u);
  struct Expected {
    const char* Name;
    bool Used;
    std::int32_t Insertions;
  };
  const Expected expected[] = {{"P", true, 2}, {"Q", true, 2}, {"R", false, 0}, {"U", false, 0}, {"S", false, 0}};
  for (std::size_t i = 0; i < defs.size(); ++i) {
    SCOPED_TRACE(expected[i].Name);
    EXPECT_EQ(defs[i].Index, static_cast<std::int32_t>(i));
    EXPECT_EQ(defs[i].Name, expected[i].Name);
    EXPECT_EQ(defs[i].Used, expected[i].Used);
    EXPECT_EQ(defs[i].Insertions, expected[i].Insertions);
    EXPECT_EQ(defs[i].Fingerprint.size(), 32u);
  }
  EXPECT_EQ(defs[0].Fingerprint, defs[4].Fingerprint);
  EXPECT_NE(defs[0].Fingerprint, defs[3].Fingerprint);
}

TEST(CatalogueRead, ACycleIsMarkedAndStillCounted) {
  fx::DrawingBody body;
  body.Entities = {fx::Insertion(1)};
  body.Definitions = {fx::Definition(1, "A", {fx::Insertion(2)}), fx::Definition(2, "B", {fx::Insertion(1)})};
  const std::vector<TCatalogueDefinition> defs = Catalogued(body);
  ASSERT_EQ(defs.size(), 2u);
  EXPECT_TRUE(defs[0].Cyclic);
  EXPECT_TRUE(defs[1].Cyclic);
  EXPECT_TRUE(defs[0].Used);
  EXPECT_GE(defs[0].Insertions, 1);
  EXPECT_GE(defs[1].Insertions, 1);
}

TCatalogueDefinition Def(std::int32_t index, std::string name, std::string fingerprint, bool used = true,
                         std::int32_t insertions = 1) {
  TCatalogueDefinition d;
  d.Index = index;
  d.Name = std::move(name);
  d.Fingerprint = std::move(fingerprint);
  d.Used = used;
  d.Insertions = insertions;
  return d;
}

TEST(Catalogue, OneCardPerNameBytesWithItsVariantsAndSites) {
  TCatalogue catalogue;
  catalogue.Add({"/lib/a.jww",
                 "a.jww",
                 true,
                 0,
                 {Def(0, kDoor, "f1"), Def(1, kWindow, "w1", false, 0), Def(2, "ABC", "x"), Def(3, kDoor, "f1")}});
  catalogue.Add(
      {"/lib/b.jws", "b.jws", true, 0, {Def(0, kWindow, "w2", true, 3), Def(1, "\x82\x60\x82\x61\x82\x62", "x")}});
  catalogue.Add({"/lib/c.jww", "c.jww", false, 99, {Def(0, kWindow, "w1", true, 1)}});

  const std::vector<TCatalogueCard>& cards = catalogue.Cards();
  ASSERT_EQ(cards.size(), 4u);  // 扉, 窓, ABC and ＡＢＣ: names are told apart by their bytes
  EXPECT_EQ(cards[0].Name, kDoor);
  ASSERT_EQ(cards[0].Variants.size(), 1u);
  EXPECT_EQ(cards[0].Variants[0].Definitions, 2u);
  ASSERT_EQ(cards[0].Sites.size(), 2u);  // defined twice in one drawing
  EXPECT_EQ(cards[0].Sites[1].Index, 3);

  const TCatalogueCard& window = cards[1];
  ASSERT_EQ(window.Variants.size(), 2u);
  EXPECT_EQ(window.Variants[0].Fingerprint, "w1");
  EXPECT_EQ(window.Variants[0].Definitions, 2u);
  EXPECT_EQ(window.Variants[1].Fingerprint, "w2");
  ASSERT_EQ(window.Sites.size(), 3u);
  EXPECT_EQ(window.Sites[0].Drawing, 0u);
  EXPECT_FALSE(window.Sites[0].Used);
  EXPECT_EQ(window.Sites[1].Drawing, 1u);
  EXPECT_EQ(window.Sites[1].Variant, 1u);
  EXPECT_EQ(window.Sites[1].Insertions, 3);
  EXPECT_EQ(window.Sites[2].Drawing, 2u);
  EXPECT_EQ(window.Sites[2].Variant, 0u);
  EXPECT_EQ(cards[2].Name, "ABC");
  EXPECT_EQ(cards[3].Name, "\x82\x60\x82\x61\x82\x62");
}

// A library of many names, each with many contents: every card and variant
// is found again however large its table has grown, in the order first met.
TEST(Catalogue, ManyNamesAndContentsKeepTheirCardsAndVariants) {
  TCatalogue catalogue;
  struct TExpected {
    std::vector<std::string> Variants;
    std::vector<std::size_t> SiteVariants;
  };
  std::vector<std::string> names;
  std::map<std::string, TExpected> expected;
  for (int d = 0; d < 400; ++d) {
    std::vector<TCatalogueDefinition> defs;
    for (int i = 0; i < 10; ++i) {
      const int n = (d * 10 + i) * 7919 % 1500;
      const std::string name = "part " + std::to_string(n);
      const std::string fingerprint = "content " + std::to_string((d + i) % (1 + n % 9));
      defs.push_back(Def(i, name, fingerprint));
      if (!expected.count(name)) names.push_back(name);
      TExpected& e = expected[name];
      const auto known = std::find(e.Variants.begin(), e.Variants.end(), fingerprint);
      e.SiteVariants.push_back(static_cast<std::size_t>(known - e.Variants.begin()));
      if (known == e.Variants.end()) e.Variants.push_back(fingerprint);
    }
    catalogue.Add({"/lib/" + std::to_string(d) + ".jww", std::to_string(d) + ".jww", true, 0, std::move(defs)});
  }
  const std::vector<TCatalogueCard>& cards = catalogue.Cards();
  ASSERT_EQ(cards.size(), names.size());
  for (std::size_t c = 0; c < cards.size(); ++c) {
    SCOPED_TRACE(names[c]);
    ASSERT_EQ(cards[c].Name, names[c]);
    const TExpected& e = expected.at(names[c]);
    ASSERT_EQ(cards[c].Variants.size(), e.Variants.size());
    for (std::size_t v = 0; v < e.Variants.size(); ++v) EXPECT_EQ(cards[c].Variants[v].Fingerprint, e.Variants[v]);
    ASSERT_EQ(cards[c].Sites.size(), e.SiteVariants.size());
    for (std::size_t s = 0; s < e.SiteVariants.size(); ++s) EXPECT_EQ(cards[c].Sites[s].Variant, e.SiteVariants[s]);
  }
}

TEST(Catalogue, JsonShowsNamesAsTheListerDoesAndKeepsTheirBytesAndKeys) {
  const std::string unmappable = "bad\xFD\x82";
  TCatalogue catalogue;
  catalogue.Add({"/lib/\x83\x68\x83\x41.jww",
                 "\x83\x68\x83\x41.jww",
                 false,
                 1234,
                 {Def(0, unmappable, "aa", false, 0), Def(1, "ab c", "bb")}});
  const nlohmann::json doc = nlohmann::json::parse(CatalogueJson(catalogue, true, "tessaro-cli test"));
  EXPECT_EQ(doc["format"], 1);
  EXPECT_EQ(doc["drawings"][0]["path"], "/lib/ドア.jww");
  EXPECT_EQ(doc["drawings"][0]["loaded"], false);
  EXPECT_EQ(doc["drawings"][0]["stopped_at"], 1234);
  const auto& bad = doc["blocks"][0];
  EXPECT_EQ(bad["name"], platform::Cp932ToUtf8(unmappable));
  EXPECT_EQ(bad["name_cp932"], "626164fd82");
  EXPECT_EQ(bad["variants"][0]["picture"], "pictures/aa.js");  // the bundle of its fingerprint
  EXPECT_EQ(bad["definitions"][0]["used"], false);
  // "ab c" has the key ＡＢＣ: the space dropped, the letters full-width capitals.
  EXPECT_EQ(doc["blocks"][1]["key"], "826082618262");
  const nlohmann::json plain = nlohmann::json::parse(CatalogueJson(catalogue, false, "x"));
  EXPECT_FALSE(plain["blocks"][0]["variants"][0].contains("picture"));
}

// Written in slices on several threads, the data is the text one thread
// writes, for lists shorter and longer than the threads, and so is what is
// handed on while it is made.
TEST(Catalogue, JsonIsTheSameOnAnyNumberOfThreads) {
  for (const int drawings : {0, 1, 3, 40}) {
    TCatalogue catalogue;
    for (int d = 0; d < drawings; ++d) {
      std::vector<TCatalogueDefinition> defs;
      for (int i = 0; i < 1 + d % 5; ++i)
        defs.push_back(Def(i, "name " + std::to_string((d * 7 + i) % 13), "f" + std::to_string(d % 3), i % 2 == 0));
      catalogue.Add({"/lib/" + std::to_string(d) + ".jww", std::to_string(d) + ".jww", d % 4 != 0, 9, defs});
    }
    const std::string one = CatalogueJson(catalogue, true, "x", 1);
    EXPECT_NO_THROW(nlohmann::json::parse(one)) << drawings;
    for (const unsigned threads : {2u, 7u, 64u}) {
      EXPECT_EQ(CatalogueJson(catalogue, true, "x", threads), one) << threads;
      // Handed on as they are made, the pieces come in order, each once.
      std::string handed;
      std::size_t marks = 0;
      const TJsonPieces pieces = CatalogueJsonPieces(
          catalogue, true, "x", threads, [&](std::span<const std::string_view> run, std::span<const char> free) {
            EXPECT_EQ(run.size(), free.size());
            for (const std::string_view piece : run) handed += piece;
            marks += free.size();
          });
      EXPECT_EQ(pieces.Joined(), one) << threads;
      EXPECT_EQ(handed, one) << threads;
      EXPECT_EQ(marks, pieces.Pieces.size()) << threads;
    }
  }
}

TEST(CataloguePage, JsonInsideTheScriptElementCannotEndItAndReadsTheSame) {
  const char* const names[] = {"</script><script>alert(1)</script>",
                               "<!--",
                               "<img src=x onerror=alert(1)>",
                               "a&amp;b",
                               "]]>",
                               "\"quoted\" \\ back",
                               "</SCRIPT >",
                               "ctl\x01\x1f\x7f"};
  TCatalogue catalogue;
  std::vector<TCatalogueDefinition> defs;
  for (const char* name : names) defs.push_back(Def(static_cast<std::int32_t>(defs.size()), name, "ff"));
  catalogue.Add({"/</script>/x.jww", "x.jww", true, 0, defs});
  const std::string json = CatalogueJson(catalogue, true, "x");
  const std::string safe = JsonForScriptElement(json);
  EXPECT_EQ(safe.find('<'), std::string::npos);
  EXPECT_EQ(safe.find('>'), std::string::npos);
  EXPECT_EQ(safe.find('&'), std::string::npos);
  EXPECT_EQ(nlohmann::json::parse(safe), nlohmann::json::parse(json));
  const nlohmann::json doc = nlohmann::json::parse(safe);
  for (std::size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(doc["blocks"][i]["name"], names[i]);
}

// The page made from the data in pieces is the page made from the joined
// data, byte for byte, whether or not a piece holds a character that the
// script element must not see.
TEST(CataloguePage, ThePageFromPiecesIsThePageFromTheWholeData) {
  TCatalogue catalogue;
  for (int d = 0; d < 30; ++d)
    catalogue.Add({"/lib/" + std::to_string(d) + (d == 17 ? "</script>.jww" : ".jww"),
                   std::to_string(d) + ".jww",
                   true,
                   0,
                   {Def(0, d == 23 ? "a&b<c>" : "part " + std::to_string(d % 7), "f" + std::to_string(d))}});
  const TJsonPieces pieces = CatalogueJsonPieces(catalogue, true, "x", 8);
  ASSERT_GT(pieces.Pieces.size(), 4u);
  const fx::TempFolder folder;
  // The page's folder of a Japanese name takes it under that very name.
  const std::filesystem::path whole = folder / "whole", parts = folder / fx::Utf8Path("部品カタログ");
  std::filesystem::create_directories(whole);
  std::filesystem::create_directories(parts);
  EXPECT_TRUE(WriteCataloguePage(fx::Utf8Of(whole), pieces.Joined(), "{\"k\":\"<&>\"}").empty());
  EXPECT_TRUE(WriteCataloguePage(fx::Utf8Of(parts), pieces, "{\"k\":\"<&>\"}").empty());
  EXPECT_TRUE(CatalogueFolderIsFree(fx::Utf8Of(parts)));  // it holds this program's page
  // Written while the data is made, run by run as it is handed on.
  const std::filesystem::path streamed = folder / "streamed";
  std::filesystem::create_directories(streamed);
  {
    TCataloguePageFile file(fx::Utf8Of(streamed), "{\"k\":\"<&>\"}");
    CatalogueJsonPieces(catalogue, true, "x", 8,
                        [&](std::span<const std::string_view> run, std::span<const char> free) {
                          EXPECT_FALSE(std::filesystem::exists(streamed / "index.html"));
                          file.AppendData(run, free);
                        });
    EXPECT_TRUE(file.Finish().empty());
  }
  EXPECT_EQ(fx::NamesIn(folder.Path()), (std::vector<std::string>{"streamed", "whole", "部品カタログ"}));
  const std::string page = fx::ReadFileBytes(parts / "index.html");
  EXPECT_EQ(page, fx::ReadFileBytes(whole / "index.html"));
  EXPECT_EQ(page, fx::ReadFileBytes(streamed / "index.html"));
  EXPECT_EQ(page.find("</script>.jww"), std::string::npos);
  EXPECT_EQ(page.find("a&b<c>"), std::string::npos);
  EXPECT_NE(page.find(JsonForScriptElement(pieces.Joined())), std::string::npos);
}

// The page waits for what it shows (the pictures' bundles): until the wait
// returns, the folder holds its script and style sheet but no page.
TEST(CataloguePage, ThePageTakesItsNameOnlyAfterTheWait) {
  TCatalogue catalogue;
  catalogue.Add({"/lib/a.jww", "a.jww", true, 0, {Def(0, "part", "ff")}});
  const fx::TempFolder folder;
  bool waited = false;
  const auto wait = [&] {
    waited = true;
    EXPECT_FALSE(std::filesystem::exists(folder / "index.html"));
    EXPECT_TRUE(std::filesystem::exists(folder / "catalogue.js"));
  };
  EXPECT_TRUE(
      WriteCataloguePage(fx::Utf8Of(folder.Path()), CatalogueJsonPieces(catalogue, true, "x"), "{}", wait).empty());
  EXPECT_TRUE(waited);
  EXPECT_NE(fx::ReadFileBytes(folder / "index.html").find("a.jww"), std::string::npos);
  EXPECT_EQ(fx::NamesIn(folder.Path()), (std::vector<std::string>{"catalogue.css", "catalogue.js", "index.html"}));
}

}  // namespace
