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
  void Text(std::string_view s) {
    Little<4>(static_cast<std::uint32_t>(s.size()));
    if (s.empty()) return;
    std::memcpy(Room(s.size()), s.data(), s.size());
    size_ += s.size();
  }
  void Text(const TShortText& s) { Text(s.View()); }
  void Fingerprint(const TFingerprint& f) {
    char* at = Room(17);
    PutLittle<8>(at, f.High);
    PutLittle<8>(at + 8, f.Low);
    PutLittle<1>(at + 16, f.Cyclic ? 1 : 0);
    size_ += 17;
  }

  // Each record is its kind byte and its values, stored after one check of
  // the room for all of it (a text's strings after a second).
  void Sen(const TEntJwwSen& r) {
    char* at = Room(1 + kSen);
    *at = static_cast<char>(kKindSen);
    PutSen(at + 1, r);
    size_ += 1 + kSen;
  }
  void Enko(const TEntJwwEnko& r) {
    char* at = Room(1 + kBase + 7 * 8 + 4);
    *at++ = static_cast<char>(kKindEnko);
    at = PutBase(at, r.Base);
    for (double v : {r.CenterX, r.CenterY, r.Radius, r.StartAngle, r.ArcAngle, r.TiltAngle, r.Flatness})
      at = PutF64(at, v);
    PutLittle<4>(at, static_cast<std::uint32_t>(r.FullCircle));
    size_ += 1 + kBase + 7 * 8 + 4;
  }
  void Ten(const TEntJwwTen& r) {
    char* at = Room(1 + kTen);
    *at = static_cast<char>(kKindTen);
    PutTen(at + 1, r);
    size_ += 1 + kTen;
  }
  template <class TMoji>
  void Moji(const TMoji& r) {
    U8(kKindMoji);
    MojiValues(r);
  }
  template <class TSunpo>
  void Sunpo(const TSunpo& r) {
    char* at = Room(1 + kBase + kSen);
    *at++ = static_cast<char>(kKindSunpo);
    PutSen(PutBase(at, r.Base), r.Line);
    size_ += 1 + kBase + kSen;
    MojiValues(r.Text);
    at = Room(2 + 2 * kSen + 4 * kTen);
    PutLittle<2>(at, static_cast<std::uint16_t>(r.Mode));
    at = PutSen(PutSen(at + 2, r.Line2), r.Line3);
    for (const TEntJwwTen& p : r.Points) at = PutTen(at, p);
    size_ += 2 + 2 * kSen + 4 * kTen;
  }
  void Solid(const TEntJwwSolid& r) {
    char* at = Room(1 + kBase + 8 * 8 + 4);
    *at++ = static_cast<char>(kKindSolid);
    at = PutBase(at, r.Base);
    for (double v : r.Points) at = PutF64(at, v);
    PutLittle<4>(at, static_cast<std::uint32_t>(r.Color));
    size_ += 1 + kBase + 8 * 8 + 4;
  }
  // An insertion's kind byte and placement; what it inserts follows.
  void Placement(const TEntJwwBlock& r) {
    char* at = Room(1 + kBase + 5 * 8);
    *at++ = static_cast<char>(kKindBlock);
    at = PutBase(at, r.Base);
    for (double v : {r.RefX, r.RefY, r.ScaleX, r.ScaleY, r.Angle}) at = PutF64(at, v);
    size_ += 1 + kBase + 5 * 8;
  }

  TFingerprint Digest(bool cyclic) const {
    const XXH128_hash_t h = XXH3_128bits(buffer_.data(), size_);
    return TFingerprint{h.high64, h.low64, cyclic};
  }

 private:
  // The stored sizes of the common header, a line and a point.
  static constexpr std::size_t kBase = 15;
  static constexpr std::size_t kSen = kBase + 4 * 8;
  static constexpr std::size_t kTen = kBase + 2 * 8 + 2 * 4 + 2 * 8;

  // v's N low bytes, least significant first.
  template <std::size_t N>
  static void PutLittle(char* to, std::uint64_t v) {
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(to, &v, N);
    } else {
      for (std::size_t i = 0; i < N; ++i) to[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
  }
  // Reals by their bits, -0 as 0 and every NaN as one.
  static char* PutF64(char* to, double v) {
    if (v == 0) v = 0;
    PutLittle<8>(to, std::isnan(v) ? 0x7FF8000000000000ull : std::bit_cast<std::uint64_t>(v));
    return to + 8;
  }
  // The common header of every record.
  static char* PutBase(char* to, const TEntJwwBase& b) {
    PutLittle<4>(to, static_cast<std::uint32_t>(b.Group));
    PutLittle<1>(to + 4, b.PenStyle);
    PutLittle<2>(to + 5, b.PenColor);
    PutLittle<2>(to + 7, b.PenWidth);
    PutLittle<2>(to + 9, b.Layer);
    PutLittle<2>(to + 11, b.LayerGroup);
    PutLittle<2>(to + 13, b.Flags);
    return to + kBase;
  }
  static char* PutSen(char* to, const TEntJwwSen& r) {
    to = PutBase(to, r.Base);
    to = PutF64(to, r.StartX);
    to = PutF64(to, r.StartY);
    to = PutF64(to, r.EndX);
    return PutF64(to, r.EndY);
  }
  static char* PutTen(char* to, const TEntJwwTen& r) {
    to = PutBase(to, r.Base);
    to = PutF64(to, r.X);
    to = PutF64(to, r.Y);
    PutLittle<4>(to, static_cast<std::uint32_t>(r.TempPoint));
    PutLittle<4>(to + 4, static_cast<std::uint32_t>(r.Code));
    to = PutF64(to + 8, r.Angle);
    return PutF64(to, r.Scale);
  }
  // A text's values without its kind byte (a dimension holds one too).
  template <class TMoji>
  void MojiValues(const TMoji& r) {
    char* at = Room(kBase + 4 * 8 + 4 + 4 * 8);
    at = PutBase(at, r.Base);
    for (double v : {r.StartX, r.StartY, r.EndX, r.EndY}) at = PutF64(at, v);
    PutLittle<4>(at, static_cast<std::uint32_t>(r.TextKind));
    at += 4;
    for (double v : {r.SizeX, r.SizeY, r.Spacing, r.Angle}) at = PutF64(at, v);
    size_ += kBase + 4 * 8 + 4 + 4 * 8;
    Text(r.FontName);
    Text(r.Text);
  }

  template <std::size_t N>
  void Little(std::uint64_t v) {
    PutLittle<N>(Room(N), v);
    size_ += N;
  }
  // Where the next n bytes go: a check inline, the growth out of line.
  char* Room(std::size_t n) {
    if (buffer_.size() - size_ < n) [[unlikely]]
      Grow(n);
    return buffer_.data() + size_;
  }
  [[gnu::noinline]] void Grow(std::size_t n) {
    buffer_.resize(std::max({2 * buffer_.size(), size_ + n, std::size_t{4096}}));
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
          if (const auto* r = At(lists.Sen, lists.SenCount, entry.Index)) bytes.Sen(*r);
          break;
        case kKindEnko:
          if (const auto* r = At(lists.Enko, lists.EnkoCount, entry.Index)) bytes.Enko(*r);
          break;
        case kKindTen:
          if (const auto* r = At(lists.Ten, lists.TenCount, entry.Index)) bytes.Ten(*r);
          break;
        case kKindMoji:
          if (const auto* r = At(lists.Moji, lists.MojiCount, entry.Index)) bytes.Moji(*r);
          break;
        case kKindSunpo:
          if (const auto* r = At(lists.Sunpo, lists.SunpoCount, entry.Index)) bytes.Sunpo(*r);
          break;
        case kKindSolid:
          if (const auto* r = At(lists.Solid, lists.SolidCount, entry.Index)) bytes.Solid(*r);
          break;
        case kKindBlock:
          if (const auto* r = At(lists.Block, lists.BlockCount, entry.Index)) {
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
