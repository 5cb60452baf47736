// tessaro-cli end to end: the real drawings, the output formats, the exit
// codes and the messages, run as a user would run the program.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/search_step.h"
#include "fixtures/drawing_writer.h"
#include "fixtures/test_files.h"
#include "platform/codepage.h"
#include "support/file_f.h"

namespace fs = std::filesystem;

namespace {

// Runs the program through the shell and judges it by its exit code and the bytes of its two
// output streams, which the fixture's Cli sends to files and reads back. Exit code 0 stands for a
// clean run, 1 for a path, drawing or output that failed, and 2 for a wrong command line. Tests on
// the real drawings skip themselves where those are absent; the others write their own small
// drawings into the test's folder. The last test instead takes its expected rows from the
// application's own listing functions, called in this process by FolderRowWalk.
const fs::path kRealDir = TESSARO_REAL_DIR;

struct CliRun {
  // Stays -1 unless the command came to a normal exit, so it cannot be mistaken for one of the
  // program's own codes.
  int Status = -1;
  std::string Out;
  std::string Err;
};

constexpr auto ReadAll = fixtures::ReadFileBytes;

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name together keep tests that run at the same time out of each
    // other's folders.
    dir_ = fs::temp_directory_path() / ("tessaro-cli-test-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that died before TearDown may have left a folder of the same name, since process ids
    // come round again.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the lister in cwd with the given arguments (already shell-quoted).
  CliRun Cli(const std::string& args, const fs::path& cwd = {}) {
    // Each call writes over the same two files. Earlier results stay valid because a CliRun holds
    // copies of the text.
    const fs::path out = dir_ / "stdout";
    const fs::path err = dir_ / "stderr";
    std::string command;
    // The folder changes only in the command's own shell, so the test process stays where it is
    // and later calls are not affected.
    if (!cwd.empty()) command = "cd '" + cwd.string() + "' && ";
    // The paths stand between single quotes, so none of them may hold one. The arguments go in as
    // they are, which lets a caller pass several, and standard input is empty so that nothing can
    // wait for it.
    command += std::string("'") + TESSARO_CLI_PATH + "' " + args + " >'" + out.string() + "' 2>'" + err.string() +
               "' </dev/null";
    CliRun r;
    const int raw = std::system(command.c_str());
    // system gives a wait status, not an exit code: on Linux an exit with 2 comes back as 512.
    // WEXITSTATUS has a meaning only when WIFEXITED is true.
    r.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.Out = ReadAll(out);
    r.Err = ReadAll(err);
    return r;
  }

  fixtures::TempFolder folder_;
  fs::path dir_;
};

// The file of expected rows stands for the whole set of real drawings: without it the tests that
// need them are skipped, not failed.
bool HaveRealDrawings() { return fs::exists(kRealDir / "expected-rows.txt"); }

// The real drawings' three folders in the CP932 byte order of their names.
const char* kRealFolders = "'文字部品' '平面' '立面'";

TEST_F(CliTest, RealDrawingsGiveTheExpectedRowsInCp932) {
  if (!HaveRealDrawings()) GTEST_SKIP() << "the real drawings are not at " << kRealDir;
  // Run from inside kRealDir with relative folder names, so that the paths in the rows do not
  // depend on where the drawings lie on this machine.
  const CliRun r = Cli(std::string("--encoding sjis ") + kRealFolders, kRealDir);
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(r.Out, ReadAll(kRealDir / "expected-rows.txt"));
}

TEST_F(CliTest, Utf8IsTheDefaultEncoding) {
  if (!HaveRealDrawings()) GTEST_SKIP() << "the real drawings are not at " << kRealDir;
  const CliRun r = Cli(kRealFolders, kRealDir);
  EXPECT_EQ(r.Status, 0) << r.Err;
  // The expected rows are kept once, in CP932; converted, the same file also serves for the
  // default encoding.
  EXPECT_EQ(r.Out, platform::Cp932ToUtf8(ReadAll(kRealDir / "expected-rows.txt")));
}

TEST_F(CliTest, ParallelJobsKeepTheOrderOfOneJob) {
  if (!HaveRealDrawings()) GTEST_SKIP() << "the real drawings are not at " << kRealDir;
  const CliRun one = Cli("-r .", kRealDir);
  const CliRun many = Cli("-r --jobs 4 .", kRealDir);
  EXPECT_EQ(one.Status, 0);
  EXPECT_EQ(many.Status, 0);
  // Two empty outputs would be equal as well, so the comparison below proves something only when
  // there are rows.
  EXPECT_FALSE(one.Out.empty());
  EXPECT_EQ(one.Out, many.Out);
}

TEST_F(CliTest, CsvLinesQuoteEveryField) {
  if (!HaveRealDrawings()) GTEST_SKIP() << "the real drawings are not at " << kRealDir;
  const CliRun r = Cli("--format csv --encoding sjis '文字部品/LT 1 Info.jws'", kRealDir);
  ASSERT_EQ(r.Status, 0) << r.Err;
  // Every row of the TXT form, with its fields quoted and joined by commas.
  const CliRun txt = Cli("--encoding sjis '文字部品/LT 1 Info.jws'", kRealDir);
  std::string expected;
  std::istringstream lines(txt.Out);
  // getline splits at the line feed and leaves the carriage return at the end of the line, where
  // it is checked and taken off. The check for an empty line has to come first, because back and
  // pop_back need at least one character.
  for (std::string line; std::getline(lines, line);) {
    ASSERT_FALSE(line.empty());
    ASSERT_EQ(line.back(), '\r');
    line.pop_back();
    std::string csv = "\"";
    // Each tab closes one field and opens the next, so a row of a, b and c parted by tabs becomes
    // "a","b","c". Going byte by byte is sound in CP932, whose second bytes start at 0x40 and so
    // are never a tab. Quotes within a field are not doubled here, so the drawing's names must
    // hold none.
    for (char c : line) csv += c == '\t' ? std::string("\",\"") : std::string(1, c);
    expected += csv + "\"\r\n";
  }
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(r.Out, expected);
}

TEST_F(CliTest, JsonHoldsOneObjectPerDrawing) {
  if (!HaveRealDrawings()) GTEST_SKIP() << "the real drawings are not at " << kRealDir;
  const CliRun r = Cli("--format json --tree '文字部品'", kRealDir);
  ASSERT_EQ(r.Status, 0) << r.Err;
  const auto doc = nlohmann::json::parse(r.Out);
  ASSERT_TRUE(doc.is_array());
  ASSERT_EQ(doc.size(), 6u);
  EXPECT_EQ(doc[0]["file"], "LT 1 Info.jws");
  EXPECT_EQ(doc[0]["path"], "文字部品/LT 1 Info.jws");
  EXPECT_EQ(doc[0]["loaded"], true);
  EXPECT_EQ(doc[0]["blocks"][0], "F2418w");
  EXPECT_TRUE(doc[0]["tree"].is_array());
  // There is one definition for each block name, so the two arrays must be of the same length.
  EXPECT_EQ(doc[0]["definitions"].size(), doc[0]["blocks"].size());
}

TEST_F(CliTest, LimitStopsAfterThatManyRows) {
  if (!HaveRealDrawings()) GTEST_SKIP() << "the real drawings are not at " << kRealDir;
  const CliRun r = Cli("--limit 3 -r .", kRealDir);
  EXPECT_EQ(r.Status, 0);
  // Every row ends in one line feed, so counting them counts the rows. The limit holds for the
  // whole run over all folders, not for each drawing.
  EXPECT_EQ(std::count(r.Out.begin(), r.Out.end(), '\n'), 3);
}

TEST_F(CliTest, OutputFileHoldsWhatStandardOutputWould) {
  if (!HaveRealDrawings()) GTEST_SKIP() << "the real drawings are not at " << kRealDir;
  const fs::path target = dir_ / "rows.txt";
  const CliRun toFile = Cli("-o '" + target.string() + "' '平面'", kRealDir);
  const CliRun toStdout = Cli("'平面'", kRealDir);
  EXPECT_EQ(toFile.Status, 0);
  EXPECT_EQ(toFile.Out, "");
  EXPECT_EQ(ReadAll(target), toStdout.Out);
}

TEST_F(CliTest, TruncatedDrawingListsWhatItHoldsAndSaysWhereReadingStopped) {
  if (!HaveRealDrawings()) GTEST_SKIP() << "the real drawings are not at " << kRealDir;
  const std::string whole = ReadAll(kRealDir / "文字部品" / "LT 1 Info.jws");
  const fs::path cut = dir_ / "cut.jws";
  // The stream is a temporary that is closed at the end of this statement, so all its bytes are in
  // the file before the program opens it.
  std::ofstream(cut, std::ios::binary).write(whole.data(), static_cast<std::streamsize>(whole.size() - 10));
  const CliRun r = Cli("'" + cut.string() + "'");
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Out, "");  // the definitions read before the cut are listed
  EXPECT_NE(r.Err.find("cut.jws"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("reading stopped at byte"), std::string::npos) << r.Err;
}

TEST_F(CliTest, PathProblemsGetOneLineEach) {
  // The test's folder exists but nothing was written under this name, so the message must be about
  // the file itself.
  const CliRun r = Cli("'" + (dir_ / "missing.jww").string() + "'");
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Out, "");
  EXPECT_NE(r.Err.find("missing.jww: no such file or folder"), std::string::npos) << r.Err;
  EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1);
}

