#include "catalogue/fingerprint.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "readers/block_tree.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace {

// What the hashed bytes of a definition begin with, so that the three ways
// of hashing never give one another's value.
constexpr char kPlainDomain = 'D';   // a definition outside every cycle
constexpr char kCycleDomain = 'C';   // a member of a cycle
constexpr char kMemberDomain = 'M';  // a member's own records, its way back into the cycle marked

// What follows an insertion's placement.
constexpr std::uint8_t kNoDefinition = 0;   // no definition has its block number
constexpr std::uint8_t kInserted = 1;       // the inserted definition's fingerprint
constexpr std::uint8_t kBackIntoCycle = 2;  // a member of the cycle being hashed

// The canonical bytes of one definition, gathered in a buffer that keeps its
// room from one definition to the next. A definition's records are
// thousands of values: each is stored straight at its place, its width
// known at compile time, after one check of the room left.
class TCanonicalBytes {
 public:
  void Clear() { size_ = 0; }

  void U8(std::uint8_t v) { Little<1>(v); }
  void U16(std::uint16_t v) { Little<2>(v); }
  void I16(std::int16_t v) { Little<2>(static_cast<std::uint16_t>(v)); }
  void I32(std::int32_t v) { Little<4>(static_cast<std::uint32_t>(v)); }
  void U64(std::uint64_t v) { Little<8>(v); }
  // Reals by their bits, -0 as 0 and every NaN as one.
  void F64(double v) {
    if (v == 0) v = 0;
    const std::uint64_t bits = std::isnan(v) ? 0x7FF8000000000000ull : std::bit_cast<std::uint64_t>(v);
    U64(bits);
  }
  void Text(std::string_view s) {
    Little<4>(static_cast<std::uint32_t>(s.size()));
    if (s.empty()) return;
    std::memcpy(Room(s.size()), s.data(), s.size());
    size_ += s.size();
  }
  void Text(const TShortText& s) { Text(s.View()); }
  void Fingerprint(const TFingerprint& f) {
    U64(f.High);
    U64(f.Low);
    U8(f.Cyclic ? 1 : 0);
  }

  // The common header of every record, the most hashed bytes of all: one
  // check of the room for all of it.
  void Base(const TEntJwwBase& b) {
    char* header = Room(15);
    PutLittle<4>(header, static_cast<std::uint32_t>(b.Group));
    PutLittle<1>(header + 4, b.PenStyle);
    PutLittle<2>(header + 5, b.PenColor);
    PutLittle<2>(header + 7, b.PenWidth);
    PutLittle<2>(header + 9, b.Layer);
    PutLittle<2>(header + 11, b.LayerGroup);
    PutLittle<2>(header + 13, b.Flags);
    size_ += 15;
  }
  void Sen(const TEntJwwSen& r) {
    Base(r.Base);
    F64(r.StartX);
    F64(r.StartY);
    F64(r.EndX);
    F64(r.EndY);
  }
  void Enko(const TEntJwwEnko& r) {
    Base(r.Base);
    for (double v : {r.CenterX, r.CenterY, r.Radius, r.StartAngle, r.ArcAngle, r.TiltAngle, r.Flatness}) F64(v);
    I32(r.FullCircle);
  }
  void Ten(const TEntJwwTen& r) {
    Base(r.Base);
    F64(r.X);
    F64(r.Y);
    I32(r.TempPoint);
    I32(r.Code);
    F64(r.Angle);
    F64(r.Scale);
  }
  template <class TMoji>
  void Moji(const TMoji& r) {
    Base(r.Base);
    for (double v : {r.StartX, r.StartY, r.EndX, r.EndY}) F64(v);
    I32(r.TextKind);
    for (double v : {r.SizeX, r.SizeY, r.Spacing, r.Angle}) F64(v);
    Text(r.FontName);
    Text(r.Text);
  }
  template <class TSunpo>
  void Sunpo(const TSunpo& r) {
    Base(r.Base);
    Sen(r.Line);
    Moji(r.Text);
    I16(r.Mode);
    Sen(r.Line2);
    Sen(r.Line3);
    for (const TEntJwwTen& p : r.Points) Ten(p);
  }
  void Solid(const TEntJwwSolid& r) {
    Base(r.Base);
    for (double v : r.Points) F64(v);
    I32(r.Color);
  }
  void Placement(const TEntJwwBlock& r) {
    Base(r.Base);
    for (double v : {r.RefX, r.RefY, r.ScaleX, r.ScaleY, r.Angle}) F64(v);
  }

  TFingerprint Digest(bool cyclic) const {
    const XXH128_hash_t h = XXH3_128bits(buffer_.data(), size_);
    return TFingerprint{h.high64, h.low64, cyclic};
  }

