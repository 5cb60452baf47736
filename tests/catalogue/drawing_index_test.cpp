// The index's reader side, as the catalogue uses it: what is kept of a
// drawing comes back whole, its block tree rebuilds as the load built it,
// bytes that do not decode are refused, and identities decide what is
// taken from it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "catalogue/index_snapshot.h"
#include "catalogue/indexed_drawing.h"
#include "fixtures/drawing_writer.h"
#include "fixtures/test_files.h"
#ifdef TESSARO_HAVE_INDEX
#include "catalogue/drawing_index.h"
#endif

namespace fs = std::filesystem;
namespace fx = fixtures;

namespace {

// P (5) twice in the drawing, P inserting Q (7) and a number nothing has;
// R (9) unused; a second definition numbered 7 shadowed by the first.
fx::DrawingBody Nested() {
  // Indexes 0 to 3 stand for P, Q, R and Q2 in the tests below. Number 7 resolves to index 1, so
  // index 3 is never reached, and 99 resolves to nothing.
  fx::DrawingBody body;
  body.Entities = {fx::Insertion(5, 10, 0), fx::Line(0, 0, 1, 1), fx::Insertion(5, 20, 0, 2, 3, 0.5)};
  body.Definitions = {fx::Definition(5, "P", {fx::Line(0, 0, 1, 1), fx::Insertion(7, 1, 1), fx::Insertion(99)}),
                      fx::Definition(7, "Q@@SFIGORGFLAGx", {fx::Arc(0, 0, 2)}),
                      fx::Definition(9, "R", {fx::Insertion(7)}), fx::Definition(7, "Q2")};
  return body;
}

// The reader belongs to the caller so that a test can compare what is kept with what the load
// itself built. The load is checked with EXPECT because gtest's ASSERT macros cannot be used in a
// function that returns a value.
TIndexedDrawing Kept(TJwwData& r) {
  const auto file = fx::WriteJww(700, Nested());
  EXPECT_TRUE(r.LoadFromBytes(file.Bytes.data(), file.Bytes.size()));
  return IndexedDrawingOf(r);
}

// The numbers are compared exactly, with no tolerance, so a rebuild has to arrive at the very same
// placement values as the load. A failed size check leaves this helper but not the test that
// called it.
void ExpectSameTree(const std::vector<TEntJwwBlockTree>& a, const std::vector<TEntJwwBlockTree>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(a[i].Level, b[i].Level);
    EXPECT_EQ(a[i].ParentIndex, b[i].ParentIndex);
    EXPECT_EQ(a[i].BlockNumber, b[i].BlockNumber);
    EXPECT_EQ(a[i].DefIndex, b[i].DefIndex);
    EXPECT_EQ(a[i].Name, b[i].Name);
    EXPECT_EQ(a[i].Base.Group, b[i].Base.Group);
    for (auto m : {&TEntJwwBlockTree::X, &TEntJwwBlockTree::Y, &TEntJwwBlockTree::M11, &TEntJwwBlockTree::M12,
                   &TEntJwwBlockTree::M21, &TEntJwwBlockTree::M22})
      EXPECT_EQ(a[i].*m, b[i].*m);
  }
}