// A JWW drawing with one block definition of the given name.
std::string JwwWithBlock(const std::string& name) {
  fixtures::DrawingBody body;
  // No insertion is added: a definition alone is enough to give the drawing its one row.
  body.Definitions.push_back(fixtures::Definition(1, name));
  const fixtures::WrittenDrawing drawing = fixtures::WriteJww(700, body);
  return std::string(drawing.Bytes.begin(), drawing.Bytes.end());
}

TEST_F(CliTest, NamesCp932CannotHoldAreReportedAndNeverReadAsAnother) {
  // ¥ would become '\' and — would become ―: each name would stand for the other file.
  const fs::path top = dir_ / "top";
  // On this platform a backslash is an ordinary character in a file name, so this is one file in
  // top and not a file in a folder a.
  fixtures::WriteFileBytes(top / "a\\b.jww", JwwWithBlock("BACKSLASH"));
  // The literal is split because the b after \xA5 is itself a hex digit and would otherwise be
  // taken into the escape.
  fixtures::WriteFileBytes(top /
                               "a\xC2\xA5"
                               "b.jww",
                           JwwWithBlock("YEN"));
  fixtures::WriteFileBytes(top / "d\xE2\x80\x95" / "bar.jww", JwwWithBlock("BAR"));
  fixtures::WriteFileBytes(top / "d\xE2\x80\x94" / "em.jww", JwwWithBlock("EM"));
  const std::string yenPath = (top /
                               "a\xC2\xA5"
                               "b.jww")
                                  .string();

  const CliRun flat = Cli("'" + top.string() + "'");
  EXPECT_EQ(flat.Status, 1);
  EXPECT_EQ(flat.Out, "a\\b.jww\t" + top.string() + "/a\\b.jww\tBACKSLASH\r\n");
  EXPECT_NE(flat.Err.find(yenPath + ": the name cannot be written in CP932"), std::string::npos) << flat.Err;
  // The folder is not searched deeper here, so of the two names that CP932 cannot hold only the
  // one directly in top is told.
  EXPECT_EQ(std::count(flat.Err.begin(), flat.Err.end(), '\n'), 1) << flat.Err;
  // A question mark would mean that the message shows a converted name and not the one on disk.
  EXPECT_EQ(flat.Err.find('?'), std::string::npos) << flat.Err;

  const CliRun deep = Cli("-r '" + top.string() + "'");
  EXPECT_EQ(deep.Status, 1);
  // The two rows are BACKSLASH and BAR. YEN is left out for its own name and EM for the name of
  // its folder.
  EXPECT_EQ(std::count(deep.Out.begin(), deep.Out.end(), '\n'), 2) << deep.Out;
  EXPECT_NE(deep.Out.find("BAR"), std::string::npos);
  EXPECT_EQ(deep.Out.find("EM"), std::string::npos);
  // The message names the folder, not em.jww inside it: a folder whose name cannot be held is left
  // out as a whole.
  EXPECT_NE(deep.Err.find((top / "d\xE2\x80\x94").string() + ": the name cannot"), std::string::npos) << deep.Err;

  // Named on the command line, the ¥ file is refused, not read as a\b.jww.
  const CliRun named = Cli("'" + yenPath + "'");
  EXPECT_EQ(named.Status, 1);
  EXPECT_EQ(named.Out, "");
  EXPECT_NE(named.Err.find(yenPath + ": the name cannot be written in CP932"), std::string::npos) << named.Err;
}

