/*
 * Turns a loaded drawing into the plain record kept of it, and parts of that record into bytes and
 * back. Take copies the definitions with their fingerprints and own insertions, and counts
 * insertions once all definitions are in place. RebuildBlockTree feeds those kept insertions to
 * BuildBlockTree again, without the drawing. The encoders write packed little-endian fields, and
 * the decoders check lengths before they read. IdentityBeforeReading stands apart from this and
 * has to run before the file is read.
 */
#include "catalogue/indexed_drawing.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "readers/block_tree.h"

namespace {

// Four bytes of Group, one of PenStyle and five 2-byte fields; an insertion adds five reals and a
// number, 59 bytes in all. PutBase and TakeBase must keep to this sum and to one field order, or
// stored lists decode wrongly.
constexpr std::size_t kBaseBytes = 15;
constexpr std::size_t kInsertionBytes = kBaseBytes + 5 * 8 + 4;

void Put(std::string& out, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Reads little-endian fields from bytes whose length was checked first.
class TFields {
 public:
  explicit TFields(std::string_view bytes) : p_(reinterpret_cast<const unsigned char*>(bytes.data())) {}
  // Moves on by n bytes with no bound check of its own. The bytes 34 12 (hex) give 0x1234.
  std::uint64_t Take(int n) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(p_[i]) << (8 * i);
    p_ += n;
    return v;
  }
  double Real() { return std::bit_cast<double>(Take(8)); }

 private:
  const unsigned char* p_;
};

void PutBase(std::string& out, const TEntJwwBase& b) {
  Put(out, static_cast<std::uint32_t>(b.Group), 4);
  Put(out, b.PenStyle, 1);
  Put(out, b.PenColor, 2);
  Put(out, b.PenWidth, 2);
  Put(out, b.Layer, 2);
  Put(out, b.LayerGroup, 2);
  Put(out, b.Flags, 2);
}

void TakeBase(TFields& f, TEntJwwBase& b) {
  b.Group = static_cast<std::int32_t>(static_cast<std::uint32_t>(f.Take(4)));
  b.PenStyle = static_cast<std::uint8_t>(f.Take(1));
  b.PenColor = static_cast<std::uint16_t>(f.Take(2));
  b.PenWidth = static_cast<std::uint16_t>(f.Take(2));
  b.Layer = static_cast<std::uint16_t>(f.Take(2));
  b.LayerGroup = static_cast<std::uint16_t>(f.Take(2));
  b.Flags = static_cast<std::uint16_t>(f.Take(2));
}

template <class TList>
std::vector<TEntJwwBlock> Insertions(const TList& lists) {
  const std::int32_t n = block_tree_detail::UsableCount(lists.BlockCount, lists.Block.size());
  return {lists.Block.begin(), lists.Block.begin() + n};
}

template <class TReader>
TIndexedDrawing Take(const TReader& reader) {
  TIndexedDrawing d;
  d.Insertions = Insertions(reader.Entities);
  const std::vector<TFingerprint> fingerprints = FingerprintDefinitions(reader);
  // Fingerprints come in definition order, so index i means the same definition in both lists, and
  // their number keeps the loop to usable definitions.
  d.Definitions.reserve(fingerprints.size());
  for (std::size_t i = 0; i < fingerprints.size(); ++i) {
    const auto& def = reader.BlockDef[i];
    TIndexedDefinition x;
    x.Name = def.Name;
    x.BlockNumber = def.BlockNumber;
    x.Base = def.Base;
    x.Fingerprint = fingerprints[i];
    x.EntityCount = def.EntityCount;
    x.Used = def.Used == 1;
    x.UseNumber = def.UseNumber;
    x.Insertions = Insertions(def.Entities);
    d.Definitions.push_back(std::move(x));
  }
  // Waits for the full list, since an insertion may name a definition that comes later.
  const std::vector<TInsertionCounts> counts = CountInsertions(d);
  for (std::size_t i = 0; i < counts.size(); ++i) d.Definitions[i].Inserted = counts[i];
  return d;
}

}  // namespace

std::vector<std::string> ListedNames(const TIndexedDrawing& drawing) {
  std::vector<std::string> names;
  names.reserve(drawing.Definitions.size());
  for (const TIndexedDefinition& d : drawing.Definitions) names.push_back(TrimBlockName(d.Name));
  return names;
}

// Counts each stored insertion once and does not multiply along chains: if the drawing inserts A
// three times and A holds two insertions of B, B gets 2 in FromDefinitions, not 6. Insertions
// inside unused definitions count too; a number that no definition has is skipped.
std::vector<TInsertionCounts> CountInsertions(const TIndexedDrawing& drawing) {
  const auto& defs = drawing.Definitions;
  std::vector<TInsertionCounts> counts(defs.size());
  const block_tree_detail::FirstDefinitionIndex index(defs, static_cast<std::int32_t>(defs.size()));
  for (const TEntJwwBlock& ins : drawing.Insertions) {
    const std::int32_t d = index.Find(ins.BlockNumber);
    if (d >= 0) ++counts[static_cast<std::size_t>(d)].FromDrawing;
  }
  for (const TIndexedDefinition& def : defs) {
    for (const TEntJwwBlock& ins : def.Insertions) {
      const std::int32_t d = index.Find(ins.BlockNumber);
      if (d >= 0) ++counts[static_cast<std::size_t>(d)].FromDefinitions;
    }
  }
  return counts;
}

