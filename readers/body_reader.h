// The body of a drawing, shared by the JWW and the JWS reader: the entity
// list and the block definitions with their nested entity lists. The two
// formats store these alike; they differ in the record types that hold texts
// and dimensions (a template parameter) and in the size of the class-name
// area (TBodyFormat).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "readers/archive.h"
#include "readers/archive_input.h"
#include "readers/jwwtype.h"

struct TBodyFormat {
  std::size_t ClassNameArea;
};

// What the reading of one body keeps between its lists: the class table and
// next map index (shared by every list of the file) and a reusable buffer for
// strings, so that reading records allocates nothing.
struct TBodyContext {
  TBodyContext(ArchiveInput& in, std::int32_t version, const TBodyFormat& format, TKeptRecords kept)
      : In(in),
        Version(version),
        Kept(kept),
        EntityTags{format.ClassNameArea, true},
        DefinitionTags{format.ClassNameArea, false} {}

  ArchiveInput& In;
  std::int32_t Version;
  TKeptRecords Kept;
  TClassTable Classes;
  TClassTagRules EntityTags;
  TClassTagRules DefinitionTags;
  std::string Scratch;
};

// How one entity list grows and what a point without its stored tail gets.
struct TListSteps {
  std::int32_t TextsAndDimensions;
  std::int32_t Others;
  double PointScaleWithoutTail;
};
inline constexpr TListSteps kDrawingListSteps{1000, 1000, 1.0};
inline constexpr TListSteps kDefinitionListSteps{500, 1000, 0.0};