TEST_F(CliTest, FailedOutputIsAnErrorAndNeverCostsTheOldFile) {
  const fs::path samples = fs::path(TESSARO_SOURCE_DIR) / "samples";
  // The folder "no" is never made, so the output file cannot be created.
  const CliRun missingFolder = Cli("-o '" + (dir_ / "no" / "rows.txt").string() + "' '" + samples.string() + "'");
  EXPECT_EQ(missingFolder.Status, 1);
  EXPECT_NE(missingFolder.Err.find("rows.txt: cannot be created"), std::string::npos) << missingFolder.Err;
  // Standard output on a full device: the rows cannot be written.
  const std::string command =
      std::string("'") + TESSARO_CLI_PATH + "' '" + samples.string() + "' >/dev/full 2>/dev/null";
  // Writing to /dev/full fails as on a disk with no space left. The command is built here because
  // Cli would send standard output to its own file.
  const int raw = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1);
}

TEST_F(CliTest, FileWithoutTheSignatureGivesNoRow) {
  const fs::path fake = dir_ / "fake.jww";
  // The extension says JWW but the text does not start as such a drawing. That counts as a file
  // with nothing to list, not as an error, unlike a real drawing cut short, which exits with 1.
  std::ofstream(fake, std::ios::binary) << "JwsData. not a JWW drawing";
  const CliRun r = Cli("'" + fake.string() + "'");
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Out, "");
}

