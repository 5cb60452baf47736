// tessaro-cli --catalogue DIR and --catalogue-json FILE end to end: the rows
// stay those of a plain listing, the data is the same with any number of
// jobs, one safe picture per content, the row limit bounds the catalogue,
// and a catalogue that cannot be written is told.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include "../preview/svg_xml_check.h"
#include "catalogue/picture_bundle.h"
#include "fixtures/drawing_writer.h"
#include "fixtures/test_files.h"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

struct CatalogueRun {
  int Status = -1;
  std::string Out, Err;
};

class CatalogueCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two drawings: 扉 the same in both under two numbers, 窓 drifted, a
    // hostile name, and a drawing cut short inside its definitions.
    DrawingBody first;
    first.Entities = {Insertion(1), Insertion(1, 5, 0)};
    first.Definitions = {Definition(1, "\x94\xE0", {Line(0, 0, 10, 0), Arc(0, 0, 3)}),
                         Definition(2, "\x91\x8B", {Line(0, 0, 30, 0)}),
                         Definition(3, "</script><img src=x onerror=alert(1)>", {Line(0, 0, 1, 1)})};
    DrawingBody second;
    second.Entities = {Insertion(2)};
    second.Definitions = {Definition(2, "\x94\xE0", {Line(0, 0, 10, 0), Arc(0, 0, 3)}),
                          Definition(6, "\x91\x8B", {Line(0, 0, 30, 1)})};
    const WrittenDrawing a = WriteJww(700, first), b = WriteJws(700, second);
    WriteFileBytes(folder_ / "lib" / "a.jww", std::string(a.Bytes.begin(), a.Bytes.end()));
    WriteFileBytes(folder_ / "lib" / "sub" / "b.jws", std::string(b.Bytes.begin(), b.Bytes.end()));
    const std::vector<std::uint8_t> cut = a.Prefix(a.Layout.Definition[1].Name + 1);
    WriteFileBytes(folder_ / "lib" / "sub" / "cut.jww", std::string(cut.begin(), cut.end()));
  }

  CatalogueRun Cli(const std::string& args) {
    const fs::path out = folder_ / "stdout", err = folder_ / "stderr";
    const std::string command = "cd '" + folder_.Path().string() + "' && '" + TESSARO_CLI_PATH + "' " + args + " >'" +
                                out.string() + "' 2>'" + err.string() + "' </dev/null";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFileBytes(out), ReadFileBytes(err)};
  }

  nlohmann::json Json(const std::string& name) { return nlohmann::json::parse(ReadFileBytes(folder_ / name)); }

  TempFolder folder_;
};

TEST_F(CatalogueCliTest, RowsStayThoseOfAPlainListingAndTheDataIsTheSameWithAnyJobs) {
  const CatalogueRun plain = Cli("-r lib");
  ASSERT_EQ(plain.Status, 1) << plain.Err;  // the cut drawing
  for (const char* jobs : {"1", "4"}) {
    SCOPED_TRACE(jobs);
    const CatalogueRun run = Cli(std::string("-r --jobs ") + jobs + " --catalogue out" + jobs +
                                 " --catalogue-json out" + jobs + ".json lib");
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, plain.Out);
    EXPECT_EQ(run.Err, plain.Err);
  }
  EXPECT_EQ(ReadFileBytes(folder_ / "out1.json"), ReadFileBytes(folder_ / "out4.json"));
  EXPECT_EQ(ReadFileBytes(folder_ / "out1" / "index.html"), ReadFileBytes(folder_ / "out4" / "index.html"));

  const nlohmann::json doc = Json("out1.json");
  ASSERT_EQ(doc["drawings"].size(), 3u);
  EXPECT_EQ(doc["drawings"][2]["file"], "cut.jww");
  EXPECT_EQ(doc["drawings"][2]["loaded"], false);
  EXPECT_TRUE(doc["drawings"][2].contains("stopped_at"));
  std::map<std::string, nlohmann::json> blocks;
  for (const auto& b : doc["blocks"]) blocks[b["name"]] = b;
  ASSERT_TRUE(blocks.count("扉") && blocks.count("窓"));
  EXPECT_EQ(blocks["扉"]["variants"].size(), 1u);
  EXPECT_EQ(blocks["窓"]["variants"].size(), 2u);  // drifted in b.jws
  // 扉: placed twice in a.jww, once in b.jws, and defined in the cut drawing
  // before reading stopped.
  const auto& door = blocks["扉"]["definitions"];
  ASSERT_GE(door.size(), 2u);
  EXPECT_EQ(door[0]["insertions"], 2);
  EXPECT_EQ(door[1]["insertions"], 1);
  EXPECT_EQ(blocks["窓"]["definitions"][0]["used"], false);
  EXPECT_TRUE(blocks.count("</script><img src=x onerror=alert(1)>"));
}

