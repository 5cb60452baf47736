// Rules that hold for every load of both readers: a read failure anywhere
// makes the load fail, stored counts are checked before anything is
// allocated, and every prefix of a drawing loads safely into a consistent
// partial state.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "fixtures/drawing_writer.h"
#include "readers/block_tree.h"
#include "readers/jwsunit.h"
#include "readers/jwwunit.h"

namespace fx = fixtures;

// --- an allocation meter for this test program ------------------------------
// Every operator new of the program is counted, so a test can see the peak
// a load reached.

namespace {
std::atomic<std::size_t> gLive{0};
std::atomic<std::size_t> gPeak{0};
// When not 0, an allocation that would hold more than this many bytes in all
// fails, as it would under a memory limit.
std::atomic<std::size_t> gCeiling{0};
constexpr std::size_t kHead = alignof(std::max_align_t);

void* Allocate(std::size_t n) {
  const std::size_t ceiling = gCeiling.load();
  if (ceiling != 0 && gLive.load() + n > ceiling) throw std::bad_alloc();
  void* p = std::malloc(n + kHead);
  if (p == nullptr) throw std::bad_alloc();
  *static_cast<std::size_t*>(p) = n;
  const std::size_t live = gLive.fetch_add(n) + n;
  std::size_t peak = gPeak.load();
  while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
  }
  return static_cast<char*>(p) + kHead;
}

void Release(void* q) noexcept {
  if (q == nullptr) return;
  void* p = static_cast<char*>(q) - kHead;
  gLive.fetch_sub(*static_cast<std::size_t*>(p));
  std::free(p);
}

// Peak bytes held above what was held when the measure began.
class AllocationMeasure {
 public:
  AllocationMeasure() : base_(gLive.load()) { gPeak.store(base_); }
  std::size_t PeakAbove() const { return gPeak.load() - base_; }

 private:
  std::size_t base_;
};
}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

