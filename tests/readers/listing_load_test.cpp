// The listing load, the load for the definitions and the load for the names
// against the full load: over every kind of fixture drawing, the real
// drawings and a sweep of cut and damaged drawings, all give the same load
// result, failure offset and definitions, the first two also the same block
// tree and used marks, while the listing and the load for the names keep no
// records of the kinds they drop and the load for the definitions keeps
// theirs as the full load does (what they draw has the full load's
// fingerprints).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/search_step.h"
#include "catalogue/fingerprint.h"
#include "fixtures/drawing_writer.h"
#include "platform/codepage.h"
#include "readers/block_tree.h"
#include "readers/jwsunit.h"
#include "readers/jwwunit.h"

namespace fs = std::filesystem;
namespace fx = fixtures;

namespace {

// --- the comparison -----------------------------------------------------------

// Collects the first difference between the two loads, with where it is.
class Differ {
 public:
  template <class T>
  void Same(const T& full, const T& listing, const char* what, std::int64_t at = -1) {
    if (first_.empty() && !(full == listing)) Note(what, at);
  }
  // Bit for bit: a damaged drawing may hold NaNs.
  void SameReal(double full, double listing, const char* what, std::int64_t at) {
    if (first_.empty() && std::memcmp(&full, &listing, sizeof full) != 0) Note(what, at);
  }
  void Holds(bool condition, const char* what, std::int64_t at = -1) {
    if (first_.empty() && !condition) Note(what, at);
  }
  const std::string& First() const { return first_; }