TEST_F(CliTest, UsageErrorsExitWithTwo) {
  struct Case {
    const char* args;
    int status;
  };
  // A path that is missing gives 1, so 2 also tells that the options are judged before x is looked
  // for. The first case has no path at all, which is a usage error too.
  for (const Case& c : {Case{"", 2}, Case{"--no-such-option x", 2}, Case{"--format xml x", 2}, Case{"--jobs 0 x", 2},
                        Case{"--help", 0}, Case{"--version", 0}}) {
    const CliRun r = Cli(c.args);
    EXPECT_EQ(r.Status, c.status) << c.args;
  }
  EXPECT_NE(Cli("--version").Out.find("tessaro-cli"), std::string::npos);
  EXPECT_NE(Cli("--help").Out.find("--jobs"), std::string::npos);
}

TEST_F(CliTest, HelpNamesTheChoicesNotTheirNumbers) {
  const CliRun r = Cli("--help");
  ASSERT_EQ(r.Status, 0);
  EXPECT_NE(r.Out.find("--format txt|csv|json"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("--encoding utf8|sjis"), std::string::npos) << r.Out;
  EXPECT_EQ(r.Out.find("ENUM"), std::string::npos) << r.Out;
  // An arrow would come from a list that pairs each name with its number in the enumeration.
  EXPECT_EQ(r.Out.find("->"), std::string::npos) << r.Out;
}

TEST_F(CliTest, ChoicesAreNamesInAnyLetterCaseAndNothingElse) {
  const fs::path drawing = dir_ / "one.jww";
  fixtures::WriteFileBytes(drawing, JwwWithBlock("ONE"));
  const std::string path = " '" + drawing.string() + "'";
  const CliRun json = Cli("--format JSON" + path);
  EXPECT_EQ(json.Status, 0) << json.Err;
  EXPECT_TRUE(nlohmann::json::parse(json.Out).is_array()) << json.Out;
  const CliRun csv = Cli("--format Csv --encoding SJIS" + path);
  // The block and file names are plain ASCII, so the SJIS output has the same bytes as UTF-8 and
  // can be compared with an ordinary literal.
  EXPECT_EQ(csv.Out, "\"one.jww\",\"" + drawing.string() + "\",\"ONE\"\r\n");
  // The enumeration's numbers are no way to choose, and an error names the choices.
  for (const char* bad : {"--format 2", "--format 0", "--encoding 1", "--format xml"}) {
    const CliRun r = Cli(bad + path);
    EXPECT_EQ(r.Status, 2) << bad;
    // A refused choice must stop the run before any row is written, even though the drawing named
    // after it is a good one.
    EXPECT_EQ(r.Out, "") << bad;
    EXPECT_EQ(r.Err.find("->"), std::string::npos) << r.Err;
  }
  EXPECT_NE(Cli("--format xml" + path).Err.find("txt|csv|json"), std::string::npos);
}

TEST_F(CliTest, JsonEndsWithALineFeed) {
  const fs::path full = dir_ / "full";
  fixtures::WriteFileBytes(full / "one.jww", JwwWithBlock("ONE"));
  fixtures::WriteFileBytes(full / "two.jww", JwwWithBlock("TWO"));
  const fs::path empty = dir_ / "empty";
  fs::create_directories(empty);
  const fs::path target = dir_ / "rows.json";
  struct Case {
    std::string Args;
    std::size_t Objects;
  };
  // The cases differ in how the array gets its end: all drawings listed, two jobs, a limit reached
  // after the first drawing, no drawing at all, and trees added.
  for (const Case& c : {Case{"'" + full.string() + "'", 2}, Case{"--jobs 2 '" + full.string() + "'", 2},
                        Case{"--limit 1 '" + full.string() + "'", 1}, Case{"'" + empty.string() + "'", 0},
                        Case{"--tree '" + full.string() + "'", 2}}) {
    const CliRun r = Cli("--format json " + c.Args);
    EXPECT_EQ(r.Status, 0) << c.Args << r.Err;
    // The shortest right answer is an empty array and its line feed, three bytes; with fewer, the
    // substr below could start before the text.
    ASSERT_GE(r.Out.size(), 3u) << c.Args;
    EXPECT_EQ(r.Out.substr(r.Out.size() - 2), "]\n") << c.Args;
    EXPECT_EQ(nlohmann::json::parse(r.Out).size(), c.Objects) << c.Args;
  }
  const CliRun toFile = Cli("--format json -o '" + target.string() + "' '" + full.string() + "'");
  EXPECT_EQ(toFile.Status, 0) << toFile.Err;
  const std::string written = ReadAll(target);
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.back(), '\n');
}

}  // namespace