namespace {

// --- helpers ------------------------------------------------------------------

template <class TReader>
bool Load(TReader& r, const std::vector<std::uint8_t>& bytes) {
  return r.LoadFromBytes(bytes.data(), bytes.size());
}

template <class TLists>
void ExpectListsConsistent(const TLists& e, std::int64_t orderEntries) {
  const std::int32_t counts[8] = {0,           e.SenCount,   e.EnkoCount,  e.TenCount,
                                  e.MojiCount, e.SunpoCount, e.SolidCount, e.BlockCount};
  const std::size_t lengths[8] = {
      0, e.Sen.size(), e.Enko.size(), e.Ten.size(), e.Moji.size(), e.Sunpo.size(), e.Solid.size(), e.Block.size()};
  std::int64_t sum = 0;
  for (int k = 1; k <= 7; ++k) {
    ASSERT_GE(counts[k], 0);
    ASSERT_LE(static_cast<std::size_t>(counts[k]), lengths[k]);
    sum += counts[k];
  }
  ASSERT_LE(sum, static_cast<std::int64_t>(e.Order.size()));
  if (orderEntries >= 0) {
    ASSERT_LE(e.Order.size(), static_cast<std::size_t>(orderEntries));
  }
  for (std::int64_t i = 0; i < sum; ++i) {
    const TEntJwwIndex& o = e.Order[static_cast<std::size_t>(i)];
    ASSERT_GE(o.Kind, 1);
    ASSERT_LE(o.Kind, 7);
    ASSERT_GE(o.Index, 0);
    ASSERT_LT(o.Index, counts[o.Kind]);
  }
}

template <class TReader>
void ExpectConsistent(const TReader& r, std::int32_t storedDefCount) {
  ExpectListsConsistent(r.Entities, -1);
  ASSERT_GE(r.BlockDefCount, 0);
  ASSERT_LE(static_cast<std::size_t>(r.BlockDefCount), r.BlockDef.size());
  ASSERT_EQ(storedDefCount, r.BlockDefCount);
  for (std::int32_t i = 0; i < r.BlockDefCount; ++i) {
    const auto& d = r.BlockDef[static_cast<std::size_t>(i)];
    ASSERT_EQ(d.Entities.Order.size(), static_cast<std::size_t>(std::max(d.EntityCount, 0)));
    ExpectListsConsistent(d.Entities, d.EntityCount);
  }
  ASSERT_EQ(static_cast<std::size_t>(r.BlockTreeCount), r.BlockTree.size());
  for (std::int32_t i = 0; i < r.BlockTreeCount; ++i) {
    const TEntJwwBlockTree& n = r.BlockTree[static_cast<std::size_t>(i)];
    ASSERT_LT(n.ParentIndex, i);
    ASSERT_LT(n.DefIndex, r.BlockDefCount);
  }
  ASSERT_LE(r.UsedDefCount, r.BlockDefCount);
}

std::int32_t StoredDefCount(const TJwwData& r) { return r.Header.BlockDefCount; }
std::int32_t StoredDefCount(const TJwsData& r) { return r.StoredDefCount; }

// A body that uses every stored form the readers know.
fx::DrawingBody RichBody() {
  fx::DrawingBody body;
  body.Entities = {fx::Line(1, 2, 3, 4),
                   fx::Arc(1, 1, 2),
                   fx::Point(1, 1, fx::PlainBase(100)),
                   fx::Text("font", "text"),
                   fx::Dimension("1,200"),
                   fx::Solid(0xFF, fx::PlainBase(1, 10)),
                   fx::Insertion(1, 5, 5),
                   fx::Insertion(2, 0, 0, 2, 2, 1),
                   fx::Point(2, 2)};
  auto withStamp = fx::Definition(2, "second@@SFIGORGFLAG", {fx::Insertion(1), fx::Dimension("d"), fx::Solid(3)});
  withStamp.Stamp = 0x80000001u;
  body.Definitions = {fx::Definition(1, "first", {fx::Line(0, 0, 1, 1), fx::Text("f", "t"), fx::Point(3, 3)}),
                      withStamp, fx::Definition(3, "empty")};
  return body;
}

// --- a read failure anywhere fails the load -----------------------------------

// A cut inside the very last object is caught by the per-object guard and no
// further read follows; the load must still report the failure.
TEST(LoadResult, CutInsideTheLastObjectFails) {
  fx::DrawingBody withDefs;
  withDefs.Entities = {fx::Line(1, 1, 1, 1)};
  withDefs.Definitions = {fx::Definition(1, "a", {fx::Line(0, 0, 0, 0)}),
                          fx::Definition(2, "b", {fx::Line(0, 0, 0, 0), fx::Text("f", "last")})};
  fx::DrawingBody noDefs;
  noDefs.Entities = {fx::Line(1, 1, 1, 1), fx::Text("f", "last")};
  struct Case {
    const char* what;
    const fx::DrawingBody* body;
    bool inDefinition;
  } cases[] = {{"last entity of the last definition", &withDefs, true},
               {"last entity of the list, no definitions", &noDefs, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto jww = fx::WriteJww(700, *c.body);
    const auto jws = fx::WriteJws(700, *c.body);
    for (std::size_t back : {1, 6, 20}) {  // inside the text string, its font name, its fixed part
      SCOPED_TRACE(back);
      // Without definitions the definition count goes as well: the cut
      // falls inside the last entity all the same.
      const std::size_t trailer = c.inDefinition ? 0 : 2;
      TJwwData w;
      EXPECT_FALSE(Load(w, jww.Prefix(jww.Bytes.size() - trailer - back)));
      EXPECT_LT(w.FailOffset(), jww.Bytes.size());
      TJwsData s;
      EXPECT_FALSE(Load(s, jws.Prefix(jws.Bytes.size() - trailer - back)));
      if (c.inDefinition) {
        ASSERT_EQ(w.BlockDefCount, 2);
        EXPECT_EQ(w.BlockDef[1].Name, "b");
        EXPECT_EQ(w.BlockDef[1].Entities.SenCount, 1);
        EXPECT_EQ(w.BlockDef[1].Entities.MojiCount, 0);  // dropped by the guard
        EXPECT_EQ(s.BlockDef[1].Entities.MojiCount, 0);
      } else {
        EXPECT_EQ(w.Entities.SenCount, 1);
        EXPECT_EQ(w.Entities.MojiCount, 0);
      }
    }
    TJwwData w;
    EXPECT_TRUE(Load(w, jww.Bytes));
    TJwsData s;
    EXPECT_TRUE(Load(s, jws.Bytes));
  }
}

// --- stored counts ------------------------------------------------------------

enum class Where { Entities, Definitions, DefinitionEntities };

// How many filler bytes (2-byte tags that name no class) follow the count.
enum class Fill {
  Few,          // 10 bytes
  Some,         // 300 bytes
  TwoEach,      // 2 bytes per counted object
  Room,         // exactly the smallest stored object of the kind per counted object
  RoomLessOne,  // one byte less than that
};

struct CountCase {
  const char* what;
  Where where;
  std::uint32_t count;
  Fill fill;
  bool allocated;
};

// The smallest stored objects, by version: an entity is a 2-byte tag and a
// point without its tail (35 bytes, 33 before version 351); a definition a
// 2-byte tag, its 27-byte head (25), a name of length 0 and a 16-bit count.
std::size_t SmallestObject(Where where, std::int32_t version) {
  const bool longForm = version >= 351;
  if (where == Where::Definitions) return longForm ? 32 : 30;
  return longForm ? 37 : 35;
}

std::size_t FillBytes(const CountCase& c, std::int32_t version) {
  const std::size_t room = static_cast<std::size_t>(c.count) * SmallestObject(c.where, version);
  switch (c.fill) {
    case Fill::Few:
      return 10;
    case Fill::Some:
      return 300;
    case Fill::TwoEach:
      return 2 * static_cast<std::size_t>(c.count);
    case Fill::Room:
      return room;
    case Fill::RoomLessOne:
      return room - 1;
  }
  return 0;
}

// A count is refused when negative, or above 65,536 while the bytes left
// could not hold that many of the smallest stored objects of its kind for
// the file's version. Counts up to 65,536 are always allocated.
TEST(StoredCounts, RefusedBeforeAnythingIsAllocated) {
  const CountCase cases[] = {
      {"entities -1", Where::Entities, 0xFFFFFFFFu, Fill::Few, false},
      {"entities 2^31-1", Where::Entities, 0x7FFFFFFFu, Fill::Some, false},
      {"entities 65536, few bytes", Where::Entities, 65536, Fill::Few, true},
      {"entities 65537, room for all", Where::Entities, 65537, Fill::Room, true},
      {"entities 65537, one byte short", Where::Entities, 65537, Fill::RoomLessOne, false},
      {"entities 65537, 2 bytes each", Where::Entities, 65537, Fill::TwoEach, false},
      {"definitions -1", Where::Definitions, 0xFFFFFFFFu, Fill::Few, false},
      {"definitions 2^31-1", Where::Definitions, 0x7FFFFFFFu, Fill::Some, false},
      {"definitions 65536, few bytes", Where::Definitions, 65536, Fill::Few, true},
      {"definitions 65537, room for all", Where::Definitions, 65537, Fill::Room, true},
      {"definitions 65537, one byte short", Where::Definitions, 65537, Fill::RoomLessOne, false},
      // 10 MB claiming five million definitions: once 1.5 GB of empty definitions.
      {"definitions 5,000,000, 2 bytes each", Where::Definitions, 5000000, Fill::TwoEach, false},
      {"definition entities -1", Where::DefinitionEntities, 0xFFFFFFFFu, Fill::Few, false},
      {"definition entities 2^31-1", Where::DefinitionEntities, 0x7FFFFFFFu, Fill::Some, false},
      {"definition entities 65536", Where::DefinitionEntities, 65536, Fill::Few, true},
      {"definition entities 70000, room", Where::DefinitionEntities, 70000, Fill::Room, true},
      {"definition entities 70000, one byte short", Where::DefinitionEntities, 70000, Fill::RoomLessOne, false},
  };
  for (bool jws : {false, true}) {
    for (std::int32_t version : {300, 700}) {
      for (const CountCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (jws ? "JWS " : "JWW ") << version << ": " << c.what);
        fx::DrawingBody body;
        if (c.where == Where::Entities) body.EntityCount = {c.count, true};
        if (c.where == Where::Definitions) body.DefinitionCount = {c.count, true};
        if (c.where != Where::Entities) {
          body.Definitions = {fx::Definition(1, "d")};
          if (c.where == Where::DefinitionEntities) body.Definitions[0].EntityCount = {c.count, true};
        }
        auto file = jws ? fx::WriteJws(version, body) : fx::WriteJww(version, body);
        const std::size_t countEnd = c.where == Where::Entities      ? file.Layout.EntityCount + 6
                                     : c.where == Where::Definitions ? file.Layout.DefinitionCount + 6
                                                                     : file.Layout.Definition[0].EntityCount + 6;
        std::vector<std::uint8_t> bytes = file.Prefix(countEnd);
        const std::size_t fill = FillBytes(c, version);
        bytes.reserve(bytes.size() + fill);
        for (std::size_t i = 0; i < fill; ++i) bytes.push_back(i % 2 == 0 ? 0x01 : 0x00);

        AllocationMeasure measure;
        bool ok;
        std::uint64_t failAt;
        std::size_t orderLength = 0;
        std::int32_t defCount, storedDefCount, defEntityCount = 0;
        if (jws) {
          TJwsData r;
          ok = Load(r, bytes);
          failAt = r.FailOffset();
          defCount = r.BlockDefCount;
          storedDefCount = r.StoredDefCount;
          orderLength =
              c.where == Where::DefinitionEntities ? r.BlockDef[0].Entities.Order.size() : r.Entities.Order.size();
          if (c.where == Where::DefinitionEntities) defEntityCount = r.BlockDef[0].EntityCount;
          if (c.where == Where::Entities) {
            EXPECT_EQ(r.EntityCount, static_cast<std::int32_t>(c.count));
          }
        } else {
          TJwwData r;
          ok = Load(r, bytes);
          failAt = r.FailOffset();
          defCount = r.BlockDefCount;
          storedDefCount = r.Header.BlockDefCount;
          orderLength =
              c.where == Where::DefinitionEntities ? r.BlockDef[0].Entities.Order.size() : r.Entities.Order.size();
          if (c.where == Where::DefinitionEntities) defEntityCount = r.BlockDef[0].EntityCount;
          // The header keeps the entity count as stored.
          if (c.where == Where::Entities) {
            EXPECT_EQ(r.Header.EntityCount, static_cast<std::int32_t>(c.count));
          }
        }
        EXPECT_FALSE(ok);
        EXPECT_LT(measure.PeakAbove(), std::size_t{48} << 20);
        EXPECT_EQ(defCount, storedDefCount);
        if (c.allocated) {
          EXPECT_GT(failAt, countEnd);
          EXPECT_LE(failAt, bytes.size());
        } else {
          EXPECT_EQ(failAt, countEnd);
        }
        switch (c.where) {
          case Where::Entities:
            EXPECT_EQ(orderLength, c.allocated ? c.count : 0u);
            EXPECT_EQ(defCount, 0);
            break;
          case Where::Definitions:
            EXPECT_EQ(defCount, c.allocated ? static_cast<std::int32_t>(c.count) : 0);
            break;
          case Where::DefinitionEntities:
            EXPECT_EQ(defCount, 1);
            EXPECT_EQ(defEntityCount, static_cast<std::int32_t>(c.count));
            EXPECT_EQ(orderLength, c.allocated ? c.count : 0u);
            break;
        }
      }
    }
  }
}

// A cut inside the definitions keeps the stored count and empty names even
// for a count near the limit that is always allocated.
TEST(StoredCounts, CountUpTo65536IsKeptOnACut) {
  fx::DrawingBody body;
  body.Definitions = {fx::Definition(1, "only")};
  body.DefinitionCount = {65536, true};
  const auto file = fx::WriteJww(700, body);
  TJwwData r;
  EXPECT_FALSE(Load(r, file.Bytes));
  ASSERT_EQ(r.BlockDefCount, 65536);
  EXPECT_EQ(r.BlockDef[0].Name, "only");
  EXPECT_EQ(r.BlockDef[65535].Name, "");
}

// --- every prefix ---------------------------------------------------------------

template <class TReader>
void SweepPrefixes(const fx::WrittenDrawing& file, std::size_t from) {
  TReader r;
  for (std::size_t n = from; n <= file.Bytes.size(); ++n) {
    const std::vector<std::uint8_t> bytes = file.Prefix(n);
    const bool ok = Load(r, bytes);
    if (n == file.Bytes.size()) {
      ASSERT_TRUE(ok);
    } else {
      ASSERT_FALSE(ok) << "prefix " << n;
      ASSERT_LE(r.FailOffset(), n) << "prefix " << n;
    }
    ASSERT_NO_FATAL_FAILURE(ExpectConsistent(r, StoredDefCount(r))) << "prefix " << n;
  }
}

TEST(Prefixes, OldJwwEveryPrefixLoadsSafely) {
  SweepPrefixes<TJwwData>(fx::WriteJww(fx::DistinctJwwHeader(300), RichBody()), 0);
}

TEST(Prefixes, NewJwwEveryPrefixLoadsSafely) {
  SweepPrefixes<TJwwData>(fx::WriteJww(fx::DistinctJwwHeader(700), RichBody()), 0);
}

TEST(Prefixes, JwsEveryPrefixLoadsSafely) {
  SweepPrefixes<TJwsData>(fx::WriteJws(fx::DistinctJwsHeader(700), RichBody()), 0);
  SweepPrefixes<TJwsData>(fx::WriteJws(fx::DistinctJwsHeader(300), RichBody()), 400);
}

}  // namespace

