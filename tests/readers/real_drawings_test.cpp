// The drawings users made: every one must load to its end, and the rows it
// gives must match the recorded ones byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/search_step.h"
#include "platform/codepage.h"
#include "support/text_map.h"
#include "readers/jwsunit.h"
#include "readers/jwwunit.h"

namespace fs = std::filesystem;

namespace {

// One drawing to load. relative is the sort key and is also written in the rows, name is their
// first column, full is what the readers open, and upperExt picks the reader.
struct RealFile {
  std::string relative;  // CP932, "/" between folders
  std::string name;      // CP932
  std::string full;      // CP932
  std::string upperExt;
};

TEST(RealDrawings, LoadToTheEndAndGiveTheRecordedRows) {
  const fs::path root = TESSARO_REAL_DIR;
  if (!fs::is_directory(root)) GTEST_SKIP() << "no real drawings at " << root.string();
  // Binary mode keeps the recorded CR LF pairs as they are, so they can match the \r\n that ends
  // each built row.
  std::ifstream expectedIn(root / "expected-rows.txt", std::ios::binary);
  ASSERT_TRUE(expectedIn) << "expected-rows.txt is missing";
  std::ostringstream expected;
  expected << expectedIn.rdbuf();

  std::vector<RealFile> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    RealFile f;
    ASSERT_TRUE(platform::FsNameToCp932(entry.path().lexically_relative(root).generic_string(), f.relative));
    ASSERT_TRUE(platform::FsNameToCp932(entry.path().filename().string(), f.name));
    ASSERT_TRUE(platform::FsNameToCp932(entry.path().string(), f.full));
    f.upperExt = text_map::AnsiUpper(entry.path().extension().string());
    // The loop further down gives whatever is not Jww to the JWS reader, so a file of no drawing
    // kind has to be dropped here.
    if (DrawingKindOf(f.upperExt) == TDrawingKind::None) continue;
    files.push_back(std::move(f));
  }
  ASSERT_FALSE(files.empty());
  // The order of the relative paths' CP932 bytes.
  std::sort(files.begin(), files.end(), [](const RealFile& a, const RealFile& b) { return a.relative < b.relative; });

  std::string rows;
  // Both readers are reused from file to file, with Clear called once a drawing's rows are taken.
  TJwwData jww;
  TJwsData jws;
  auto listRows = [&](auto& reader, const RealFile& f) {
    // ASSERT_TRUE returns from this lambda only: a drawing that fails to load adds no rows, and
    // the test goes on to the next one.
    ASSERT_TRUE(reader.LoadFromFile(f.full)) << f.relative << " stopped at byte " << reader.FailOffset();
    EXPECT_FALSE(reader.BlockTreeCut()) << f.relative;
    // A drawing with no block definitions passes through here without adding a row.
    for (std::int32_t i = 0; i < reader.BlockDefCount; ++i)
      rows +=
          f.name + '\t' + f.relative + '\t' + TrimBlockName(reader.BlockDef[static_cast<std::size_t>(i)].Name) + "\r\n";
    reader.Clear();
  };
  for (const RealFile& f : files) {
    SCOPED_TRACE(f.relative);
    if (DrawingKindOf(f.upperExt) == TDrawingKind::Jww) {
      ASSERT_TRUE(jww.IsJwwFile(f.full));
      listRows(jww, f);
    } else {
      ASSERT_TRUE(jws.IsJwsFile(f.full));
      listRows(jws, f);
    }
  }
  EXPECT_EQ(rows, expected.str());
}

}  // namespace