// Every bundle of a catalogue's folder: its file (relative to the folder)
// and its pictures, each a well-formed SVG.
std::map<std::string, std::vector<TBundledPicture>> Bundles(const fs::path& folder) {
  std::map<std::string, std::vector<TBundledPicture>> bundles;
  for (const auto& e : fs::directory_iterator(folder / "pictures")) {
    const std::string relative = fs::relative(e.path(), folder).generic_string();
    std::smatch digits;
    EXPECT_TRUE(std::regex_match(relative, digits, std::regex("pictures/([0-9a-f]{2})\\.js"))) << relative;
    std::vector<TBundledPicture> pictures;
    EXPECT_TRUE(ParsePictureBundle(ReadFileBytes(e.path()), std::stoi(digits[1], nullptr, 16), pictures)) << relative;
    for (const TBundledPicture& p : pictures)
      EXPECT_EQ(svg_check::XmlProblem(nlohmann::json::parse(p.Entry).get<std::string>()), "") << p.Fingerprint;
    bundles[relative] = std::move(pictures);
  }
  return bundles;
}

TEST_F(CatalogueCliTest, OnePictureForEachContentInTheBundleOfItsFingerprint) {
  const CatalogueRun run = Cli("--catalogue out --catalogue-json out.json lib/a.jww lib/sub/b.jws");
  ASSERT_EQ(run.Status, 0) << run.Err;
  std::map<std::string, std::string> bundleOf;
  for (const auto& [file, pictures] : Bundles(folder_ / "out"))
    for (const TBundledPicture& p : pictures) EXPECT_TRUE(bundleOf.emplace(p.Fingerprint, file).second);
  // 扉 once (the same in both), 窓 twice, the hostile name once.
  EXPECT_EQ(bundleOf.size(), 4u);
  // The data says where each variant's picture lies.
  std::size_t variants = 0;
  const nlohmann::json doc = Json("out.json");
  for (const auto& block : doc["blocks"])
    for (const auto& v : block["variants"]) {
      ++variants;
      EXPECT_EQ(v["picture"], bundleOf[v["fingerprint"]]) << v;
    }
  EXPECT_EQ(variants, 4u);
  for (const char* page : {"index.html", "catalogue.js", "catalogue.css"})
    EXPECT_TRUE(fs::is_regular_file(folder_ / "out" / page)) << page;
}