namespace body_detail {

constexpr std::size_t kSenSize = 47;
constexpr std::size_t kEnkoSize = 75;
constexpr std::size_t kTenSize = 35;
constexpr std::size_t kTenTailSize = 20;
constexpr std::size_t kMojiSize = 83;
constexpr std::size_t kSolidSize = 79;
constexpr std::size_t kBlockSize = 59;
constexpr std::size_t kDefinitionHeadSize = 27;
constexpr std::uint8_t kPointTailPenStyle = 100;
constexpr std::uint16_t kOwnColorPenColor = 10;

// A text field of a record: a JWS record's string takes the text straight
// from the input; a JWW record's 256-byte field takes it through the scratch
// buffer, cut to 255 bytes.
inline bool ReadText(TBodyContext& c, std::string& dst) { return ReadCleanString(c.In, dst); }
inline bool ReadText(TBodyContext& c, TShortText& dst) {
  if (!ReadCleanString(c.In, c.Scratch)) return false;
  dst.Assign(c.Scratch);
  return true;
}

// The fewest bytes one stored object of each kind can take (its class tag
// included, short form): no list can hold more objects of a kind than the
// bytes left allow, which bounds what a list is given room for up front.
constexpr std::size_t kFewestStoredBytes[8] = {
    2,
    2 + kSenSize - 2,
    2 + kEnkoSize - 2,
    2 + kTenSize - 2,
    2 + kMojiSize,
    2 + 13 + kSenSize - 2 + kMojiSize,
    2 + kSolidSize - 2,
    2 + kBlockSize - 2,
};

// The fewest bytes a counted object of a list can take in a file of the
// version: an entity is at least a short class tag and a point without its
// tail (the smallest record); a block definition at least a short class tag,
// its head, a name of length 0 and a 16-bit entity count. A count of more
// objects than the bytes left can hold is refused before it is allocated.
constexpr std::size_t SmallestStoredEntity(std::int32_t version) { return 2 + FixedSize(kTenSize, version); }
constexpr std::size_t SmallestStoredDefinition(std::int32_t version) {
  return 2 + FixedSize(kDefinitionHeadSize, version) + 1 + 2;
}

inline bool ReadSen(TBodyContext& c, TEntJwwSen& r) {
  const bool lf = c.Version >= kLongFormVersion;
  const std::uint8_t* p = c.In.Take(FixedSize(kSenSize, c.Version));
  if (p == nullptr) return false;
  p += DecodeBaseHeader(p, lf, r.Base);
  r.StartX = LoadF64(p);
  r.StartY = LoadF64(p + 8);
  r.EndX = LoadF64(p + 16);
  r.EndY = LoadF64(p + 24);
  return true;
}

inline bool ReadEnko(TBodyContext& c, TEntJwwEnko& r) {
  const bool lf = c.Version >= kLongFormVersion;
  const std::uint8_t* p = c.In.Take(FixedSize(kEnkoSize, c.Version));
  if (p == nullptr) return false;
  p += DecodeBaseHeader(p, lf, r.Base);
  r.CenterX = LoadF64(p);
  r.CenterY = LoadF64(p + 8);
  r.Radius = LoadF64(p + 16);
  r.StartAngle = LoadF64(p + 24);
  r.ArcAngle = LoadF64(p + 32);
  r.TiltAngle = LoadF64(p + 40);
  r.Flatness = LoadF64(p + 48);
  r.FullCircle = LoadI32(p + 56);
  return true;
}

// A point's fixed part, and its tail when the pen style asks for one; a point
// without a tail gets code 0, angle 0 and the given scale.
inline bool ReadTen(TBodyContext& c, TEntJwwTen& r, bool longForm, double scaleWithoutTail) {
  const std::uint8_t* p = c.In.Take(longForm ? kTenSize : kTenSize - 2);
  if (p == nullptr) return false;
  p += DecodeBaseHeader(p, longForm, r.Base);
  r.X = LoadF64(p);
  r.Y = LoadF64(p + 8);
  r.TempPoint = LoadI32(p + 16);
  if (r.Base.PenStyle != kPointTailPenStyle) {
    r.Code = 0;
    r.Angle = 0;
    r.Scale = scaleWithoutTail;
    return true;
  }
  const std::uint8_t* t = c.In.Take(kTenTailSize);
  if (t == nullptr) return false;
  r.Code = LoadI32(t);
  r.Angle = LoadF64(t + 4);
  r.Scale = LoadF64(t + 12);
  return true;
}

template <class TMoji>
bool ReadMoji(TBodyContext& c, TMoji& r) {
  const bool lf = c.Version >= kLongFormVersion;
  const std::uint8_t* p = c.In.Take(FixedSize(kMojiSize, c.Version));
  if (p == nullptr) return false;
  p += DecodeBaseHeader(p, lf, r.Base);
  r.StartX = LoadF64(p);
  r.StartY = LoadF64(p + 8);
  r.EndX = LoadF64(p + 16);
  r.EndY = LoadF64(p + 24);
  r.TextKind = LoadI32(p + 32);
  r.SizeX = LoadF64(p + 36);
  r.SizeY = LoadF64(p + 44);
  r.Spacing = LoadF64(p + 52);
  r.Angle = LoadF64(p + 60);
  return ReadText(c, r.FontName) && ReadText(c, r.Text);
}

template <class TSunpo>
bool ReadSunpo(TBodyContext& c, TSunpo& r) {
  if (!ReadBaseHeader(c.In, c.Version, r.Base)) return false;
  if (!ReadSen(c, r.Line)) return false;
  if (!ReadMoji(c, r.Text)) return false;
  if (c.Version >= kDimensionExtensionVersion) {
    const std::uint8_t* m = c.In.Take(2);
    if (m == nullptr) return false;
    r.Mode = LoadI16(m);
    if (!ReadSen(c, r.Line2) || !ReadSen(c, r.Line3)) return false;
    for (TEntJwwTen& point : r.Points)
      if (!ReadTen(c, point, true, 0.0)) return false;
    return true;
  }
  // Older files store no extension: every part carries the dimension's own
  // header, with pen style 0 in the points, and zeros elsewhere.
  r.Mode = 0;
  r.Line2 = TEntJwwSen{};
  r.Line3 = TEntJwwSen{};
  CopyBaseHeader(r.Base, r.Line2.Base);
  CopyBaseHeader(r.Base, r.Line3.Base);
  for (TEntJwwTen& point : r.Points) {
    point = TEntJwwTen{};
    CopyBaseHeader(r.Base, point.Base);
    point.Base.PenStyle = 0;
  }
  return true;
}

inline bool ReadSolid(TBodyContext& c, TEntJwwSolid& r) {
  const bool lf = c.Version >= kLongFormVersion;
  const std::uint8_t* p = c.In.Take(FixedSize(kSolidSize, c.Version));
  if (p == nullptr) return false;
  p += DecodeBaseHeader(p, lf, r.Base);
  for (int i = 0; i < 8; ++i) r.Points[i] = LoadF64(p + 8 * i);
  if (r.Base.PenColor != kOwnColorPenColor) {
    r.Color = 0;
    return true;
  }
  return c.In.ReadI32(r.Color);
}

// An insertion's fixed part, FixedSize(kBlockSize) bytes already taken.
inline void DecodeBlock(const std::uint8_t* p, bool longForm, TEntJwwBlock& r) {
  p += DecodeBaseHeader(p, longForm, r.Base);
  r.RefX = LoadF64(p);
  r.RefY = LoadF64(p + 8);
  r.ScaleX = LoadF64(p + 16);
  r.ScaleY = LoadF64(p + 24);
  r.Angle = LoadF64(p + 32);
  r.BlockNumber = LoadI32(p + 40);
}

inline bool ReadBlock(TBodyContext& c, TEntJwwBlock& r) {
  const std::uint8_t* p = c.In.Take(FixedSize(kBlockSize, c.Version));
  if (p == nullptr) return false;
  DecodeBlock(p, c.Version >= kLongFormVersion, r);
  return true;
}

// Passes over a counted string: its length is read and checked against the
// bytes left, as ReadCountedString checks it, but the text is neither
// copied nor stripped.
inline bool PassCountedString(ArchiveInput& in) {
  std::size_t n = 0;
  return ReadStringLength(in, n) && in.Skip(n);
}

// Where a record of the kind that starts at p ends, when
// all of it lies before end; nullptr when it does not. It looks at the same
// fields as PassRecord below, in place: a listing passes the records that
// lie whole in the input's window so, with one test of the bytes left per
// piece and no failure to keep, and leaves the others, whose reading may
// fail part-way, to PassRecord.
// Passes pieces of bytes in place while they lie before End. Its steps are
// forced inline: the pass over a text is called for every text of a
// drawing, and a call per string costs more than the string.
struct TPlaceCursor {
  const std::uint8_t* P;
  const std::uint8_t* End;

