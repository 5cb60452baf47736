#include "readers/archive.h"

#include <cstring>
#include <string_view>

#include "support/Func_.h"

namespace {

constexpr std::uint16_t kNewClassTag = 0xFFFF;
constexpr std::uint16_t kLongClassTag = 0x7FFF;
constexpr std::uint16_t kClassTagBase = 0x8000;

// The known class names, indexed by kind.
constexpr std::string_view kClassNames[8] = {
    {}, "CDataSen", "CDataEnko", "CDataTen", "CDataMoji", "CDataSunpou", "CDataSolid", "CDataBlock",
};

}  // namespace

bool ReadCleanString(ArchiveInput& in, std::string& out) {
  if (!ReadCountedString(in, out)) return false;
  StripControlsStrictInPlace(out);
  return true;
}

std::size_t DecodeBaseHeader(const std::uint8_t* p, bool longForm, TEntJwwBase& base) {
  base.Group = LoadI32(p);
  base.PenStyle = p[4];
  base.PenColor = LoadU16(p + 5);
  // The short form lacks the pen width: stored bytes 7 onward are record bytes 9 onward.
  std::size_t o = 7;
  if (longForm) {
    base.PenWidth = LoadU16(p + 7);
    o = 9;
  } else {
    base.PenWidth = 0;
  }
  base.Layer = LoadU16(p + o);
  base.LayerGroup = LoadU16(p + o + 2);
  base.Flags = LoadU16(p + o + 4);
  return o + 6;
}

bool ReadBaseHeader(ArchiveInput& in, std::int32_t version, TEntJwwBase& base) {
  const bool longForm = version >= kLongFormVersion;
  const std::uint8_t* p = in.Take(longForm ? 15 : 13);
  if (p == nullptr) return false;
  DecodeBaseHeader(p, longForm, base);
  return true;
}

std::int32_t ReadClassTagAfter(ArchiveInput& in, std::uint16_t tag, TClassTable& table, const TClassTagRules& rules) {
  if (tag == kNewClassTag) {
    const std::uint8_t* p = in.Take(4);  // schema number (not interpreted), name length
    if (p == nullptr) return kKindNone;
    const std::size_t nameLength = LoadU16(p + 2);
    if (nameLength > rules.NameArea) {
      // No known name is that long, and the name area cannot take it.
      in.Fail();
      return kKindNone;
    }
    std::int32_t kind = kKindNone;
    if (rules.MatchNames) {
      char name[64];
      if (nameLength <= sizeof name) {
        if (!in.Read(name, nameLength)) return kKindNone;
        const std::string_view got(name, nameLength);
        for (std::int32_t k = kKindSen; k <= kKindBlock; ++k)
          if (got == kClassNames[k]) kind = k;
      } else if (!in.Skip(nameLength)) {
        return kKindNone;
      }
      if (kind != kKindNone) table.Slot[kind] = table.NextMapIndex;
    } else if (!in.Skip(nameLength)) {
      return kKindNone;
    }
    // A new class uses up one map index whether or not its name is known.
    ++table.NextMapIndex;
    return kind;
  }
  std::uint32_t mapIndex = 0;
  if (tag == kLongClassTag) {
    if (!in.ReadU32(mapIndex)) return kKindNone;
    mapIndex &= 0x7FFFFFFFu;
  } else {
    // A value below 0x8000 (an object back-reference) names no class.
    if (tag < kClassTagBase) return kKindNone;
    mapIndex = tag - kClassTagBase;
  }
  return table.KindOf(mapIndex);
}

bool ReadStoredCount(ArchiveInput& in, std::int32_t& count) {
  std::uint16_t shortCount = 0;
  if (!in.ReadU16(shortCount)) return false;
  if (shortCount != 0xFFFF) {
    count = shortCount;
    return true;
  }
  return in.ReadI32(count);
}