// A run into the same folder keeps the pictures there and adds the new
// ones to their bundles; a bundle that is not whole (cut short, or made
// into script around its data) is not trusted: its pictures are drawn
// again and it is written anew.
TEST_F(CatalogueCliTest, BundlesKeepTheirPicturesAndOnesNotWholeAreDrawnAgain) {
  ASSERT_EQ(Cli("--catalogue out lib/a.jww").Status, 0);
  const auto first = Bundles(folder_ / "out");
  ASSERT_EQ(Cli("--catalogue out lib/a.jww lib/sub/b.jws").Status, 0);
  auto both = Bundles(folder_ / "out");
  std::size_t pictures = 0;
  for (const auto& [file, held] : both) pictures += held.size();
  EXPECT_EQ(pictures, 4u);
  for (const auto& [file, held] : first)
    for (const TBundledPicture& p : held) {
      const auto& now = both[file];
      EXPECT_TRUE(std::any_of(now.begin(), now.end(), [&](const TBundledPicture& q) {
        return q.Fingerprint == p.Fingerprint && q.Entry == p.Entry;
      })) << p.Fingerprint;
    }

  // A bundle's pictures, by fingerprint: drawn again, they may come in
  // another order.
  const auto held = [&](const std::string& file) {
    std::map<std::string, std::string> pictures;
    const auto bundles = Bundles(folder_ / "out");
    for (const TBundledPicture& p : bundles.at(file)) pictures[p.Fingerprint] = p.Entry;
    return pictures;
  };
  const std::string file = both.begin()->first;
  const fs::path bundle = folder_ / "out" / file;
  const std::map<std::string, std::string> whole = held(file);
  const std::string text = ReadFileBytes(bundle);
  const std::size_t firstPicture = text.find('\n') + 1;
  const std::string damaged[] = {
      text.substr(0, text.size() - 3),
      text.substr(0, firstPicture) + "[\"" + whole.begin()->first + "\",\"x\"]);alert(1);//\"]," +
          text.substr(text.find('\n', firstPicture)),
      // As an earlier version wrote it: fingerprints first, pictures after.
      "tessaroPictures([\"" + whole.begin()->first + "\"], [\n" + whole.begin()->second + ",\n]);\n",
  };
  for (const std::string& bad : damaged) {
    WriteFileBytes(bundle, bad);
    const CatalogueRun run = Cli("--catalogue out lib/a.jww lib/sub/b.jws");
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(held(file), whole);
  }
}

TEST_F(CatalogueCliTest, ThePageHoldsTheDataWhereNoNameCanEndItsElement) {
  ASSERT_EQ(Cli("--catalogue out lib/a.jww").Status, 0);
  const std::string page = ReadFileBytes(folder_ / "out" / "index.html");
  const std::string open = "<script type=\"application/json\" id=\"catalogue-data\">";
  const std::size_t start = page.find(open);
  ASSERT_NE(start, std::string::npos);
  const std::size_t end = page.find("</script>", start);
  ASSERT_NE(end, std::string::npos);
  const std::string data = page.substr(start + open.size(), end - start - open.size());
  const nlohmann::json doc = nlohmann::json::parse(data);  // the whole data, up to its own end
  bool found = false;
  for (const auto& b : doc["blocks"]) found = found || b["name"] == "</script><img src=x onerror=alert(1)>";
  EXPECT_TRUE(found);
  EXPECT_EQ(page.find("<img"), std::string::npos);
  // Nothing outside: no network, no other origin.
  EXPECT_EQ(page.find("http"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(folder_ / "out" / "catalogue.js").find("http"), std::string::npos);
}

TEST_F(CatalogueCliTest, TheRowLimitBoundsTheCatalogue) {
  const CatalogueRun run = Cli("--limit 2 --catalogue-json out.json lib/a.jww lib/sub/b.jws");
  EXPECT_EQ(run.Status, 0) << run.Err;
  const nlohmann::json doc = Json("out.json");
  std::size_t definitions = 0;
  for (const auto& b : doc["blocks"]) definitions += b["definitions"].size();
  EXPECT_EQ(definitions, 2u);
  EXPECT_EQ(doc["blocks"][0]["name"], "扉");
  EXPECT_EQ(doc["blocks"][1]["name"], "窓");
}

TEST_F(CatalogueCliTest, ACatalogueThatCannotBeWrittenIsToldAndTheRowsStay) {
  WriteFileBytes(folder_ / "taken", "a file, not a folder");
  const CatalogueRun plain = Cli("lib/a.jww");
  const CatalogueRun folder = Cli("--catalogue taken lib/a.jww");
  EXPECT_EQ(folder.Status, 1);
  EXPECT_NE(folder.Err.find("taken: the catalogue folder cannot be created"), std::string::npos) << folder.Err;
  const CatalogueRun json = Cli("--catalogue-json taken/x.json lib/a.jww");
  EXPECT_EQ(json.Status, 1);
  EXPECT_EQ(json.Out, plain.Out);
  EXPECT_NE(json.Err.find("taken/x.json: cannot be written"), std::string::npos) << json.Err;
}

}  // namespace