  [[gnu::always_inline]] bool Pass(std::size_t n) {
    if (static_cast<std::size_t>(End - P) < n) return false;
    P += n;
    return true;
  }
  [[gnu::always_inline]] bool PassTen(bool longForm) {
    const bool tail = static_cast<std::size_t>(End - P) > 4 && P[4] == kPointTailPenStyle;
    return Pass(longForm ? kTenSize : kTenSize - 2) && (!tail || Pass(kTenTailSize));
  }
  [[gnu::always_inline]] bool PassString() {
    if (End == P) return false;
    std::size_t n = *P++;
    if (n == 255) {
      if (End - P < 2) return false;
      n = LoadU16(P);
      P += 2;
    }
    return Pass(n);
  }
  [[gnu::always_inline]] bool PassMoji(std::int32_t version) {
    return Pass(FixedSize(kMojiSize, version)) && PassString() && PassString();
  }
};

inline const std::uint8_t* PassedRecordEnd(std::int32_t kind, const std::uint8_t* p, const std::uint8_t* end,
                                           std::int32_t version) {
  const bool lf = version >= kLongFormVersion;
  TPlaceCursor at{p, end};
  bool whole;
  switch (kind) {
    case kKindSen:
      whole = at.Pass(FixedSize(kSenSize, version));
      break;
    case kKindEnko:
      whole = at.Pass(FixedSize(kEnkoSize, version));
      break;
    case kKindTen:
      whole = at.PassTen(lf);
      break;
    case kKindMoji:
      whole = at.PassMoji(version);
      break;
    case kKindBlock:
      whole = at.Pass(FixedSize(kBlockSize, version));
      break;
    case kKindSunpo:
      whole = at.Pass(lf ? 15 : 13) && at.Pass(FixedSize(kSenSize, version)) && at.PassMoji(version);
      if (whole && version >= kDimensionExtensionVersion)
        whole = at.Pass(2) && at.Pass(kSenSize) && at.Pass(kSenSize) && at.PassTen(true) && at.PassTen(true) &&
                at.PassTen(true) && at.PassTen(true);
      break;
    default: {  // kKindSolid
      const bool colour = static_cast<std::size_t>(end - p) > 6 && LoadU16(p + 5) == kOwnColorPenColor;
      whole = at.Pass(FixedSize(kSolidSize, version)) && (!colour || at.Pass(4));
      break;
    }
  }
  return whole ? at.P : nullptr;
}

// The records a listing load does not keep are passed over: the same pieces
// are taken in the same order as their Read functions take them, so a
// passed record fails at the very byte a read one would; only the fields
// that decide what follows (a point's pen style, a solid's pen colour, the
// lengths of the texts) are looked at.
inline bool PassTen(TBodyContext& c, bool longForm) {
  const std::uint8_t* p = c.In.Take(longForm ? kTenSize : kTenSize - 2);
  if (p == nullptr) return false;
  return p[4] != kPointTailPenStyle || c.In.Take(kTenTailSize) != nullptr;
}

inline bool PassMoji(TBodyContext& c) {
  return c.In.Take(FixedSize(kMojiSize, c.Version)) != nullptr && PassCountedString(c.In) &&
         PassCountedString(c.In);
}

inline bool PassRecord(TBodyContext& c, std::int32_t kind) {
  const bool lf = c.Version >= kLongFormVersion;
  switch (kind) {
    case kKindSen:
      return c.In.Take(FixedSize(kSenSize, c.Version)) != nullptr;
    case kKindEnko:
      return c.In.Take(FixedSize(kEnkoSize, c.Version)) != nullptr;
    case kKindTen:
      return PassTen(c, lf);
    case kKindMoji:
      return PassMoji(c);
    case kKindBlock:
      return c.In.Take(FixedSize(kBlockSize, c.Version)) != nullptr;
    case kKindSunpo: {
      if (c.In.Take(lf ? 15 : 13) == nullptr || c.In.Take(FixedSize(kSenSize, c.Version)) == nullptr ||
          !PassMoji(c))
        return false;
      if (c.Version < kDimensionExtensionVersion) return true;
      if (c.In.Take(2) == nullptr || c.In.Take(kSenSize) == nullptr || c.In.Take(kSenSize) == nullptr) return false;
      for (int i = 0; i < 4; ++i)
        if (!PassTen(c, true)) return false;
      return true;
    }
    default: {  // kKindSolid
      const std::uint8_t* p = c.In.Take(FixedSize(kSolidSize, c.Version));
      if (p == nullptr) return false;
      return LoadU16(p + 5) != kOwnColorPenColor || c.In.Take(4) != nullptr;
    }
  }
}

// Counts an object that was read or passed over, with its order entry when
// the list keeps an order (order is null in a listing load).
inline void Counted(std::int32_t& count, std::int32_t kind, TEntJwwIndex* order, std::int32_t& written) {
  ++count;
  if (order != nullptr) order[written] = TEntJwwIndex{kind, count - 1};
  ++written;
}

// Reads one object into list L with count c. The guard: a record whose
// reading fails is dropped (the count goes back) and gets no order entry; the
// failure goes no further. While a list is read its length is its count, so
// no element beyond the count is ever made or copied; FinishList gives it its
// stepped length when the list is not read to its end.
template <class TRecord, class ReadFn>
void ReadGuarded(std::vector<TRecord>& list, std::int32_t& count, std::int32_t kind, TEntJwwIndex* order,
                 std::int32_t& written, ReadFn read) {
  TRecord& record = list.emplace_back();
  if (!read(record)) {
    list.pop_back();
    return;
  }
  Counted(count, kind, order, written);
}

// Room for as many records as the list could still hold, but never more than
// a few times the bytes left: the room is only address space until written,
// yet a system that refuses to promise much more than it has must not make a
// large valid drawing fail. A list that outgrows it grows as any vector does.
template <class TRecord>
void ReserveFor(std::vector<TRecord>& list, std::int32_t count, std::uint64_t remaining, std::int32_t kind) {
  const std::uint64_t fit = remaining / kFewestStoredBytes[kind] + 1;
  const std::uint64_t bounded = (4 * remaining + (1u << 20)) / sizeof(TRecord);
  list.reserve(static_cast<std::size_t>(std::min({static_cast<std::uint64_t>(count), fit, bounded})));
}

// A list read to its end is cut to its count. A list whose reading stopped
// at a failure keeps the length that growth in steps of s gave it: the next
// multiple of s above the last count at which it grew (the failed object's
// attempt included), 0 when it never grew.
template <class TRecord>
void FinishList(std::vector<TRecord>& list, std::int32_t count, bool readToEnd, bool failedHere, std::int32_t step) {
  if (readToEnd) {
    list.resize(static_cast<std::size_t>(count));
    return;
  }
  const std::int32_t attempts = count + (failedHere ? 1 : 0);
  if (attempts > 0) list.resize(static_cast<std::size_t>((attempts - 1) / step + 1) * static_cast<std::size_t>(step));
}

// The count of each kind list, by kind (none at 0).
template <class TLists>
std::array<std::int32_t*, 8> KindCounts(TLists& lists) {
  return {nullptr,          &lists.SenCount,   &lists.EnkoCount,  &lists.TenCount,
          &lists.MojiCount, &lists.SunpoCount, &lists.SolidCount, &lists.BlockCount};
}

// The listing's pass over the records of a list that lie whole in the
// input's window, from the cursor on: short class references to known
// classes only (anything else, and a record that reaches past the window,
// is left to the reading one record at a time, which may fail there).
// Insertions are kept unless the load is for the names alone; the others
// only counted. Returns the objects taken.
template <class TLists>
std::int32_t PassInWindow(TBodyContext& c, TLists& lists, std::int32_t taken, std::int32_t count) {
  const std::uint8_t* p = c.In.Cursor();
  const std::uint8_t* const end = c.In.WindowEnd();
  const std::int32_t version = c.Version;
  const bool lf = version >= kLongFormVersion;
  const std::size_t blockSize = FixedSize(kBlockSize, version);
  const bool keepInsertions = c.Kept != TKeptRecords::Names;
  // Records of one fixed size, a point's tail and a solid's own colour
  // aside, are measured from a table rather than through a jump on the
  // kind, which the processor cannot foresee from one record to the next.
  std::size_t fixed[8] = {0,
                          FixedSize(kSenSize, version),
                          FixedSize(kEnkoSize, version),
                          lf ? kTenSize : kTenSize - 2,
                          0,
                          0,
                          FixedSize(kSolidSize, version),
                          keepInsertions ? 0 : blockSize};
  std::uint32_t measured = (1u << kKindSen) | (1u << kKindEnko) | (1u << kKindTen) | (1u << kKindSolid);
  if (!keepInsertions) measured |= 1u << kKindBlock;
  // The class table does not change here (a new class leaves the pass), so
  // its copy and the counts stay in registers. Each record's place hangs on
  // the one before, through its tag's kind: the kind is looked up by the
  // low byte of the map index, one load, and checked against the table
  // after; the few map indexes whose low bytes two classes share take the
  // full comparison.
  const TClassTable classes = c.Classes;
  constexpr std::uint8_t kShared = 0xFF;
  std::uint8_t kindByLowByte[256] = {};
  for (std::int32_t k = kKindSen; k <= kKindBlock; ++k) {
    if (classes.Slot[k] == 0) continue;
    std::uint8_t& e = kindByLowByte[classes.Slot[k] & 0xFFu];
    e = e == 0 ? static_cast<std::uint8_t>(k) : kShared;
  }
  std::int32_t counted[8] = {};
  std::int32_t objects = 0;
  while (taken + objects < count && end - p >= 2) {
    const std::uint16_t tag = LoadU16(p);
    if (tag < 0x8000 || tag == 0xFFFF) break;
    const std::uint32_t mapIndex = tag - 0x8000u;
    std::int32_t kind = kindByLowByte[mapIndex & 0xFFu];
    if (kind == kShared) kind = classes.KindOf(mapIndex);
    if (kind == kKindNone || classes.Slot[kind] != mapIndex) break;
    const std::uint8_t* const body = p + 2;
    const std::size_t left = static_cast<std::size_t>(end - body);
    const std::uint8_t* next;
    if ((measured >> kind) & 1u) {
      // Every fixed part holds the header's pen style (byte 4) and colour (5, 6).
      if (left < 7) break;
      const std::size_t size = fixed[kind] + (kind == kKindTen && body[4] == kPointTailPenStyle ? kTenTailSize : 0) +
                               (kind == kKindSolid && LoadU16(body + 5) == kOwnColorPenColor ? 4 : 0);
      if (left < size) break;
      next = body + size;
    } else if (kind == kKindBlock) {
      if (left < blockSize) break;
      DecodeBlock(body, lf, lists.Block.emplace_back());
      next = body + blockSize;
    } else {
      next = PassedRecordEnd(kind, body, end, version);
      if (next == nullptr) break;
    }
    ++counted[kind];
    p = next;
    ++objects;
  }
  const std::array<std::int32_t*, 8> counts = KindCounts(lists);
  for (std::int32_t k = kKindSen; k <= kKindBlock; ++k) *counts[static_cast<std::size_t>(k)] += counted[k];
  c.Classes.NextMapIndex += static_cast<std::uint32_t>(objects);
  c.In.Advance(p);
  return taken + objects;
}

// Reads count objects into lists (its kind lists are empty; with keepAll its
// order list already holds count entries); unless keepAll, only the
// insertions are kept (and not even they in a load for the names alone),
// the other records are passed over and no order is kept. Returns false
// when the body reading must end: a failed tag read, or any read failure
// (the next tag read would fail as well); failedKind then names the kind
// whose object failed, or 0.
template <class TLists>
bool ReadObjects(TBodyContext& c, TLists& lists, std::int32_t count, const TListSteps& steps, bool keepAll,
                 std::int32_t& failedKind) {
  std::int32_t taken = 0;
  std::int32_t written = 0;
  TEntJwwIndex* const order = keepAll ? lists.Order.data() : nullptr;
  failedKind = kKindNone;
  while (taken < count) {
    if (!keepAll) {
      taken = PassInWindow(c, lists, taken, count);
      if (taken == count) break;
    }
    const std::int32_t kind = ReadClassTag(c.In, c.Classes, c.EntityTags);
    if (c.In.Failed()) return false;
    // An unrecognised class: nothing of the object can be passed over, so
    // its first bytes are read as the next tag; it is not counted.
    if (kind == kKindNone) continue;
    if (!keepAll) {
      // The records the pass in the window left: one at a time, where a
      // reading may fail part-way.
      if (kind == kKindBlock && c.Kept != TKeptRecords::Names) {
        ReadGuarded(lists.Block, lists.BlockCount, kind, order, written,
                    [&](TEntJwwBlock& r) { return ReadBlock(c, r); });
      } else if (PassRecord(c, kind)) {
        ++*KindCounts(lists)[static_cast<std::size_t>(kind)];
      }
    } else {
      switch (kind) {
        case kKindSen:
          ReadGuarded(lists.Sen, lists.SenCount, kind, order, written, [&](TEntJwwSen& r) { return ReadSen(c, r); });
          break;
        case kKindEnko:
          ReadGuarded(lists.Enko, lists.EnkoCount, kind, order, written,
                      [&](TEntJwwEnko& r) { return ReadEnko(c, r); });
          break;
        case kKindTen:
          ReadGuarded(lists.Ten, lists.TenCount, kind, order, written, [&](TEntJwwTen& r) {
            return ReadTen(c, r, c.Version >= kLongFormVersion, steps.PointScaleWithoutTail);
          });
          break;
        case kKindMoji:
          ReadGuarded(lists.Moji, lists.MojiCount, kind, order, written, [&](auto& r) { return ReadMoji(c, r); });
          break;
        case kKindSunpo:
          ReadGuarded(lists.Sunpo, lists.SunpoCount, kind, order, written, [&](auto& r) { return ReadSunpo(c, r); });
          break;
        case kKindSolid:
          ReadGuarded(lists.Solid, lists.SolidCount, kind, order, written,
                      [&](TEntJwwSolid& r) { return ReadSolid(c, r); });
          break;
        default:
          // Insertions are always kept: the block tree is built from them.
          ReadGuarded(lists.Block, lists.BlockCount, kind, order, written,
                      [&](TEntJwwBlock& r) { return ReadBlock(c, r); });
          break;
      }
    }
    ++taken;
    ++c.Classes.NextMapIndex;
    if (c.In.Failed()) {
      failedKind = kind;
      return false;
    }
  }
  return true;
}

// Gives every kept list its final length; the lists of dropped kinds stay
// empty, so that no record of theirs is ever made.
template <class TLists>
void FinishLists(TLists& lists, bool readToEnd, std::int32_t failedKind, const TListSteps& steps, TKeptRecords kept) {
  const std::int32_t t = steps.TextsAndDimensions, o = steps.Others;
  if (kept == TKeptRecords::All) {
    FinishList(lists.Sen, lists.SenCount, readToEnd, failedKind == kKindSen, o);
    FinishList(lists.Enko, lists.EnkoCount, readToEnd, failedKind == kKindEnko, o);
    FinishList(lists.Ten, lists.TenCount, readToEnd, failedKind == kKindTen, o);
    FinishList(lists.Moji, lists.MojiCount, readToEnd, failedKind == kKindMoji, t);
    FinishList(lists.Sunpo, lists.SunpoCount, readToEnd, failedKind == kKindSunpo, t);
    FinishList(lists.Solid, lists.SolidCount, readToEnd, failedKind == kKindSolid, o);
  }
  if (kept != TKeptRecords::Names) FinishList(lists.Block, lists.BlockCount, readToEnd, failedKind == kKindBlock, o);
}

// Moves a staged list into its definition with an allocation of its exact
// length; the stage keeps its room for the next definition.
template <class TRecord>
void MoveStaged(std::vector<TRecord>& stage, std::vector<TRecord>& list) {
  list.assign(std::make_move_iterator(stage.begin()), std::make_move_iterator(stage.end()));
  stage.clear();
}

template <class TLists>
void MoveStagedLists(TLists& stage, TLists& lists) {
  MoveStaged(stage.Sen, lists.Sen);
  MoveStaged(stage.Enko, lists.Enko);
  MoveStaged(stage.Ten, lists.Ten);
  MoveStaged(stage.Moji, lists.Moji);
  MoveStaged(stage.Sunpo, lists.Sunpo);
  MoveStaged(stage.Solid, lists.Solid);
  MoveStaged(stage.Block, lists.Block);
  lists.SenCount = stage.SenCount;
  lists.EnkoCount = stage.EnkoCount;
  lists.TenCount = stage.TenCount;
  lists.MojiCount = stage.MojiCount;
  lists.SunpoCount = stage.SunpoCount;
  lists.SolidCount = stage.SolidCount;
  lists.BlockCount = stage.BlockCount;
  stage.SenCount = stage.EnkoCount = stage.TenCount = stage.MojiCount = stage.SunpoCount = stage.SolidCount =
      stage.BlockCount = 0;
}

}  // namespace body_detail