TEST(IndexedDrawing, TreeMarksRowsAndInsertionCountsComeBackFromWhatIsKept) {
  TJwwData r;
  const TIndexedDrawing kept = Kept(r);
  const TRebuiltTree t = RebuildBlockTree(kept);
  // Just the first BlockTreeCount entries of the reader's list are compared; anything the list
  // holds past that count is left out.
  ExpectSameTree(t.Tree, std::vector<TEntJwwBlockTree>(r.BlockTree.begin(), r.BlockTree.begin() + r.BlockTreeCount));
  EXPECT_EQ(t.UsedDefCount, r.UsedDefCount);
  ASSERT_EQ(t.Used.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(t.Used[i], r.BlockDef[i].Used == 1) << i;
    EXPECT_EQ(t.UseNumber[i], r.BlockDef[i].UseNumber) << i;
    EXPECT_EQ(kept.Definitions[i].Used, t.Used[i]) << i;
  }
  // The listed name stops before "@@SFIGORGFLAG", so "Q@@SFIGORGFLAGx" is listed as "Q". The
  // unused R and the shadowed Q2 are listed too, in definition order.
  EXPECT_EQ(ListedNames(kept), (std::vector<std::string>{"P", "Q", "R", "Q2"}));
  const auto counts = CountInsertions(kept);
  ASSERT_EQ(counts.size(), 4u);
  EXPECT_EQ(counts[0].FromDrawing, 2);
  EXPECT_EQ(counts[0].FromDefinitions, 0);
  EXPECT_EQ(counts[1].FromDrawing, 0);
  // Insertions are counted as they are written, not as they unfold: P is placed twice in the
  // drawing, but its one insertion of 7 counts once, and R's adds one, which makes 2.
  EXPECT_EQ(counts[1].FromDefinitions, 2);  // by P and by the unused R
  EXPECT_EQ(counts[2].FromDefinitions + counts[2].FromDrawing + counts[3].FromDrawing + counts[3].FromDefinitions, 0);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(kept.Definitions[i].Inserted.FromDrawing, counts[i].FromDrawing) << i;
    EXPECT_EQ(kept.Definitions[i].Inserted.FromDefinitions, counts[i].FromDefinitions) << i;
  }
  EXPECT_EQ(kept.Definitions[1].EntityCount, 1);
  // The insertion of 99 is kept although it resolves to nothing, so P has two; its line is not
  // among them.
  EXPECT_EQ(kept.Definitions[0].Insertions.size(), 2u);
}

TEST(IndexedDrawing, KeptBytesThatDoNotDecodeAreRefused) {
  std::vector<TEntJwwBlock> insertions(2);
  // These values show up a lost sign, fraction or high bit; -0.5 is exact in binary, so it can be
  // compared with equality.
  insertions[1].RefX = -0.5;
  insertions[1].BlockNumber = -7;
  insertions[1].Base.PenColor = 0xBEEF;
  std::string bytes;
  EncodeInsertions(insertions, bytes);
  std::vector<TEntJwwBlock> back;
  ASSERT_TRUE(DecodeInsertions(bytes, back));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].RefX, -0.5);
  EXPECT_EQ(back[1].BlockNumber, -7);
  EXPECT_EQ(back[1].Base.PenColor, 0xBEEF);
  // One byte, all but the last byte, and a cut just past the middle: a partial list is refused as
  // a whole, not decoded up to the cut.
  for (std::size_t cut : {std::size_t{1}, bytes.size() - 1, bytes.size() / 2 + 3})
    EXPECT_FALSE(DecodeInsertions(std::string_view(bytes).substr(0, cut), back)) << cut;

  std::string names;
  // An empty name and one with a zero byte inside must survive, so a name cannot end at its first
  // zero. The explicit length 3 is needed because a string made from the bare literal would stop
  // at "a".
  EncodeNames({"扉", "", std::string("a\0b", 3)}, names);
  std::vector<std::string> decoded;
  ASSERT_TRUE(DecodeNames(names, decoded));
  EXPECT_EQ(decoded, (std::vector<std::string>{"扉", "", std::string("a\0b", 3)}));
  const std::string bad[] = {std::string("\x01\0\0", 3), std::string("\x05\0\0\0abc", 7),
                             std::string("\xff\xff\xff\xff", 4), names.substr(0, names.size() - 1)};
  for (const std::string& b : bad) EXPECT_FALSE(DecodeNames(b, decoded)) << b.size();

  TEntJwwBase base;
  base.Layer = 12;
  std::string header;
  EncodeBase(base, header);
  TEntJwwBase again;
  ASSERT_TRUE(DecodeBase(header, again));
  EXPECT_EQ(again.Layer, 12);
  // A base decodes at its exact length alone: one byte too few or one too many is refused.
  EXPECT_FALSE(DecodeBase(header.substr(1), again));
  EXPECT_FALSE(DecodeBase(header + "x", again));
}