TEST_F(CatalogueCliTest, AFolderWithSomebodyElsesPageIsLeftAsItIs) {
  WriteFileBytes(folder_ / "site" / "index.html", "<!DOCTYPE html><title>my page</title>");
  const CatalogueRun refused = Cli("--catalogue site lib/a.jww");
  EXPECT_EQ(refused.Status, 1);
  EXPECT_NE(refused.Err.find("site: holds an index.html that is no catalogue"), std::string::npos) << refused.Err;
  EXPECT_EQ(ReadFileBytes(folder_ / "site" / "index.html"), "<!DOCTYPE html><title>my page</title>");
  EXPECT_FALSE(fs::exists(folder_ / "site" / "pictures"));
  // A catalogue is written again over its own page, and no passing file stays.
  ASSERT_EQ(Cli("--catalogue out lib/a.jww").Status, 0);
  ASSERT_EQ(Cli("--catalogue out lib/a.jww lib/sub/b.jws").Status, 0);
  EXPECT_NE(ReadFileBytes(folder_ / "out" / "index.html").find("b.jws"), std::string::npos);
  for (const auto& e : fs::recursive_directory_iterator(folder_ / "out")) {
    EXPECT_NE(e.path().extension(), ".partial") << e.path();
    EXPECT_NE(e.path().extension(), ".tmp") << e.path();
  }
}

#ifdef TESSARO_HAVE_INDEX
// With --index, the catalogue of an unchanged library is the catalogue a
// fresh read gives, written from the index and the pictures already in the
// catalogue's folder: no drawing is opened (the system calls show it, when
// strace is there). A picture that went missing is drawn again.
TEST_F(CatalogueCliTest, AnUnchangedLibraryIsCataloguedFromTheIndexAlone) {
  // Files written within the file system's clock blur are read again on
  // every run: let them settle first.
  std::this_thread::sleep_for(std::chrono::milliseconds(2200));
  const CatalogueRun fresh = Cli("-r --catalogue fresh --catalogue-json fresh.json lib");
  const CatalogueRun first = Cli("-r --index lib.db --catalogue out --catalogue-json out.json lib");
  EXPECT_EQ(first.Out, fresh.Out);
  EXPECT_EQ(ReadFileBytes(folder_ / "out.json"), ReadFileBytes(folder_ / "fresh.json"));

  const bool traced = std::system("command -v strace >/dev/null 2>&1") == 0;
  const std::string args = "-r --jobs 2 --index lib.db --catalogue out --catalogue-json out.json lib";
  if (!traced) Cli(args);
  if (traced) {
    // The leak check of a sanitizer build cannot run under ptrace.
    const std::string command = "cd '" + folder_.Path().string() +
                                "' && ASAN_OPTIONS=detect_leaks=0 strace -f -qq -e trace=open,openat -o trace '" +
                                TESSARO_CLI_PATH + "' " + args + " >stdout2 2>stderr2 </dev/null";
    ASSERT_EQ(std::system(command.c_str()) >= 0, true);
    const std::string trace = ReadFileBytes(folder_ / "trace");
    for (const char* drawing : {"a.jww", "b.jws", "cut.jww"})
      EXPECT_EQ(trace.find(drawing), std::string::npos) << drawing << " was opened";
    EXPECT_EQ(ReadFileBytes(folder_ / "stdout2"), fresh.Out);
    EXPECT_EQ(ReadFileBytes(folder_ / "stderr2"), fresh.Err);
  }
  EXPECT_EQ(ReadFileBytes(folder_ / "out.json"), ReadFileBytes(folder_ / "fresh.json"));
  EXPECT_EQ(ReadFileBytes(folder_ / "out" / "index.html"), ReadFileBytes(folder_ / "fresh" / "index.html"));

  // A picture removed from the folder is drawn again from its drawing.
  fs::path removed;
  for (const auto& e : fs::recursive_directory_iterator(folder_ / "out" / "pictures"))
    if (e.is_regular_file()) removed = e.path();
  ASSERT_FALSE(removed.empty());
  const std::string picture = ReadFileBytes(removed);
  fs::remove(removed);
  const CatalogueRun repaired = Cli(args);
  EXPECT_EQ(repaired.Out, fresh.Out);
  EXPECT_EQ(ReadFileBytes(removed), picture);
  EXPECT_EQ(ReadFileBytes(folder_ / "out.json"), ReadFileBytes(folder_ / "fresh.json"));
}
#endif