 private:
  // v's N low bytes, least significant first.
  template <std::size_t N>
  static void PutLittle(char* to, std::uint64_t v) {
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(to, &v, N);
    } else {
      for (std::size_t i = 0; i < N; ++i) to[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
  }
  template <std::size_t N>
  void Little(std::uint64_t v) {
    PutLittle<N>(Room(N), v);
    size_ += N;
  }
  // Where the next n bytes go.
  char* Room(std::size_t n) {
    if (buffer_.size() - size_ < n) buffer_.resize(std::max({2 * buffer_.size(), size_ + n, std::size_t{4096}}));
    return buffer_.data() + size_;
  }

  std::vector<char> buffer_;  // its size is the room; the bytes are its first size_
  std::size_t size_ = 0;
};

// The element at i of a list whose count says how many are meaningful, or
// null when the entry names none.
template <class TRecord>
const TRecord* At(const std::vector<TRecord>& list, std::int32_t count, std::int32_t i) {
  if (i < 0 || i >= block_tree_detail::UsableCount(count, list.size())) return nullptr;
  return &list[static_cast<std::size_t>(i)];
}

// The definitions and which definition each insertion of each reaches: the
// graph whose cycles are looked for, in one flat array.
struct TInsertionGraph {
  std::vector<std::size_t> First;     // definition d's targets are Targets[First[d] .. First[d + 1])
  std::vector<std::int32_t> Targets;  // -1: no definition has the block number
};

template <class TDef>
TInsertionGraph BuildGraph(const std::vector<TDef>& defs, std::int32_t n,
                           const block_tree_detail::FirstDefinitionIndex& index) {
  TInsertionGraph g;
  g.First.reserve(static_cast<std::size_t>(n) + 1);
  for (std::int32_t d = 0; d < n; ++d) {
    g.First.push_back(g.Targets.size());
    const auto& lists = defs[static_cast<std::size_t>(d)].Entities;
    const std::int32_t m = block_tree_detail::UsableCount(lists.BlockCount, lists.Block.size());
    for (std::int32_t l = 0; l < m; ++l)
      g.Targets.push_back(index.Find(lists.Block[static_cast<std::size_t>(l)].BlockNumber));
  }
  g.First.push_back(g.Targets.size());
  return g;
}

// The strongly connected parts of the graph, each one handed to onPart after
// every part it reaches (Tarjan's order), without recursion: a chain of a
// hundred thousand nested definitions must not run out of stack.
template <class OnPart>
void ForEachPartLeavesFirst(const TInsertionGraph& g, std::int32_t n, OnPart onPart) {
  constexpr std::int32_t kUnvisited = -1;
  std::vector<std::int32_t> order(static_cast<std::size_t>(n), kUnvisited), low(static_cast<std::size_t>(n), 0);
  std::vector<char> onStack(static_cast<std::size_t>(n), 0);
  std::vector<std::int32_t> stack, part;
  struct TFrame {
    std::int32_t Node;
    std::size_t Next;
  };
  std::vector<TFrame> frames;
  std::int32_t counter = 0;
  for (std::int32_t root = 0; root < n; ++root) {
    if (order[static_cast<std::size_t>(root)] != kUnvisited) continue;
    auto enter = [&](std::int32_t v) {
      order[static_cast<std::size_t>(v)] = low[static_cast<std::size_t>(v)] = counter++;
      stack.push_back(v);
      onStack[static_cast<std::size_t>(v)] = 1;
      frames.push_back({v, g.First[static_cast<std::size_t>(v)]});
    };
    enter(root);
    while (!frames.empty()) {
      TFrame& f = frames.back();
      const auto v = static_cast<std::size_t>(f.Node);
      if (f.Next < g.First[v + 1]) {
        const std::int32_t w = g.Targets[f.Next++];
        if (w < 0) continue;
        if (order[static_cast<std::size_t>(w)] == kUnvisited) {
          enter(w);
        } else if (onStack[static_cast<std::size_t>(w)]) {
          low[v] = std::min(low[v], order[static_cast<std::size_t>(w)]);
        }
        continue;
      }
      const std::int32_t node = f.Node;
      frames.pop_back();
      if (!frames.empty()) {
        const auto parent = static_cast<std::size_t>(frames.back().Node);
        low[parent] = std::min(low[parent], low[v]);
      }
      if (low[v] != order[v]) continue;
      part.clear();
      std::int32_t w;
      do {
        w = stack.back();
        stack.pop_back();
        onStack[static_cast<std::size_t>(w)] = 0;
        part.push_back(w);
      } while (w != node);
      onPart(part);
    }
  }
}

template <class TReader>
std::vector<TFingerprint> Fingerprints(const TReader& drawing) {
  const std::int32_t n = block_tree_detail::UsableCount(drawing.BlockDefCount, drawing.BlockDef.size());
  const auto& defs = drawing.BlockDef;
  const block_tree_detail::FirstDefinitionIndex index(defs, n);
  const TInsertionGraph graph = BuildGraph(defs, n, index);

  std::vector<TFingerprint> result(static_cast<std::size_t>(n));
  // Which part each definition of the part being hashed belongs to: the
  // part's number while it is hashed, so membership is one comparison.
  std::vector<std::int32_t> partOf(static_cast<std::size_t>(n), -1);
  std::vector<TFingerprint> own(static_cast<std::size_t>(n));
  std::int32_t partNumber = 0;
  TCanonicalBytes bytes;

  // Hashes definition d's records; reference(target) writes what an
  // insertion of the definition target counts by (target -1: none).
  auto hash = [&](std::int32_t d, char domain, bool cyclic, auto reference) {
    const auto& lists = defs[static_cast<std::size_t>(d)].Entities;
    bytes.Clear();
    bytes.U8(static_cast<std::uint8_t>(domain));
    for (const TEntJwwIndex& entry : lists.Order) {
      switch (entry.Kind) {
        case kKindSen:
          if (const auto* r = At(lists.Sen, lists.SenCount, entry.Index)) bytes.U8(kKindSen), bytes.Sen(*r);
          break;
        case kKindEnko:
          if (const auto* r = At(lists.Enko, lists.EnkoCount, entry.Index)) bytes.U8(kKindEnko), bytes.Enko(*r);
          break;
        case kKindTen:
          if (const auto* r = At(lists.Ten, lists.TenCount, entry.Index)) bytes.U8(kKindTen), bytes.Ten(*r);
          break;
        case kKindMoji:
          if (const auto* r = At(lists.Moji, lists.MojiCount, entry.Index)) bytes.U8(kKindMoji), bytes.Moji(*r);
          break;
        case kKindSunpo:
          if (const auto* r = At(lists.Sunpo, lists.SunpoCount, entry.Index)) bytes.U8(kKindSunpo), bytes.Sunpo(*r);
          break;
        case kKindSolid:
          if (const auto* r = At(lists.Solid, lists.SolidCount, entry.Index)) bytes.U8(kKindSolid), bytes.Solid(*r);
          break;
        case kKindBlock:
          if (const auto* r = At(lists.Block, lists.BlockCount, entry.Index)) {
            bytes.U8(kKindBlock);
            bytes.Placement(*r);
            reference(index.Find(r->BlockNumber));
          }
          break;
        default:
          break;  // an entry the reading never filled
      }
    }
    return bytes.Digest(cyclic);
  };
  auto outside = [&](std::int32_t target) {
    if (target < 0) {
      bytes.U8(kNoDefinition);
    } else {
      bytes.U8(kInserted);
      bytes.Fingerprint(result[static_cast<std::size_t>(target)]);
    }
  };

  ForEachPartLeavesFirst(graph, n, [&](const std::vector<std::int32_t>& part) {
    const std::int32_t d0 = part.front();
    bool cyclic = part.size() > 1;
    if (!cyclic) {
      const auto v = static_cast<std::size_t>(d0);
      for (std::size_t e = graph.First[v]; e < graph.First[v + 1]; ++e) cyclic |= graph.Targets[e] == d0;
    }
    if (!cyclic) {
      result[static_cast<std::size_t>(d0)] = hash(d0, kPlainDomain, false, outside);
      return;
    }
    const std::int32_t number = partNumber++;
    for (std::int32_t d : part) partOf[static_cast<std::size_t>(d)] = number;
    auto inCycle = [&](std::int32_t target) {
      return target >= 0 && partOf[static_cast<std::size_t>(target)] == number;
    };
    for (std::int32_t d : part) {
      own[static_cast<std::size_t>(d)] = hash(d, kMemberDomain, true, [&](std::int32_t target) {
        if (inCycle(target)) {
          bytes.U8(kBackIntoCycle);
        } else {
          outside(target);
        }
      });
    }
    for (std::int32_t d : part) {
      result[static_cast<std::size_t>(d)] = hash(d, kCycleDomain, true, [&](std::int32_t target) {
        if (inCycle(target)) {
          bytes.U8(kBackIntoCycle);
          bytes.Fingerprint(own[static_cast<std::size_t>(target)]);
        } else {
          outside(target);
        }
      });
    }
  });
  return result;
}

}  // namespace

std::string TFingerprint::Hex() const {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string s(32, '0');
  for (int i = 0; i < 16; ++i) {
    s[static_cast<std::size_t>(15 - i)] = kDigits[(High >> (4 * i)) & 0xF];
    s[static_cast<std::size_t>(31 - i)] = kDigits[(Low >> (4 * i)) & 0xF];
  }
  if (Cyclic) s += "-cyclic";
  return s;
}

std::vector<TFingerprint> FingerprintDefinitions(const TJwwData& drawing) { return Fingerprints(drawing); }

std::vector<TFingerprint> FingerprintDefinitions(const TJwsData& drawing) { return Fingerprints(drawing); }