namespace {

// A drawing of the kind its extension names, with one block definition.
std::string DrawingWithBlock(const fs::path& path, const std::string& name) {
  std::string ext = path.extension().string();
  // Letter case is ignored, so B.JWS gets JWS bytes. The cast to unsigned char is needed because
  // tolower is undefined for a negative char.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext != ".jws") return JwwWithBlock(name);
  fixtures::DrawingBody body;
  body.Definitions.push_back(fixtures::Definition(1, name));
  const fixtures::WrittenDrawing drawing = fixtures::WriteJws(700, body);
  return std::string(drawing.Bytes.begin(), drawing.Bytes.end());
}

// The block name of a drawing below top: its real path below top, in ASCII.
std::string BlockNameFor(const fs::path& top, const fs::path& path) {
  // canonical follows links and fails on a path that does not exist, so the file must already be
  // there. Reached through plan/z/to-elev, e.jww is still named elev/e.jww; the 1 added skips the
  // slash after top.
  std::string name = fs::canonical(path).string().substr(fs::canonical(top).string().size() + 1);
  // Every byte outside ASCII becomes an underscore, so the name is the same in CP932 and in UTF-8.
  // A folder name of two characters with three bytes each turns into six underscores.
  for (char& c : name)
    if (static_cast<unsigned char>(c) >= 0x80) c = '_';
  return name;
}

// The rows and messages a folder row's walk gives: ListFiles of the folder,
// then ListFolderTree and ListFiles of each of its folders, the names left
// out told at the end; block names are the drawings' relative paths.
std::pair<std::string, std::vector<std::string>> FolderRowWalk(const fs::path& top, bool recursive) {
  std::string cp932Top;
  EXPECT_TRUE(platform::FsNameToCp932(top.string() + "/", cp932Top));
  std::vector<std::string> folders = {cp932Top};
  // The left-out names are gathered in a list shared by the whole process, so those of an earlier
  // walk must go first.
  ClearLeftOutNames();
  std::vector<std::string> paths;
  auto list = [&](const std::string& prefix) {
    // The mask also takes in files such as notes.jwk, which is why each entry's kind is checked
    // below. The paths are copied out because FileList is shared and used again for the next
    // folder.
    ListFiles(prefix, "*.jw*", false);
    for (int i = 0; i < FileListCount; ++i)
      if (DrawingKindOf(FileList[static_cast<std::size_t>(i)].Ext) != TDrawingKind::None)
        paths.push_back(FileList[static_cast<std::size_t>(i)].FullPath);
  };
  list(cp932Top);
  if (recursive) {
    ListFolderTree(cp932Top);
    std::vector<std::string> subs;
    // The folders are copied out of the shared FolderTree before the next listings start, each
    // with the slash that a prefix for ListFiles needs.
    for (int i = 0; i < FolderTreeCount; ++i) subs.push_back(FolderTree[static_cast<std::size_t>(i)].FullPath + "/");
    for (const std::string& sub : subs) list(sub);
  }
  std::string rows;
  for (const std::string& p : paths) {
    const std::string utf8 = platform::Cp932ToUtf8(p);
    rows += utf8.substr(utf8.rfind('/') + 1) + "\t" + utf8 + "\t" + BlockNameFor(top, fixtures::Utf8Path(utf8)) + "\r\n";
  }
  // Copied before the clearing below, which empties the shared list and leaves nothing for the
  // next walk to find.
  std::vector<std::string> leftOut(LeftOutNames.begin(), LeftOutNames.end());
  ClearLeftOutNames();
  ClearListings();
  return {rows, leftOut};
}

}  // namespace