// Whatever bytes an index hands back, decoding reads only within them, and
// what decodes is exactly what the same values encode to.
TEST(IndexedDrawing, AnyBytesDecodeWithinBoundsOrNotAtAll) {
  // The seed is fixed and the standard defines this generator's sequence, so a failing round comes
  // up again on the next run.
  std::mt19937 random(20261222);
  std::string bytes, again;
  std::vector<std::string> names;
  std::vector<TEntJwwBlock> insertions;
  TEntJwwBase base;
  int decoded = 0;
  for (int round = 0; round < 20000; ++round) {
    // Even rounds take 0 to 23 bytes and odd ones 0 to 199, so empty input is tried as well.
    const std::size_t n = random() % (round % 2 == 0 ? 24 : 200);
    bytes.resize(n);
    // About three bytes in four are drawn from 0 to 7 and the rest from the whole range. Evenly
    // random bytes would seldom form a list that decodes.
    for (char& c : bytes) c = static_cast<char>(random() % 4 == 0 ? random() : random() % 8);
    if (DecodeNames(bytes, names)) {
      ++decoded;
      // The text in again is left over from earlier rounds, so the comparison also requires the
      // encoder to replace what its output held, not add to it.
      EncodeNames(names, again);
      EXPECT_EQ(again, bytes);
    }
    if (DecodeInsertions(bytes, insertions)) {
      EncodeInsertions(insertions, again);
      EXPECT_EQ(again, bytes);
    }
    if (DecodeBase(bytes, base)) {
      EncodeBase(base, again);
      EXPECT_EQ(again, bytes);
    }
  }
  EXPECT_GT(decoded, 100);  // the property was tried on lists that decode
}

TEST(IndexSnapshot, OnlyASettledUnchangedFileOfTheSameKindIsTakenFromIt) {
  fx::TempFolder folder;
  const fs::path file = folder / "d.jww";
  fx::WriteFileBytes(file, "bytes");
  // This sets back the time of the last write, but setting it is itself a change of the file's
  // status, which the check of settled at the end depends on.
  fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
  const std::string path = fx::Cp932PathOf(file);
  TIndexedListing l;
  ASSERT_TRUE(platform::FileIdentityOf(path, l.Identity));
  l.Kind = TDrawingKind::Jww;
  l.Settled = true;
  TIndexSnapshot snapshot;
  snapshot.Add(path, l);
  EXPECT_NE(snapshot.Unchanged(path, TDrawingKind::Jww), nullptr);
  EXPECT_EQ(snapshot.Unchanged(path, TDrawingKind::Jws), nullptr);
  EXPECT_EQ(snapshot.Unchanged(path + "x", TDrawingKind::Jww), nullptr);
  l.Settled = false;
  // Adding the same path again replaces the entry. Identity and kind still match, so the missing
  // settled mark alone makes the snapshot refuse it.
  snapshot.Add(path, l);
  EXPECT_EQ(snapshot.Unchanged(path, TDrawingKind::Jww), nullptr);
  // Settled only once its last change lies two seconds back; its status
  // changed just now (the time was set), so it is not yet.
  platform::TFileIdentity identity;
  // Starts as true so that the false expected below can only have come from the call.
  bool settled = true;
  ASSERT_TRUE(IdentityBeforeReading(path, identity, settled));
  EXPECT_FALSE(settled);
  EXPECT_FALSE(IdentityBeforeReading(path + "x", identity, settled));
}