// --- what a listing load holds --------------------------------------------------

// A definition's lines and texts are decoded and dropped: the listing load
// holds its order list and nothing that grows with the dropped records,
// where the full load holds every record.
TEST(ListingMemory, DefinitionsHoldNoRecordsOfDroppedKinds) {
  constexpr std::int32_t kLines = 200000, kTexts = 20000;
  fx::DrawingBody body;
  body.Entities = {fx::Insertion(1), fx::Text("f", "t")};
  std::vector<fx::Entity> inside;
  inside.reserve(kLines + kTexts + 1);
  for (std::int32_t i = 0; i < kLines; ++i) inside.push_back(fx::Line(i, 0, i, 1));
  for (std::int32_t i = 0; i < kTexts; ++i) inside.push_back(fx::Text("font", "a text of a few words"));
  inside.push_back(fx::Insertion(2, 5, 5));
  body.Definitions = {fx::Definition(1, "many", std::move(inside)), fx::Definition(2, "inner")};
  for (bool jws : {false, true}) {
    SCOPED_TRACE(jws ? "JWS" : "JWW");
    const auto file = jws ? fx::WriteJws(700, body) : fx::WriteJww(700, body);
    const std::size_t orderBytes = (kLines + kTexts + 1) * sizeof(TEntJwwIndex);
    auto measureLoad = [&](auto& reader, bool listing) {
      AllocationMeasure measure;
      const bool ok = listing ? reader.LoadListingFromBytes(file.Bytes.data(), file.Bytes.size())
                              : reader.LoadFromBytes(file.Bytes.data(), file.Bytes.size());
      EXPECT_TRUE(ok);
      EXPECT_EQ(reader.BlockTreeCount, 2);
      EXPECT_EQ(reader.BlockDef[0].Entities.SenCount, kLines);
      EXPECT_EQ(reader.BlockDef[0].Entities.MojiCount, kTexts);
      return measure.PeakAbove();
    };
    std::size_t listingPeak, fullPeak;
    if (jws) {
      TJwsData listing, full;
      listingPeak = measureLoad(listing, true);
      fullPeak = measureLoad(full, false);
      EXPECT_EQ(listing.BlockDef[0].Entities.Sen.capacity(), 0u);
      EXPECT_EQ(listing.BlockDef[0].Entities.Moji.capacity(), 0u);
    } else {
      TJwwData listing, full;
      listingPeak = measureLoad(listing, true);
      fullPeak = measureLoad(full, false);
      EXPECT_EQ(listing.BlockDef[0].Entities.Sen.capacity(), 0u);
      EXPECT_EQ(listing.BlockDef[0].Entities.Moji.capacity(), 0u);
    }
    EXPECT_LT(listingPeak, orderBytes + (std::size_t{1} << 20));
    EXPECT_GT(fullPeak, listingPeak + (std::size_t{8} << 20));
  }
}