// The lister lists each folder once and takes its drawings and subfolders
// from that one listing; it must find what a folder row finds, in the same
// order: hidden folders, a link back up, a link to a sibling, other files
// that match the mask, names CP932 cannot hold and drawings at every depth.
TEST_F(CliTest, FolderWalkFindsWhatAFolderRowFinds) {
  const fs::path top = dir_ / "top";
  const char* drawings[] = {"a.jww",          "B.JWS",          "plan/b.jww",     "plan/a/x.jws",   "plan/a/y.jww",
                            "plan/z/deep/d.jww", "elev/e.jww",  "elev/c.Jww",     ".hidden/h.jww",  "plan/.h2/i.jws",
                            "\xE5\x9B\xB3\xE9\x9D\xA2/\xE9\x83\xA8\xE5\x93\x81.jww", "elev/a/aa.jws"};
  // The files are first made empty, because BlockNameFor can resolve only paths that exist; the
  // second loop over the same names then writes the real drawings.
  for (const char* d : drawings) fixtures::WriteFileBytes(top / d, "");
  for (const char* other : {"notes.jwk", "plan/x.jwf", "plan/readme.txt", "elev/a.jw"})
    fixtures::WriteFileBytes(top / other, "not a drawing");
  fixtures::WriteFileBytes(top / "plan" / "\xE2\x80\x94" / "em.jww", JwwWithBlock("EM"));
  fixtures::WriteFileBytes(top / "elev" / "x\xE2\x80\x94y.jww", JwwWithBlock("EM2"));
  for (const char* d : drawings) fixtures::WriteFileBytes(top / d, DrawingWithBlock(top / d, BlockNameFor(top, top / d)));
  // This link leads back to top, so a walk that followed it would go round and tell the left-out
  // names again; the count of 3 below rules that out.
  fs::create_directory_symlink(top, top / "plan" / "up");
  // Through this link the drawings of elev are listed a second time, under another path but with
  // the same block names.
  fs::create_directory_symlink(top / "elev", top / "plan" / "z" / "to-elev");
  // With 15 jobs, threads of the walk list the folders ahead of it.
  for (const char* options : {"", "-r", "-r --jobs 15"}) {
    SCOPED_TRACE(options);
    const bool recursive = options[0] != '\0';
    const auto [rows, leftOut] = FolderRowWalk(top, recursive);
    EXPECT_EQ(leftOut.size(), recursive ? 3u : 0u);  // the folder, then the file through elev/ and its link
    const CliRun r = Cli(std::string(options) + " '" + top.string() + "'");
    // Equal text means the same drawings in the same order, and also that each was read from the
    // right file, since its block name is its own real path.
    EXPECT_EQ(r.Out, rows);
    std::string messages;
    for (const std::string& name : leftOut)
      messages += "tessaro-cli: " + name + ": the name cannot be written in CP932, so it is left out\n";
    // The messages are compared whole, so they too must keep their order when 15 jobs share the
    // walk, and nothing else may be told.
    EXPECT_EQ(r.Err, messages);
    EXPECT_EQ(r.Status, leftOut.empty() ? 0 : 1);
  }
}