// Reads count objects into the drawing's lists (a load that keeps every
// record has given its order list count entries). Returns false when the body reading must end. Each kind
// list the load keeps gets room up front for as many records as the bytes
// left could hold:
// room that is never written costs no memory, and the records are never
// moved while the list grows. A list read to its end is cut to its count.
template <class TLists>
bool ReadEntityObjects(TBodyContext& c, TLists& lists, std::int32_t count, const TListSteps& steps) {
  using namespace body_detail;
  const std::uint64_t remaining = c.In.Remaining();
  const bool keepAll = c.Kept == TKeptRecords::All;
  if (keepAll) {
    ReserveFor(lists.Sen, count, remaining, kKindSen);
    ReserveFor(lists.Enko, count, remaining, kKindEnko);
    ReserveFor(lists.Ten, count, remaining, kKindTen);
    ReserveFor(lists.Moji, count, remaining, kKindMoji);
    ReserveFor(lists.Sunpo, count, remaining, kKindSunpo);
    ReserveFor(lists.Solid, count, remaining, kKindSolid);
  }
  if (c.Kept != TKeptRecords::Names) ReserveFor(lists.Block, count, remaining, kKindBlock);
  std::int32_t failedKind = kKindNone;
  const bool ok = ReadObjects(c, lists, count, steps, keepAll, failedKind);
  FinishLists(lists, ok, failedKind, steps, c.Kept);
  return ok;
}