// Enough paths that the snapshot's table grows several times, some of them
// prefixes of others and some kept twice: each is found with what was kept
// for it last, and no other path is.
TEST(IndexSnapshot, FindsEveryPathItHoldsWithWhatWasKeptLast) {
  TIndexSnapshot snapshot;
  snapshot.Reserve(3000);  // fewer than are added: the table grows beyond it
  std::vector<std::string> paths;
  // Names built by appending: GCC 12 warns falsely (-Wrestrict) on a literal
  // plus a temporary string.
  auto numbered = [](const char* prefix, std::size_t i) { return std::string(prefix).append(std::to_string(i)); };
  // For example, i = 40 gives "f3/d40.jww", since 40 % 37 is 3. The running number keeps the paths
  // distinct.
  for (std::size_t i = 0; i < 5000; ++i)
    paths.push_back(numbered("f", i % 37).append("/").append(numbered("d", i)).append(".jww"));
  paths.push_back("");
  paths.push_back(std::string(300000, 'x'));  // longer than a block of the snapshot's own
  for (std::size_t i = 0; i < paths.size(); ++i) {
    TIndexedListing l;
    l.Identity.FileId = i;
    std::string names;
    EncodeNames({numbered("n", i)}, names);
    // The encoded names go away at the end of each turn, so the ListedNames check further down
    // holds only if the snapshot has its own copy of the bytes.
    snapshot.Add(paths[i], l, names);
  }
  for (std::size_t i = 0; i < paths.size(); i += 3) {
    TIndexedListing l;
    l.Identity.FileId = i + 100000;
    // No names are given this time: the second entry must replace the first whole, so the old
    // names may not show through.
    snapshot.Add(paths[i], l);
  }
  ASSERT_EQ(snapshot.Size(), paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i].substr(0, 40));
    const TIndexedListing* l = snapshot.Find(paths[i]);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Path, paths[i]);
    // The ordinal is the place at which a path was first added; adding it again neither moves it
    // nor raises the size. For i = 3 the ordinal stays 3 while FileId becomes 100003.
    EXPECT_EQ(snapshot.OrdinalOf(*l), i);
    EXPECT_EQ(l->Identity.FileId, i % 3 == 0 ? i + 100000 : i);
    EXPECT_EQ(ListedNames(*l), i % 3 == 0 ? std::vector<std::string>{} : std::vector<std::string>{numbered("n", i)});
  }
  // Near misses of the held "f1/d1.jww": one character short, one too many, and without its
  // folder.
  for (const std::string& other : {std::string("f1/d1.jw"), std::string("f1/d1.jwwx"), std::string("d1.jww")})
    EXPECT_EQ(snapshot.Find(other), nullptr) << other;
  snapshot.Clear();
  EXPECT_EQ(snapshot.Find(paths[1]), nullptr);
}

#ifdef TESSARO_HAVE_INDEX

