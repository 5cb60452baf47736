// tessaro-cli --tree, written piece by piece: each node names the definition
// it inserts (kept once per definition, not per node), a node without a
// definition has none, and the placements come through, in JSON and as text.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "fixtures/drawing_writer.h"
#include "fixtures/test_files.h"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

// Writes one small drawing to a temporary folder, runs the command line program on it through the
// shell, and compares the captured standard output, first parsed as JSON, then as exact text. Both
// runs share the folder and overwrite its stdout file, so each result is read back before the next
// run. Callers quote paths inside the arguments themselves. A nonzero exit is recorded as a
// failure, yet the output is still returned.
std::string RunCli(const std::string& args, const TempFolder& folder) {
  const fs::path out = folder / "stdout";
  const std::string command = std::string("'") + TESSARO_CLI_PATH + "' " + args + " >'" + out.string() + "' 2>/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << args;
  return ReadFileBytes(out);
}

TEST(TreeReport, NodesNameTheirDefinitionsAndKeepTheirPlacement) {
  TempFolder folder;
  DrawingBody body;
  // Block 9 has no definition here; block 1 inserts block 2, so two insertions give three nodes.
  body.Entities = {Insertion(1, 100, 50, 2, 3, 1.5707963267948966), Insertion(9)};
  body.Definitions = {Definition(1, "P", {Insertion(2, 1, 0)}), Definition(2, "\x83\x68\x83\x41")};  // ドア
  const WrittenDrawing w = WriteJws(700, body);
  WriteFileBytes(folder / "t.jws", std::string(w.Bytes.begin(), w.Bytes.end()));
  const std::string path = (folder / "t.jws").string();

  const auto doc = nlohmann::json::parse(RunCli("--format json --tree '" + path + "'", folder));
  const auto& tree = doc.at(0).at("tree");
  // Stops here on a wrong count, since the indexing below needs three nodes.
  ASSERT_EQ(tree.size(), 3u);
  EXPECT_EQ(tree[0]["name"], "P");
  EXPECT_EQ(tree[0]["definition"], 0);
  EXPECT_EQ(tree[0]["x"], 100.0);
  // A quarter turn with y scale 3 gives -3 * sin = -3.
  EXPECT_EQ(tree[0]["m"][1], -3.0);
  EXPECT_EQ(tree[1]["block_number"], 9);
  EXPECT_EQ(tree[1]["definition"], -1);
  EXPECT_EQ(tree[1]["name"], "");
  EXPECT_EQ(tree[2]["name"], "ドア");
  // The JSON lists both top nodes before the nested one, whose parent is an index into this array.
  EXPECT_EQ(tree[2]["parent"], 0);
  EXPECT_EQ(tree[2]["level"], 1);
  // The child's offset (1, 0) is doubled and turned to (0, 2), then moved by (100, 50): y is 52,
  // within rounding.
  EXPECT_NEAR(tree[2]["y"].get<double>(), 52.0, 1e-9);
  EXPECT_EQ(doc[0]["used_definitions"], 2);
  EXPECT_EQ(doc[0]["tree_cut"], false);
  EXPECT_FALSE(doc[0].contains("tree_out_of_memory"));

  // As text, depth first: each node under its parent.
  EXPECT_EQ(RunCli("--tree '" + path + "'", folder), path +
                                                         ": 2 of 2 definitions used, 3 tree nodes\n"
                                                         "  definition 0 (block 1): P [used #0]\n"
                                                         "  definition 1 (block 2): ドア [used #1]\n"
                                                         "  block 1 -> P at (100, 50)\n"
                                                         "    block 2 -> ドア at (100, 52)\n"
                                                         "  block 9 -> (no definition) at (0, 0)\n");
}

}  // namespace