// The drawing's entity list: its count (kept in storedCount), then its
// objects. The class table and next map index start afresh here.
template <class TLists>
bool ReadEntityList(TBodyContext& c, TLists& lists, std::int32_t& storedCount) {
  std::int32_t count = 0;
  if (!ReadStoredCount(c.In, count)) return false;
  storedCount = count;
  if (CountTooLarge(count, c.In.Remaining(), body_detail::SmallestStoredEntity(c.Version))) {
    c.In.Fail();
    return false;
  }
  if (c.Kept == TKeptRecords::All) lists.Order.assign(static_cast<std::size_t>(count), TEntJwwIndex{});
  c.Classes.Reset();
  return ReadEntityObjects(c, lists, count, kDrawingListSteps);
}

// The block definition section. Both definition counts (the reader's and the
// stored one) are set only once the list exists at its stored length.
template <class TDef>
bool ReadBlockDefinitions(TBodyContext& c, std::vector<TDef>& defs, std::int32_t& listCount,
                          std::int32_t& storedCount) {
  using namespace body_detail;
  listCount = 0;
  storedCount = 0;
  std::int32_t count = 0;
  if (!ReadStoredCount(c.In, count)) return false;
  if (count == 0) return true;
  if (CountTooLarge(count, c.In.Remaining(), SmallestStoredDefinition(c.Version))) {
    c.In.Fail();
    return false;
  }
  defs.assign(static_cast<std::size_t>(count), TDef{});
  listCount = count;
  storedCount = count;
  const bool lf = c.Version >= kLongFormVersion;
  decltype(TDef::Entities) stage;
  // A load for the definitions keeps their records whole, as the full load does.
  const TKeptRecords kept = c.Kept == TKeptRecords::Definitions ? TKeptRecords::All : c.Kept;
  const bool keepAll = kept == TKeptRecords::All;
  for (std::int32_t k = 1; k <= count; ++k) {
    TDef& def = defs[static_cast<std::size_t>(k - 1)];
    // The definition's tag does not steer its reading; a new class only uses
    // up its map index.
    ReadClassTag(c.In, c.Classes, c.DefinitionTags);
    const std::uint8_t* p = c.In.Take(FixedSize(kDefinitionHeadSize, c.Version));
    if (p == nullptr) return false;
    p += DecodeBaseHeader(p, lf, def.Base);
    def.BlockNumber = LoadI32(p);
    def.RefFlag = LoadI32(p + 4);
    def.Stamp = LoadI32(p + 8);
    if (static_cast<std::uint32_t>(def.Stamp) >= 0x80000000u) {
      if (!c.In.Skip(8)) return false;
      def.Stamp = k;
    }
    if (!ReadCleanString(c.In, def.Name)) return false;
    std::int32_t entityCount = 0;
    if (!ReadStoredCount(c.In, entityCount)) return false;
    def.EntityCount = entityCount;
    if (CountTooLarge(entityCount, c.In.Remaining(), SmallestStoredEntity(c.Version))) {
      c.In.Fail();
      return false;
    }
    if (keepAll) def.Entities.Order.assign(static_cast<std::size_t>(entityCount), TEntJwwIndex{});
    ++c.Classes.NextMapIndex;  // the definition itself
    // The entities are read into the stage, whose room is reused from one
    // definition to the next, and then moved into lists of their exact length.
    std::swap(stage.Order, def.Entities.Order);
    std::int32_t failedKind = kKindNone;
    const bool ok = ReadObjects(c, stage, entityCount, kDefinitionListSteps, keepAll, failedKind);
    std::swap(stage.Order, def.Entities.Order);
    MoveStagedLists(stage, def.Entities);
    FinishLists(def.Entities, ok, failedKind, kDefinitionListSteps, kept);
    if (!ok) return false;
  }
  return true;
}