TEST(DrawingIndex, WhatIsPutComesBackWholeAndInPathOrder) {
  fx::TempFolder folder;
  const std::string db = (folder / "i.db").string();
  TJwwData r;
  TIndexedDrawing kept = Kept(r);
  kept.Path = "\x95\xbd\x96\xca/b.jww";  // 平面 in CP932
  kept.Kind = TDrawingKind::Jww;
  // A negative number and one with all 64 bits set: SQLite's integers are signed, so the large one
  // has to survive being stored in them.
  kept.Identity = {123, -5, 77, 0xFFFFFFFFFFFFFFFFull, 42};
  kept.Settled = true;
  kept.Outcome = {true, false, 4242, true};
  TIndexedDrawing other;
  other.Path = "a.jws";
  other.Kind = TDrawingKind::Jws;  // a file that was no drawing
  std::string error;
  {
    // The first index goes out of scope with this block, so the checks after it read from a newly
    // opened index and not from the one that was written to.
    auto index = TDrawingIndex::Open(db, error);
    ASSERT_NE(index, nullptr) << error;
    ASSERT_TRUE(index->Put(kept));
    ASSERT_TRUE(index->Put(other));
    ASSERT_TRUE(index->Flush()) << index->Error();
  }
  auto index = TDrawingIndex::Open(db, error);
  ASSERT_NE(index, nullptr) << error;
  TIndexedDrawing back;
  ASSERT_TRUE(index->Find(kept.Path, back)) << index->Error();
  EXPECT_EQ(back.Path, kept.Path);
  EXPECT_EQ(back.Kind, kept.Kind);
  EXPECT_EQ(back.Identity, kept.Identity);
  EXPECT_TRUE(back.Settled);
  EXPECT_EQ(back.Outcome.FailOffset, 4242u);
  EXPECT_FALSE(back.Outcome.Loaded);
  EXPECT_TRUE(back.Outcome.TreeCut);
  ASSERT_EQ(back.Definitions.size(), kept.Definitions.size());
  for (std::size_t i = 0; i < kept.Definitions.size(); ++i) {
    SCOPED_TRACE(i);
    const TIndexedDefinition &a = kept.Definitions[i], &b = back.Definitions[i];
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.BlockNumber, b.BlockNumber);
    EXPECT_EQ(a.Fingerprint, b.Fingerprint);
    EXPECT_EQ(a.EntityCount, b.EntityCount);
    EXPECT_EQ(a.Used, b.Used);
    EXPECT_EQ(a.UseNumber, b.UseNumber);
    // Only the lengths of the insertion lists are compared here; their numbers and placements are
    // covered by the trees rebuilt after the loop.
    EXPECT_EQ(a.Insertions.size(), b.Insertions.size());
    EXPECT_EQ(a.Inserted.FromDrawing, b.Inserted.FromDrawing);
    EXPECT_EQ(a.Inserted.FromDefinitions, b.Inserted.FromDefinitions);
  }
  EXPECT_EQ(back.Definitions[1].Inserted.FromDefinitions, 2);
  ExpectSameTree(RebuildBlockTree(back).Tree, RebuildBlockTree(kept).Tree);

  std::vector<std::string> paths;
  ASSERT_TRUE(index->ForEach([&](const TIndexedDrawing& d) {
    paths.push_back(d.Path);
    return true;
  }));
  // "a.jws" was put second but comes first: paths are ordered by unsigned byte, and 0x61 is less
  // than 0x95.
  EXPECT_EQ(paths, (std::vector<std::string>{"a.jws", kept.Path}));
  // Read for a catalogue: the counts and everything else, no insertion lists.
  std::vector<TIndexedDrawing> light;
  ASSERT_TRUE(index->ForEach(
      [&](const TIndexedDrawing& d) {
        light.push_back(d);
        return true;
      },
      TDrawingIndex::TDepth::WithoutInsertions));
  ASSERT_EQ(light.size(), 2u);
  EXPECT_TRUE(light[1].Insertions.empty());
  ASSERT_EQ(light[1].Definitions.size(), 4u);
  EXPECT_TRUE(light[1].Definitions[0].Insertions.empty());
  // With the insertion lists empty there is nothing to count from, so these numbers must have been
  // stored beside the lists.
  EXPECT_EQ(light[1].Definitions[0].Inserted.FromDrawing, 2);
  EXPECT_EQ(light[1].Definitions[1].Inserted.FromDefinitions, 2);
  EXPECT_EQ(light[1].Definitions[2].Fingerprint, kept.Definitions[2].Fingerprint);
  TIndexSnapshot snapshot;
  ASSERT_TRUE(index->LoadSnapshot(snapshot));
  ASSERT_NE(snapshot.Find(kept.Path), nullptr);
  std::vector<std::string> stored;
  ASSERT_TRUE(DecodeNames(snapshot.Find(kept.Path)->NamesBytes, stored));
  // The stored bytes hold the names whole, flag text included; it is ListedNames that shortens
  // them, as the next check shows.
  EXPECT_EQ(stored, (std::vector<std::string>{"P", "Q@@SFIGORGFLAGx", "R", "Q2"}));
  EXPECT_EQ(ListedNames(*snapshot.Find(kept.Path)), ListedNames(kept));

  ASSERT_TRUE(index->Forget(kept.Path));
  ASSERT_TRUE(index->Flush());
  EXPECT_FALSE(index->Find(kept.Path, back));
}

#else

// A skipped test keeps the gap visible in the results of a build without the index, where the
// suite would otherwise just be absent.
TEST(DrawingIndex, ThisBuildHasNoIndex) { GTEST_SKIP() << "built without SQLite: there is no index to test"; }

#endif

}  // namespace
