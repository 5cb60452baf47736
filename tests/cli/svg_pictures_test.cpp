// tessaro-cli --svg DIR end to end: one well-formed picture per block
// definition, names unique for same-named drawings in two folders and the
// same with any number of jobs, the rows unchanged, write failures reported.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <string>

#include "../preview/svg_xml_check.h"
#include "fixtures/drawing_writer.h"
#include "fixtures/test_files.h"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

struct PictureRun {
  int Status = -1;
  std::string Out, Err;
};

class SvgPicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two drawings of one name in two folders, with a block name that is
    // unsafe as a file name and one in CP932 ("ドア").
    DrawingBody first;
    first.Definitions = {Definition(1, "A/B:C*", {Line(0, 0, 10, 0), Insertion(2, 5, 5, 2, 2, 0)}),
                         Definition(2, "\x83\x68\x83\x41", {Arc(0, 0, 1), Text("f", "\x83\x68\x83\x41 & <x>")}),
                         Definition(3, "EMPTY")};
    DrawingBody second;
    second.Definitions = {Definition(7, "A/B:C*", {Line(1, 1, 2, 2)})};
    const WrittenDrawing a = WriteJws(700, first), b = WriteJws(700, second);
    WriteFileBytes(folder_ / "one" / "parts.jws", std::string(a.Bytes.begin(), a.Bytes.end()));
    WriteFileBytes(folder_ / "two" / "parts.jws", std::string(b.Bytes.begin(), b.Bytes.end()));
  }

  PictureRun Cli(const std::string& args) {
    const fs::path out = folder_ / "stdout", err = folder_ / "stderr";
    const std::string command = "cd '" + folder_.Path().string() + "' && '" + TESSARO_CLI_PATH + "' " + args + " >'" +
                                out.string() + "' 2>'" + err.string() + "' </dev/null";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFileBytes(out), ReadFileBytes(err)};
  }

  std::map<std::string, std::string> Pictures(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = ReadFileBytes(e.path());
    return files;
  }

  TempFolder folder_;
};

TEST_F(SvgPicturesTest, WritesOneWellFormedPicturePerDefinitionAndKeepsTheRows) {
  const PictureRun plain = Cli("one two");
  ASSERT_EQ(plain.Status, 0) << plain.Err;
  const PictureRun withSvg = Cli("--svg pics/new one two");
  EXPECT_EQ(withSvg.Status, 0) << withSvg.Err;
  EXPECT_EQ(withSvg.Err, "");
  EXPECT_EQ(withSvg.Out, plain.Out);

  const auto files = Pictures(folder_ / "pics" / "new");
  const std::vector<std::string> expected = {"parts.jws_0001_000_A_B_C_.svg", "parts.jws_0001_001_ドア.svg",
                                             "parts.jws_0001_002_EMPTY.svg", "parts.jws_0002_000_A_B_C_.svg"};
  ASSERT_EQ(files.size(), expected.size());
  for (const std::string& name : expected) {
    ASSERT_TRUE(files.count(name)) << name;
    EXPECT_EQ(svg_check::XmlProblem(files.at(name)), "") << name;
  }
  // The nested insertion's arc is drawn in the first picture; the texts in UTF-8.
  EXPECT_EQ(svg_check::Occurrences(files.at("parts.jws_0001_000_A_B_C_.svg"), "<polyline "), 2u);
  EXPECT_NE(files.at("parts.jws_0001_001_ドア.svg").find(">ドア&amp;&lt;x&gt;</text>"), std::string::npos);
  EXPECT_NE(files.at("parts.jws_0001_001_ドア.svg").find("<title>ドア</title>"), std::string::npos);
  EXPECT_NE(files.at("parts.jws_0001_002_EMPTY.svg").find("nothing to draw"), std::string::npos);

  const PictureRun jobs = Cli("--jobs 4 --svg pics/jobs one two");
  EXPECT_EQ(jobs.Status, 0) << jobs.Err;
  EXPECT_EQ(jobs.Out, plain.Out);
  EXPECT_EQ(Pictures(folder_ / "pics" / "jobs"), files);
}

TEST_F(SvgPicturesTest, FailuresAreNamedAndMakeTheStatusOne) {
  // A folder where a picture should go: that one picture cannot be written.
  fs::create_directories(folder_ / "pics" / "parts.jws_0001_002_EMPTY.svg");
  const PictureRun blocked = Cli("--svg pics one");
  EXPECT_EQ(blocked.Status, 1);
  EXPECT_NE(blocked.Err.find("parts.jws_0001_002_EMPTY.svg: the block picture cannot be written"), std::string::npos)
      << blocked.Err;
  EXPECT_TRUE(fs::exists(folder_ / "pics" / "parts.jws_0001_000_A_B_C_.svg"));
  EXPECT_EQ(blocked.Out, Cli("one").Out);

  // A file where the folder should be: nothing is read.
  WriteFileBytes(folder_ / "file", "x");
  const PictureRun noFolder = Cli("--svg file/pics one");
  EXPECT_EQ(noFolder.Status, 1);
  EXPECT_NE(noFolder.Err.find("file/pics: the picture folder cannot be created"), std::string::npos) << noFolder.Err;
  EXPECT_EQ(noFolder.Out, "");
}

TEST_F(SvgPicturesTest, CutPicturesAreNamedAndSmallOnesAfterAHugeOneAreStillDrawn) {
  // Two definitions that each insert a thousand lines three hundred times:
  // more than one picture may hold, and together all the drawing's budget.
  // The small ones after them are drawn whole all the same.
  std::vector<Entity> leaf, huge;
  for (int i = 0; i < 1000; ++i) leaf.push_back(Line(i, 0, i, 1));
  for (int i = 0; i < 300; ++i) huge.push_back(Insertion(9, 0, i * 2));
  DrawingBody body;
  body.Definitions = {Definition(1, "HUGE1", huge), Definition(2, "HUGE2", huge),
                      Definition(3, "SMALL", {Line(0, 0, 1, 1), Line(1, 1, 2, 0), Arc(1, 0, 1)}),
                      Definition(9, "LEAF", leaf)};
  const WrittenDrawing drawing = WriteJws(700, body);
  WriteFileBytes(folder_ / "huge" / "huge.jws", std::string(drawing.Bytes.begin(), drawing.Bytes.end()));

  const PictureRun run = Cli("--svg pics huge");
  EXPECT_EQ(run.Status, 0) << run.Err;  // a cut picture is written: not a failure
  EXPECT_EQ(run.Out, Cli("huge").Out);
  for (const char* cut : {"huge.jws_0001_000_HUGE1.svg", "huge.jws_0001_001_HUGE2.svg"})
    EXPECT_NE(run.Err.find(std::string(cut) + ": the block picture is cut short"), std::string::npos) << run.Err;
  EXPECT_EQ(svg_check::Occurrences(run.Err, "cut short"), 2u) << run.Err;

  const std::string small = ReadFileBytes(folder_ / "pics" / "huge.jws_0001_002_SMALL.svg");
  EXPECT_EQ(svg_check::Occurrences(small, "<polyline "), 3u) << small;
  EXPECT_EQ(small.find("cut"), std::string::npos);
  const std::string leafPicture = ReadFileBytes(folder_ / "pics" / "huge.jws_0001_003_LEAF.svg");
  EXPECT_EQ(svg_check::Occurrences(leafPicture, "<polyline "), 1000u);
  EXPECT_EQ(leafPicture.find("cut"), std::string::npos);
}

}  // namespace