 private:
  void Note(const char* what, std::int64_t at) {
    first_ = what;
    if (at >= 0) first_ += " at " + std::to_string(at);
  }
  std::string first_;
};

void CompareBase(Differ& d, const TEntJwwBase& a, const TEntJwwBase& b, std::int64_t at) {
  d.Same(a.Group, b.Group, "base group", at);
  d.Same(a.PenStyle, b.PenStyle, "base pen style", at);
  d.Same(a.PenColor, b.PenColor, "base pen colour", at);
  d.Same(a.PenWidth, b.PenWidth, "base pen width", at);
  d.Same(a.Layer, b.Layer, "base layer", at);
  d.Same(a.LayerGroup, b.LayerGroup, "base layer group", at);
  d.Same(a.Flags, b.Flags, "base flags", at);
}

// Counts and insertions as the full load has them (a load for the names
// keeps no insertion either). Lists kept whole (kept: All) are as long as the
// full load's, with the same order list (their records are compared by
// fingerprint); the listing's other kind lists and its order list hold
// nothing, not even room.
template <class TLists>
void CompareLists(Differ& d, const TLists& full, const TLists& listing, std::int64_t at, TKeptRecords kept) {
  d.Same(full.SenCount, listing.SenCount, "line count", at);
  d.Same(full.EnkoCount, listing.EnkoCount, "arc count", at);
  d.Same(full.TenCount, listing.TenCount, "point count", at);
  d.Same(full.MojiCount, listing.MojiCount, "text count", at);
  d.Same(full.SunpoCount, listing.SunpoCount, "dimension count", at);
  d.Same(full.SolidCount, listing.SolidCount, "solid count", at);
  d.Same(full.BlockCount, listing.BlockCount, "insertion count", at);
  if (kept == TKeptRecords::Names) {
    d.Holds(listing.Block.capacity() == 0, "a load for the names holds insertions", at);
  } else {
    d.Same(full.Block.size(), listing.Block.size(), "insertion list length", at);
  }
  for (std::size_t i = 0; i < full.Block.size() && i < listing.Block.size(); ++i) {
    const TEntJwwBlock &a = full.Block[i], &b = listing.Block[i];
    CompareBase(d, a.Base, b.Base, at);
    d.SameReal(a.RefX, b.RefX, "insertion x", at);
    d.SameReal(a.RefY, b.RefY, "insertion y", at);
    d.SameReal(a.ScaleX, b.ScaleX, "insertion scale x", at);
    d.SameReal(a.ScaleY, b.ScaleY, "insertion scale y", at);
    d.SameReal(a.Angle, b.Angle, "insertion angle", at);
    d.Same(a.BlockNumber, b.BlockNumber, "insertion block number", at);
  }
  if (kept == TKeptRecords::All) {
    d.Same(full.Order.size(), listing.Order.size(), "order length", at);
    for (std::size_t i = 0; i < full.Order.size() && i < listing.Order.size(); ++i) {
      d.Same(full.Order[i].Kind, listing.Order[i].Kind, "order kind", at);
      d.Same(full.Order[i].Index, listing.Order[i].Index, "order index", at);
    }
    d.Same(full.Sen.size(), listing.Sen.size(), "line list length", at);
    d.Same(full.Enko.size(), listing.Enko.size(), "arc list length", at);
    d.Same(full.Ten.size(), listing.Ten.size(), "point list length", at);
    d.Same(full.Moji.size(), listing.Moji.size(), "text list length", at);
    d.Same(full.Sunpo.size(), listing.Sunpo.size(), "dimension list length", at);
    d.Same(full.Solid.size(), listing.Solid.size(), "solid list length", at);
    return;
  }
  d.Holds(listing.Sen.capacity() == 0 && listing.Enko.capacity() == 0 && listing.Ten.capacity() == 0 &&
              listing.Moji.capacity() == 0 && listing.Sunpo.capacity() == 0 && listing.Solid.capacity() == 0,
          "the listing holds records of a dropped kind", at);
  d.Holds(listing.Order.capacity() == 0, "the listing holds an order list", at);
}

std::int32_t StoredDefCount(const TJwwData& r) { return r.Header.BlockDefCount; }
std::int32_t StoredDefCount(const TJwsData& r) { return r.StoredDefCount; }
std::int32_t StoredEntityCount(const TJwwData& r) { return r.Header.EntityCount; }
std::int32_t StoredEntityCount(const TJwsData& r) { return r.EntityCount; }

// The first difference between a full load and a listing load (kept:
// Insertions), a load for the definitions (kept: Definitions: the drawing's
// own list as a listing's, the definitions' records as the full load's) or a
// load for the names (kept: Names, which builds no tree and marks no
// definition), or "".
// The load for the definitions builds no tree, but marks the definitions
// as the tree does, and builds the full load's tree on demand (which this
// does, to compare it), while the placements counted without the tree,
// where they can be, are those of the tree.
template <class TReader>
std::string Difference(const TReader& full, bool fullOk, TReader& listing, bool listingOk,
                       TKeptRecords kept = TKeptRecords::Insertions) {
  Differ d;
  const bool names = kept == TKeptRecords::Names;
  d.Same(fullOk, listingOk, "load result");
  d.Same(full.FailOffset(), listing.FailOffset(), "failure offset");
  d.Same(StoredEntityCount(full), StoredEntityCount(listing), "stored entity count");
  d.Same(StoredDefCount(full), StoredDefCount(listing), "stored definition count");
  d.Same(full.BlockDefCount, listing.BlockDefCount, "definition count");
  d.Same(full.BlockDef.size(), listing.BlockDef.size(), "definition list length");
  CompareLists(d, full.Entities, listing.Entities, -1,
               kept == TKeptRecords::Definitions ? TKeptRecords::Insertions : kept);
  for (std::size_t i = 0; i < full.BlockDef.size() && i < listing.BlockDef.size(); ++i) {
    const auto &a = full.BlockDef[i], &b = listing.BlockDef[i];
    const auto at = static_cast<std::int64_t>(i);
    CompareBase(d, a.Base, b.Base, at);
    d.Same(a.BlockNumber, b.BlockNumber, "definition block number", at);
    d.Same(a.RefFlag, b.RefFlag, "definition reference flag", at);
    d.Same(a.Stamp, b.Stamp, "definition stamp", at);
    d.Same(a.Name, b.Name, "definition name", at);
    d.Same(a.EntityCount, b.EntityCount, "definition entity count", at);
    d.Same(names ? std::uint8_t{0} : a.Used, b.Used, "definition used mark", at);
    d.Same(names ? -1 : a.UseNumber, b.UseNumber, "definition use number", at);
    CompareLists(d, a.Entities, b.Entities, at, kept == TKeptRecords::Definitions ? TKeptRecords::All : kept);
  }
  if (kept == TKeptRecords::Definitions) {
    const std::vector<TFingerprint> fullPrints = FingerprintDefinitions(full);
    const std::vector<TFingerprint> loadedPrints = FingerprintDefinitions(listing);
    d.Same(fullPrints.size(), loadedPrints.size(), "fingerprint count");
    for (std::size_t i = 0; i < fullPrints.size() && i < loadedPrints.size(); ++i)
      d.Same(fullPrints[i], loadedPrints[i], "definition fingerprint", static_cast<std::int64_t>(i));
  }
  if (kept == TKeptRecords::Definitions) {
    d.Same(std::size_t{0}, listing.BlockTree.size(), "tree of the load for the definitions");
    d.Same(full.UsedDefCount, listing.UsedDefCount, "used definition count without the tree");
    const std::optional<std::vector<std::int32_t>> counted =
        CountPlacements(listing.Entities.Block, listing.Entities.BlockCount, listing.BlockDef, listing.BlockDefCount);
    if (counted) {
      std::vector<std::int32_t> nodes(counted->size(), 0);
      for (const TEntJwwBlockTree& node : full.BlockTree)
        if (node.DefIndex >= 0 && static_cast<std::size_t>(node.DefIndex) < nodes.size())
          ++nodes[static_cast<std::size_t>(node.DefIndex)];
      for (std::size_t i = 0; i < nodes.size(); ++i)
        d.Same(nodes[i], (*counted)[i], "placements counted without the tree", static_cast<std::int64_t>(i));
    }
    listing.BuildBlockTree();
  }
  d.Same(names ? false : full.BlockTreeCut(), listing.BlockTreeCut(), "tree cut");
  d.Same(names ? 0 : full.UsedDefCount, listing.UsedDefCount, "used definition count");
  d.Same(names ? 0 : full.BlockTreeCount, listing.BlockTreeCount, "tree node count");
  d.Same(names ? 0 : full.BlockTree.size(), listing.BlockTree.size(), "tree length");
  for (std::size_t i = 0; i < full.BlockTree.size() && i < listing.BlockTree.size(); ++i) {
    const TEntJwwBlockTree &a = full.BlockTree[i], &b = listing.BlockTree[i];
    const auto at = static_cast<std::int64_t>(i);
    CompareBase(d, a.Base, b.Base, at);
    d.Same(a.Level, b.Level, "node level", at);
    d.Same(a.ParentIndex, b.ParentIndex, "node parent", at);
    d.Same(a.BlockNumber, b.BlockNumber, "node block number", at);
    d.Same(a.DefIndex, b.DefIndex, "node definition", at);
    d.Same(a.Name, b.Name, "node name", at);
    d.SameReal(a.X, b.X, "node x", at);
    d.SameReal(a.Y, b.Y, "node y", at);
    d.SameReal(a.M11, b.M11, "node m11", at);
    d.SameReal(a.M12, b.M12, "node m12", at);
    d.SameReal(a.M21, b.M21, "node m21", at);
    d.SameReal(a.M22, b.M22, "node m22", at);
  }
  return d.First();
}

// --- the drawings ---------------------------------------------------------------

struct Input {
  std::string label;
  bool jws = false;
  std::vector<std::uint8_t> bytes;
  std::string path;  // when set, loaded from this file instead
};

// Every kind of entity, a point with and without its tail, a solid with and
// without its own colour, a text (over 255 bytes by default) and a dimension.
std::vector<fx::Entity> EveryKind(std::int32_t insert, std::size_t textLength = 300) {
  return {fx::Line(0, 0, 10, 10),
          fx::Arc(5, 5, 2),
          fx::Point(1, 2),
          fx::Point(3, 4, fx::PlainBase(100, 1)),
          fx::Text("\x82\x6c\x82\x72 font", std::string(textLength, 'T')),
          fx::Dimension("1800"),
          fx::Solid(0),
          fx::Solid(0x123456, fx::PlainBase(1, 10)),
          fx::Insertion(insert, 100, 50, 2, 3, 1.5707963267948966)};
}

struct Body {
  const char* name;
  fx::DrawingBody body;
};

std::vector<Body> Bodies() {
  std::vector<Body> bodies;

  fx::DrawingBody plain;
  plain.Entities = EveryKind(1);
  plain.Definitions = {fx::Definition(1, "door", EveryKind(2, 5)),
                       fx::Definition(2, "\x83\x68\x83\x41@@SFIGORGFLAG1", {fx::Arc(0, 0, 1), fx::Text("f", "D")}),
                       fx::Definition(3, "never inserted", {fx::Solid(3), fx::Insertion(1)})};
  bodies.push_back({"every kind", plain});

  fx::DrawingBody escapes;
  escapes.Entities = {fx::WithTag(fx::Line(1, 1, 2, 2), fx::ClassTag{fx::TagForm::NewClass}),
                      fx::WithTag(fx::Line(3, 3, 4, 4), fx::ClassTag{fx::TagForm::LongRef}),
                      fx::WithTag(fx::Arc(0, 0, 1), fx::ClassTag{fx::TagForm::ShortRef}), fx::Insertion(7)};
  escapes.EntityCount.Escape = true;
  fx::BlockDefinition stamped = fx::Definition(7, std::string(260, 'B'), {fx::Point(0, 0), fx::Insertion(8)});
  stamped.Stamp = 0x80000000u;
  stamped.StampExtension = 0x0123456789ABCDEFull;
  stamped.EntityCount.Escape = true;
  fx::BlockDefinition top = fx::Definition(8, "top", {fx::Solid(0)});
  top.Tag = fx::ClassTag{fx::TagForm::LongRef};
  escapes.Definitions = {stamped, top};
  escapes.DefinitionCount.Escape = true;
  bodies.push_back({"escapes", escapes});

  fx::DrawingBody cyclic;
  cyclic.Entities = {fx::Insertion(1), fx::Insertion(3), fx::Insertion(9), fx::Text("f", "t")};
  cyclic.Definitions = {fx::Definition(1, "A", {fx::Insertion(2), fx::Dimension("d")}),
                        fx::Definition(2, "B", {fx::Insertion(1), fx::Insertion(3)}),
                        fx::Definition(3, "self", {fx::Insertion(3), fx::Line(0, 0, 1, 1)}),
                        fx::Definition(3, "second 3", {fx::Point(0, 0)})};
  bodies.push_back({"cycles and a repeated number", cyclic});

  fx::DrawingBody nested;
  nested.Entities = {fx::Insertion(0), fx::Insertion(0, 10, 10, 1, 1, 0.5)};
  for (int i = 0; i < 8; ++i) {
    std::vector<fx::Entity> inside = {fx::Line(0, 0, i, i)};
    if (i + 1 < 8) inside = {fx::Insertion(i + 1, 1, 0), fx::Line(0, 0, i, i), fx::Insertion(i + 1, 0, 1, 2, 2, 1)};
    nested.Definitions.push_back(fx::Definition(i, "level " + std::to_string(i), inside));
  }
  bodies.push_back({"nested", nested});

  fx::DrawingBody unknown;
  unknown.Entities = {fx::Line(0, 0, 1, 1), fx::Unknown("CDataUnknown", {1, 2, 3, 4}), fx::Line(2, 2, 3, 3),
                      fx::Insertion(1)};
  unknown.Definitions = {fx::Definition(1, "after unknown", {fx::Text("f", "x"), fx::Insertion(1)})};
  unknown.DefinitionCount.Value = 3;  // more than follow
  bodies.push_back({"unknown class, short definitions", unknown});
  return bodies;
}

// Cut, bit-flipped and absurdly counted forms of one drawing, the way the
// damaged-drawing sweep of the lister makes them; and cuts every cutStep
// bytes from its entity count on (before that only the header is read, by
// one code for both loads, so a few cuts there do).
void AddDamaged(std::vector<Input>& inputs, const std::string& label, bool jws, const fx::WrittenDrawing& w,
                std::size_t cutStep, std::mt19937& random) {
  const std::vector<std::uint8_t>& whole = w.Bytes;
  const std::size_t bodyStart = w.Layout.EntityCount > 8 ? w.Layout.EntityCount - 8 : 0;
  for (std::size_t n = 0; n < whole.size(); n += n < bodyStart ? 397 : cutStep)
    inputs.push_back({label + ", cut at " + std::to_string(n), jws, w.Prefix(n), {}});
  std::vector<std::size_t> counts = {w.Layout.EntityCount, w.Layout.DefinitionCount};
  for (const fx::DefinitionLayout& d : w.Layout.Definition) counts.push_back(d.EntityCount);
  for (int k = 0; k < 60; ++k) {
    std::vector<std::uint8_t> bytes = whole;
    if (k % 3 != 2) {
      for (int f = 0; f < 1 + k % 7; ++f)
        bytes[std::uniform_int_distribution<std::size_t>(bodyStart, bytes.size() - 1)(random)] ^=
            static_cast<std::uint8_t>(1u << (random() % 8));
    } else {
      const std::uint32_t absurd[] = {0x7FFFFFFFu, 0xFFFFFFFFu, 0x80000000u, 65537u, 10000000u, 65536u, 3u};
      fx::PutStoredCount(bytes, counts[random() % counts.size()], absurd[random() % std::size(absurd)]);
      if (random() % 2) bytes.resize(bytes.size() - random() % (bytes.size() / 2));
    }
    inputs.push_back({label + ", damaged " + std::to_string(k), jws, std::move(bytes), {}});
  }
}

std::vector<Input> Inputs() {
  std::vector<Input> inputs;
  std::mt19937 random(20270105);
  const std::vector<Body> bodies = Bodies();
  for (const Body& b : bodies) {
    // The drawing of every kind is cut at every byte, in the short and the
    // long stored form; the others at every fifth.
    const std::size_t cutStep = &b == &bodies.front() ? 1 : 5;
    for (std::int32_t v : {220, 300, 351, 419, 420, 700}) {
      const std::string label = std::string("JWW ") + std::to_string(v) + " " + b.name;
      const fx::WrittenDrawing w = fx::WriteJww(v, b.body);
      inputs.push_back({label, false, w.Bytes, {}});
      if (v == 300 || v == 700) AddDamaged(inputs, label, false, w, cutStep, random);
    }
    for (std::int32_t v : {0, 350, 351, 420, 700}) {
      const std::string label = std::string("JWS ") + std::to_string(v) + " " + b.name;
      const fx::WrittenDrawing w = fx::WriteJws(v, b.body);
      inputs.push_back({label, true, w.Bytes, {}});
      if (v == 350 || v == 700) AddDamaged(inputs, label, true, w, cutStep, random);
    }
  }
  // The users' drawings, from their files.
  const fs::path real = TESSARO_REAL_DIR;
  if (fs::is_directory(real)) {
    for (const auto& entry : fs::recursive_directory_iterator(real)) {
      if (!entry.is_regular_file()) continue;
      std::string ext = entry.path().extension().string();
      for (char& ch : ext) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
      if (ext != ".JWW" && ext != ".JWS") continue;
      std::string cp932;  // the readers take CP932 paths
      if (!platform::FsNameToCp932(entry.path().string(), cp932)) continue;
      inputs.push_back({"real " + entry.path().string(), ext == ".JWS", {}, cp932});
    }
  }
  return inputs;
}

// The first difference of the listing load, then of the load for the
// definitions, from the full load.
template <class TReader>
std::string LoadEach(const Input& in) {
  TReader full, listing, definitions, names;
  bool fullOk, listingOk, definitionsOk, namesOk;
  if (in.path.empty()) {
    fullOk = full.LoadFromBytes(in.bytes.data(), in.bytes.size());
    listingOk = listing.LoadListingFromBytes(in.bytes.data(), in.bytes.size());
    definitionsOk = definitions.LoadDefinitionsFromBytes(in.bytes.data(), in.bytes.size());
    namesOk = names.LoadNamesFromBytes(in.bytes.data(), in.bytes.size());
  } else {
    fullOk = full.LoadFromFile(in.path);
    listingOk = listing.LoadListingFromFile(in.path);
    definitionsOk = definitions.LoadDefinitionsFromFile(in.path);
    namesOk = names.LoadNamesFromFile(in.path);
    if (!fullOk) return "a real drawing did not load";
  }
  std::string diff = Difference(full, fullOk, listing, listingOk);
  if (!diff.empty()) return "listing: " + diff;
  diff = Difference(full, fullOk, definitions, definitionsOk, TKeptRecords::Definitions);
  if (!diff.empty()) return "for the definitions: " + diff;
  diff = Difference(full, fullOk, names, namesOk, TKeptRecords::Names);
  return diff.empty() ? diff : "names: " + diff;
}

TEST(ListingLoad, GivesWhatTheFullLoadGivesOverEveryDrawing) {
  const std::vector<Input> inputs = Inputs();
  ASSERT_GT(inputs.size(), 5000u);
  int differing = 0, real = 0;
  for (const Input& in : inputs) {
    real += !in.path.empty();
    const std::string diff = in.jws ? LoadEach<TJwsData>(in) : LoadEach<TJwwData>(in);
    if (!diff.empty() && ++differing <= 10) ADD_FAILURE() << in.label << ": " << diff;
  }
  EXPECT_EQ(differing, 0);
  if (fs::is_directory(TESSARO_REAL_DIR)) {
    EXPECT_GT(real, 0);
  }
}

std::string_view TextOf(const TShortText& t) { return t.View(); }
std::string_view TextOf(const std::string& t) { return t; }

// What a full load from a file must share with the full load of its bytes.
template <class TReader>
std::string FullLoadSummary(const TReader& r, bool ok) {
  std::string s = std::to_string(ok) + " " + std::to_string(r.FailOffset());
  for (std::int32_t n :
       {r.Entities.SenCount, r.Entities.EnkoCount, r.Entities.TenCount, r.Entities.MojiCount, r.Entities.SunpoCount,
        r.Entities.SolidCount, r.Entities.BlockCount, r.BlockDefCount, r.BlockTreeCount})
    s += " " + std::to_string(n);
  if (r.Entities.MojiCount > 0) {
    const auto& last = r.Entities.Moji[static_cast<std::size_t>(r.Entities.MojiCount - 1)];
    s += " " + std::string(TextOf(last.Text)) + " " + std::to_string(last.SizeY);
  }
  for (std::int32_t i = 0; i < r.BlockDefCount; ++i) s += " " + r.BlockDef[static_cast<std::size_t>(i)].Name;
  return s;
}

// A drawing of more than 4 MiB is read from a view of its file, through a
// window of 2 MiB that moves on with the cursor: from its file it gives what
// its bytes give, in full, for listing and for the definitions, whole and cut, records straddling
// the window's edges and cuts near one (the window moves on from where the
// cursor ran out, so its later edges lie within a few bytes of 2 MiB steps).
TEST(ListingLoad, LargeDrawingsReadFromTheirFilesGiveWhatTheirBytesGive) {
  fx::DrawingBody body;
  for (int i = 0; i < 7000; ++i)
    for (fx::Entity& e : EveryKind(1 + i % 2, 1000)) body.Entities.push_back(e);
  body.Definitions = {fx::Definition(1, "door", EveryKind(2, 5)), fx::Definition(2, "window", {fx::Line(0, 0, 1, 1)})};
  constexpr std::size_t kEdge = 6u << 20;
  for (const bool jws : {false, true}) {
    const fx::WrittenDrawing w = jws ? fx::WriteJws(700, body) : fx::WriteJww(700, body);
    ASSERT_GT(w.Bytes.size(), kEdge + 4096);
    const std::size_t lastDefinition = w.Layout.Definition.back().Start;
    for (const std::size_t cut : {kEdge - 1, kEdge, kEdge + 1, kEdge + 45, lastDefinition + 20, w.Bytes.size()}) {
      SCOPED_TRACE(std::string(jws ? "JWS" : "JWW") + " cut at " + std::to_string(cut));
      const std::vector<std::uint8_t> bytes = w.Prefix(cut);
      const fx::TempFile file(bytes, jws ? "large.jws" : "large.jww");
      auto check = [&](auto& fromBytes, auto& fromFile, auto& listing, auto& names) {
        const bool bytesOk = fromBytes.LoadFromBytes(bytes.data(), bytes.size());
        const bool fileOk = fromFile.LoadFromFile(file.Path());
        EXPECT_EQ(FullLoadSummary(fromFile, fileOk), FullLoadSummary(fromBytes, bytesOk));
        EXPECT_EQ(fileOk, cut == w.Bytes.size());
        const bool listingOk = listing.LoadListingFromFile(file.Path());
        EXPECT_EQ(Difference(fromBytes, bytesOk, listing, listingOk), "");
        const bool namesOk = names.LoadNamesFromFile(file.Path());
        EXPECT_EQ(Difference(fromBytes, bytesOk, names, namesOk, TKeptRecords::Names), "");
        const bool definitionsOk = listing.LoadDefinitionsFromFile(file.Path());
        EXPECT_EQ(Difference(fromBytes, bytesOk, listing, definitionsOk, TKeptRecords::Definitions), "");
      };
      if (jws) {
        TJwsData a, b, c, d;
        check(a, b, c, d);
      } else {
        TJwwData a, b, c, d;
        check(a, b, c, d);
      }
    }
  }
}

// The listing load a second time, and after a full load, starts from the
// reset state: no record of the earlier load is left in the dropped lists.
TEST(ListingLoad, AfterAFullLoadHoldsNoRecordOfIt) {
  fx::DrawingBody body;
  body.Entities = EveryKind(1);
  body.Definitions = {fx::Definition(1, "door", EveryKind(1))};
  const auto w = fx::WriteJww(700, body);
  TJwwData r;
  ASSERT_TRUE(r.LoadFromBytes(w.Bytes.data(), w.Bytes.size()));
  ASSERT_EQ(r.Entities.Sen.size(), 1u);
  ASSERT_TRUE(r.LoadListingFromBytes(w.Bytes.data(), w.Bytes.size()));
  EXPECT_EQ(r.Entities.SenCount, 1);
  EXPECT_EQ(r.Entities.Sen.capacity(), 0u);
  EXPECT_EQ(r.Entities.Moji.capacity(), 0u);
  EXPECT_EQ(r.BlockDef[0].Entities.TenCount, 2);
  EXPECT_EQ(r.BlockDef[0].Entities.Ten.capacity(), 0u);
  ASSERT_EQ(r.BlockDef[0].Entities.Block.size(), 1u);
  EXPECT_EQ(r.BlockDef[0].Entities.Block[0].ScaleY, 3.0);
  EXPECT_EQ(r.BlockTreeCount, 1 + 1);  // the drawing's insertion, then the definition's own (a cycle, a leaf)
}

// The probe and the load on one opening of the file: a file that is not
// there, too short for the signature or with another signature is not
// loaded (and the reader keeps what it held); a drawing is, whole or cut,
// at each depth, and gives what the probe and the load one after the other
// give. The file is read from its first byte although the probe read some.
template <class TReader>
void CheckProbeAndLoad(bool jws) {
  fx::DrawingBody body;
  body.Entities = {fx::Insertion(1), fx::Line(0, 0, 1, 1)};
  body.Definitions = {fx::Definition(1, "door", EveryKind(1))};
  const fx::WrittenDrawing w = jws ? fx::WriteJws(700, body) : fx::WriteJww(700, body);
  std::vector<std::uint8_t> otherSignature = w.Bytes;
  otherSignature[1] ^= 0x20;
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool probed;
  } cases[] = {
      {"a whole drawing", w.Bytes, true},
      {"a cut drawing", w.Prefix(w.Bytes.size() - 10), true},
      {"the signature alone", w.Prefix(jws ? 7 : 8), true},
      {"a signature cut short", w.Prefix(jws ? 6 : 7), false},
      {"another signature", otherSignature, false},
      {"an empty file", {}, false},
  };
  for (const auto& c : cases) {
    for (TKeptRecords kept :
         {TKeptRecords::All, TKeptRecords::Insertions, TKeptRecords::Definitions, TKeptRecords::Names}) {
      SCOPED_TRACE(std::string(c.what) + ", depth " + std::to_string(static_cast<int>(kept)));
      const fx::TempFile file(c.bytes, jws ? "d.jws" : "d.jww");
      TReader apart, together;
      bool probedApart;
      if constexpr (std::is_same_v<TReader, TJwsData>)
        probedApart = apart.IsJwsFile(file.Path());
      else
        probedApart = apart.IsJwwFile(file.Path());
      ASSERT_EQ(probedApart, c.probed);
      const bool loadedApart = !probedApart                        ? false
                               : kept == TKeptRecords::All         ? apart.LoadFromFile(file.Path())
                               : kept == TKeptRecords::Insertions  ? apart.LoadListingFromFile(file.Path())
                               : kept == TKeptRecords::Definitions ? apart.LoadDefinitionsFromFile(file.Path())
                                                                   : apart.LoadNamesFromFile(file.Path());
      ASSERT_TRUE(together.LoadFromBytes(w.Bytes.data(), w.Bytes.size()));  // something held before
      bool loaded = true;
      EXPECT_EQ(together.ProbeAndLoad(file.Path(), kept, loaded), c.probed);
      EXPECT_EQ(loaded, loadedApart);
      if (c.probed) {
        EXPECT_EQ(together.FailOffset(), apart.FailOffset());
        EXPECT_EQ(together.BlockDefCount, apart.BlockDefCount);
        EXPECT_EQ(together.BlockTreeCount, apart.BlockTreeCount);
        EXPECT_EQ(together.Entities.SenCount, apart.Entities.SenCount);
      } else {
        EXPECT_EQ(together.BlockDefCount, 1);  // not reset: nothing was loaded
      }
    }
  }
  TReader r;
  bool loaded = true;
  EXPECT_FALSE(r.ProbeAndLoad((fs::temp_directory_path() / "tessaro-no-such-drawing.jww").string(), TKeptRecords::Names,
                              loaded));
  EXPECT_FALSE(loaded);
}