// The lists a reader builds its block tree from and into, copied out of a
// loaded reader so that the tree is built into lists that hold nothing yet.
struct TreeLists {
  TJwwEntityLists Entities;
  std::vector<TEntJwwBlockDef> BlockDef;
  std::int32_t BlockDefCount = 0;
  std::vector<TEntJwwBlockTree> BlockTree;
  std::int32_t BlockTreeCount = 0;
  std::int32_t UsedDefCount = 0;
};

TEST(BlockTreeMemory, AFailedAllocationIsToldAndNeverReadsAsTheBound) {
  // One insertion of a long-named definition that inserts another 2,000
  // times: every node holds a name of its own on the heap.
  const std::string longName(100, 'P');
  std::vector<fx::Entity> many(2000, fx::Insertion(2));
  fx::DrawingBody body;
  body.Entities = {fx::Insertion(1)};
  body.Definitions = {fx::Definition(1, longName, many), fx::Definition(2, longName + "Q"),
                      fx::Definition(3, "unused")};
  const auto file = fx::WriteJww(700, body);
  TJwwData reader;
  ASSERT_TRUE(reader.LoadFromBytes(file.Bytes.data(), file.Bytes.size()));
  ASSERT_EQ(reader.BlockTreeCount, 2001);
  EXPECT_FALSE(reader.BlockTreeCut());
  EXPECT_FALSE(reader.BlockTreeOutOfMemory());

  // Room for the used marks but not for the tree: no tree, whole marks.
  TreeLists lists{reader.Entities, reader.BlockDef, reader.BlockDefCount, {}, 0, 0};
  gCeiling.store(gLive.load() + (std::size_t{64} << 10));
  const TBlockTreeResult roomForMarks = BuildReaderBlockTree(lists);
  gCeiling.store(0);
  EXPECT_EQ(roomForMarks, TBlockTreeResult::OutOfMemory);
  EXPECT_EQ(lists.BlockTreeCount, 0);
  EXPECT_TRUE(lists.BlockTree.empty());
  EXPECT_EQ(lists.UsedDefCount, 2);
  EXPECT_EQ(lists.BlockDef[0].UseNumber, 0);
  EXPECT_EQ(lists.BlockDef[1].UseNumber, 1);
  EXPECT_EQ(lists.BlockDef[2].Used, 0);

  // Room for nothing at all: the marks are none either, never a part of them.
  TreeLists bare{reader.Entities, reader.BlockDef, reader.BlockDefCount, {}, 0, 0};
  gCeiling.store(gLive.load());
  const TBlockTreeResult noRoom = BuildReaderBlockTree(bare);
  gCeiling.store(0);
  EXPECT_EQ(noRoom, TBlockTreeResult::OutOfMemory);
  EXPECT_EQ(bare.BlockTreeCount, 0);
  EXPECT_EQ(bare.UsedDefCount, 0);
  for (const TEntJwwBlockDef& d : bare.BlockDef) {
    EXPECT_EQ(d.Used, 0);
    EXPECT_EQ(d.UseNumber, -1);
  }

  // With memory the same lists give the whole tree again.
  EXPECT_EQ(BuildReaderBlockTree(bare), TBlockTreeResult::Whole);
  EXPECT_EQ(bare.BlockTreeCount, 2001);
  EXPECT_EQ(bare.UsedDefCount, 2);
}