std::vector<TEntJwwBlockDef> TreeDefinitionsOf(const TIndexedDrawing& drawing) {
  std::vector<TEntJwwBlockDef> defs(drawing.Definitions.size());
  for (std::size_t i = 0; i < defs.size(); ++i) {
    const TIndexedDefinition& src = drawing.Definitions[i];
    defs[i].Base = src.Base;
    defs[i].BlockNumber = src.BlockNumber;
    defs[i].Name = src.Name;
    defs[i].Entities.Block = src.Insertions;
    defs[i].Entities.BlockCount = static_cast<std::int32_t>(src.Insertions.size());
  }
  return defs;
}

TRebuiltTree RebuildBlockTree(const TIndexedDrawing& drawing) {
  // BuildBlockTree marks this copy, and the loop at the end reads the marks back from it, so the
  // kept drawing stays unchanged.
  std::vector<TEntJwwBlockDef> defs = TreeDefinitionsOf(drawing);
  TRebuiltTree t;
  std::int32_t count = 0;
  try {
    t.Cut = BuildBlockTree(drawing.Insertions, static_cast<std::int32_t>(drawing.Insertions.size()), defs,
                           static_cast<std::int32_t>(defs.size()), t.Tree, count, t.UsedDefCount);
  } catch (const std::bad_alloc&) {
    // Running out of memory is reported as a cut tree, with the partly built one dropped.
    t.Tree.clear();
    t.Cut = true;
  }
  for (const TEntJwwBlockDef& d : defs) {
    t.Used.push_back(d.Used == 1);
    t.UseNumber.push_back(d.UseNumber);
  }
  return t;
}

TIndexedDrawing IndexedDrawingOf(const TJwwData& drawing) { return Take(drawing); }
TIndexedDrawing IndexedDrawingOf(const TJwsData& drawing) { return Take(drawing); }

void EncodeInsertions(const std::vector<TEntJwwBlock>& insertions, std::string& bytes) {
  bytes.clear();
  bytes.reserve(insertions.size() * kInsertionBytes);
  for (const TEntJwwBlock& r : insertions) {
    PutBase(bytes, r.Base);
    // Reals are stored by their bits, so decoding gives back the same value, -0 included.
    for (double v : {r.RefX, r.RefY, r.ScaleX, r.ScaleY, r.Angle}) Put(bytes, std::bit_cast<std::uint64_t>(v), 8);
    Put(bytes, static_cast<std::uint32_t>(r.BlockNumber), 4);
  }
}

bool DecodeInsertions(std::string_view bytes, std::vector<TEntJwwBlock>& insertions) {
  insertions.clear();
  // This test is what lets TFields read unchecked: 118 bytes make two insertions, 60 are refused,
  // and no bytes make an empty list and true.
  if (bytes.size() % kInsertionBytes != 0) return false;
  insertions.resize(bytes.size() / kInsertionBytes);
  TFields f(bytes);
  for (TEntJwwBlock& r : insertions) {
    TakeBase(f, r.Base);
    r.RefX = f.Real();
    r.RefY = f.Real();
    r.ScaleX = f.Real();
    r.ScaleY = f.Real();
    r.Angle = f.Real();
    r.BlockNumber = static_cast<std::int32_t>(static_cast<std::uint32_t>(f.Take(4)));
  }
  return true;
}

void EncodeBase(const TEntJwwBase& base, std::string& bytes) {
  bytes.clear();
  PutBase(bytes, base);
}

bool DecodeBase(std::string_view bytes, TEntJwwBase& base) {
  if (bytes.size() != kBaseBytes) return false;
  TFields f(bytes);
  TakeBase(f, base);
  return true;
}

// Each name as a 32-bit length and its bytes.
void EncodeNames(const std::vector<std::string>& names, std::string& bytes) {
  bytes.clear();
  for (const std::string& n : names) {
    // The name AB becomes 02 00 00 00 41 42 (hex). With the length in front, a name may hold any
    // byte, zero included.
    Put(bytes, static_cast<std::uint32_t>(n.size()), 4);
    bytes += n;
  }
}

bool SplitNames(std::string_view bytes, std::vector<std::string_view>& names) {
  names.clear();
  return ForEachName(bytes, [&](std::string_view name) { names.push_back(name); });
}

bool DecodeNames(std::string_view bytes, std::vector<std::string>& names) {
  names.clear();
  std::vector<std::string_view> views;
  // After a bad length, views may still hold the names before it; copying only on success leaves
  // names empty on failure.
  if (!SplitNames(bytes, views)) return false;
  names.assign(views.begin(), views.end());
  return true;
}

namespace {
// Two seconds: the coarsest clock of a file system a library may lie on
// (FAT's write time) is two seconds.
constexpr std::int64_t kSettleNs = 2000000000;
}  // namespace

bool IdentityBeforeReading(const std::string& cp932Path, platform::TFileIdentity& identity, bool& settled) {
  // The clock is read before the identity, so a change made between the two calls is later than
  // now and cannot count as settled.
  const std::int64_t now = platform::NowNs();
  settled = false;
  if (!platform::FileIdentityOf(cp932Path, identity)) return false;
  // The later of the two times decides: with now at 10 s, a change at 8 s is settled and one at
  // 8.5 s is not.
  settled = std::max(identity.WriteTimeNs, identity.ChangeTimeNs) <= now - kSettleNs;
  return true;
}