TEST(ListingLoad, ProbeAndLoadOpenTheFileOnce) {
  CheckProbeAndLoad<TJwwData>(false);
  CheckProbeAndLoad<TJwsData>(true);
}

// The per-file step loads in full unless told otherwise, and gives the same
// listed names and outcome at either depth.
TEST(ListingLoad, ReadDrawingChoosesTheDepth) {
  fx::DrawingBody body;
  body.Entities = EveryKind(2);
  body.Definitions = {fx::Definition(1, "one", EveryKind(2)), fx::Definition(2, "two@@SFIGORGFLAG")};
  fx::TempFile file(fx::WriteJws(700, body).Bytes, "drawing.jws");
  TDrawingReaders readers;
  struct Seen {
    std::vector<std::string> names;
    std::size_t lines = 0;
    std::int32_t lineCount = 0;
    std::int32_t treeNodes = 0;
    TDrawingOutcome outcome;
  };
  auto read = [&](auto... depth) {
    Seen seen;
    seen.outcome = ReadDrawing(
        readers, TDrawingKind::Jws, file.Path(),
        [&](auto& reader) {
          seen.lines = reader.Entities.Sen.size() + reader.BlockDef[0].Entities.Sen.size();
          seen.lineCount = reader.Entities.SenCount + reader.BlockDef[0].Entities.SenCount;
          seen.treeNodes = reader.BlockTreeCount;
        },
        [&](std::string name) {
          seen.names.push_back(std::move(name));
          return true;
        },
        depth...);
    return seen;
  };
  const Seen byDefault = read();
  const Seen full = read(TLoadDepth::Full);
  const Seen listing = read(TLoadDepth::Listing);
  const Seen names = read(TLoadDepth::Names);
  const Seen definitions = read(TLoadDepth::Definitions);
  EXPECT_EQ(byDefault.lines, 2u);
  EXPECT_EQ(full.lines, 2u);
  EXPECT_EQ(listing.lines, 0u);
  EXPECT_EQ(listing.lineCount, 2);
  EXPECT_EQ(names.lines, 0u);
  EXPECT_EQ(names.lineCount, 2);
  EXPECT_EQ(definitions.lines, 1u);  // the definition's line, not the drawing's
  EXPECT_EQ(definitions.lineCount, 2);
  for (const Seen* s : {&byDefault, &full, &listing, &definitions, &names}) {
    EXPECT_EQ(s->names, (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(s->outcome.Probed);
    EXPECT_TRUE(s->outcome.Loaded);
    EXPECT_EQ(s->treeNodes, s == &names || s == &definitions ? 0 : 1);  // those two build no tree
  }
}

}  // namespace
