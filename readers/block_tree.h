// The block tree: a drawing's block insertions expanded level by level
// through the definitions they insert, each node with its composed placement,
// and the used marks and numbers of the definitions. Shared by both readers.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "readers/jwwtype.h"

// The tree stops growing here: a finite but exponential nesting of
// definitions must not exhaust memory. Fuzz builds stop it sooner: a drawing
// of a few kilobytes reaches the bound, and at a million nodes each such
// input costs seconds under the sanitizers, for no code that a lower bound
// does not reach as well.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
inline constexpr std::int32_t kBlockTreeNodeLimit = 100000;
#else
inline constexpr std::int32_t kBlockTreeNodeLimit = 1000000;
#endif
// Bound on the parent links walked by the cycle test, so that a long chain of
// definitions cannot make the test itself take too long.
inline constexpr std::int64_t kBlockTreeChainStepLimit = 64 * 1000 * 1000;
// Bound on the bytes of definition names copied into the nodes: every node
// holds its definition's name, so a long name inserted by many nodes would
// exhaust memory well below the node bound.
inline constexpr std::size_t kBlockTreeNameByteLimit = 64u * 1024 * 1024;
// Past this many bytes (nodes and names) a tree grows on only while no other
// thread grows one: readers on parallel threads build one large tree at a
// time, the others waiting at this size, so that trees of hundreds of
// megabytes are not held once per thread. Real drawings' trees stay far
// below it.
inline constexpr std::size_t kLargeBlockTreeBytes = 4u * 1024 * 1024;

namespace block_tree_detail {

// Held by the one thread that grows a large tree (see kLargeBlockTreeBytes).
inline std::mutex gLargeTreeBuild;

// The first definition (in list order) with each block number: the lookup
// every node and every used mark goes through. Block numbers are mostly
// the run 1, 2, 3, ... of a drawing's definitions: when they lie close
// together a table indexed by the number answers at the cost of one load;
// scattered numbers go to a hash map.
class FirstDefinitionIndex {
 public:
  template <class TDef>
  FirstDefinitionIndex(const std::vector<TDef>& defs, std::int32_t count) {
    if (count <= 0) return;
    std::int64_t low = defs[0].BlockNumber, high = low;
    for (std::int32_t i = 1; i < count; ++i) {
      low = std::min<std::int64_t>(low, defs[static_cast<std::size_t>(i)].BlockNumber);
      high = std::max<std::int64_t>(high, defs[static_cast<std::size_t>(i)].BlockNumber);
    }
    if (high - low < 4 * static_cast<std::int64_t>(count) + 64) {
      low_ = low;
      table_.assign(static_cast<std::size_t>(high - low + 1), -1);
      // From the last to the first, so that the first of a number stays.
      for (std::int32_t i = count - 1; i >= 0; --i)
        table_[static_cast<std::size_t>(defs[static_cast<std::size_t>(i)].BlockNumber - low)] = i;
      return;
    }
    first_.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) first_.emplace(defs[static_cast<std::size_t>(i)].BlockNumber, i);
  }
  std::int32_t Find(std::int32_t blockNumber) const {
    if (!table_.empty()) {
      const std::uint64_t at = static_cast<std::uint64_t>(blockNumber - low_);
      return at < table_.size() ? table_[static_cast<std::size_t>(at)] : -1;
    }
    auto it = first_.find(blockNumber);
    return it == first_.end() ? -1 : it->second;
  }

 private:
  std::int64_t low_ = 0;
  std::vector<std::int32_t> table_;
  std::unordered_map<std::int32_t, std::int32_t> first_;
};

inline std::int32_t UsableCount(std::int32_t count, std::size_t length) {
  if (count < 0) return 0;
  return static_cast<std::size_t>(count) > length ? static_cast<std::int32_t>(length) : count;
}

// One walk over the definitions that the drawing's insertions reach,
// through the same first-match lookup as the nodes: which are reached (the
// used marks, which do not depend on the tree's bounds) and how many nodes
// the tree will hold, capped at the node bound, so that its room is
// reserved once: growing a tree of tens of thousands of nodes by doubling
// writes every node about twice, into memory the system must first fault
// in and clear. The count is exact where no definition inserts itself; in a
// cycle a definition met again on its own chain counts as a leaf, which may
// be off either way, and only the room depends on it, never a node.
// Iterative, so that a chain of tens of thousands of definitions does not
// exhaust the stack.
struct TReachedDefinitions {
  std::vector<std::uint8_t> Reached;  // per definition: 1 when some chain of insertions reaches it
  std::size_t TreeNodes = 0;
};

template <class TDef>
TReachedDefinitions WalkReachedDefinitions(const std::vector<TEntJwwBlock>& insertions, std::int32_t top,
                                           const std::vector<TDef>& defs, std::int32_t defCount,
                                           const FirstDefinitionIndex& index) {
  constexpr std::uint64_t cap = static_cast<std::uint64_t>(kBlockTreeNodeLimit);
  enum : std::uint8_t { kUnseen, kOnChain, kDone };
  std::vector<std::uint8_t> state(static_cast<std::size_t>(defCount), kUnseen);
  // Nodes under and including one node of each definition.
  std::vector<std::uint64_t> size(static_cast<std::size_t>(defCount), 0);
  struct TFrame {
    std::int32_t Def;
    std::int32_t Next;  // the next insertion of Def to walk
  };
  std::vector<TFrame> chain;
  // The nodes one insertion of blockNumber adds, or -1 when its definition
  // must be walked first (it is then pushed on the chain).
  auto nodesOf = [&](std::int32_t blockNumber) -> std::int64_t {
    const std::int32_t d = index.Find(blockNumber);
    if (d < 0 || state[static_cast<std::size_t>(d)] == kOnChain) return 1;
    if (state[static_cast<std::size_t>(d)] == kDone)
      return static_cast<std::int64_t>(size[static_cast<std::size_t>(d)]);
    state[static_cast<std::size_t>(d)] = kOnChain;
    size[static_cast<std::size_t>(d)] = 1;
    chain.push_back(TFrame{d, 0});
    return -1;
  };
  std::uint64_t total = 0;
  for (std::int32_t j = 0; j < top; ++j) {
    std::int64_t n = nodesOf(insertions[static_cast<std::size_t>(j)].BlockNumber);
    while (!chain.empty()) {
      TFrame& f = chain.back();
      const TDef& def = defs[static_cast<std::size_t>(f.Def)];
      if (f.Next == UsableCount(def.Entities.BlockCount, def.Entities.Block.size())) {
        const std::size_t done = static_cast<std::size_t>(f.Def);
        state[done] = kDone;
        chain.pop_back();
        if (!chain.empty()) {
          std::uint64_t& parent = size[static_cast<std::size_t>(chain.back().Def)];
          parent = std::min(cap, parent + size[done]);
        } else {
          n = static_cast<std::int64_t>(size[done]);
        }
        continue;
      }
      // nodesOf may push onto the chain, so f is not used after it.
      const std::size_t d = static_cast<std::size_t>(f.Def);
      const std::int64_t child = nodesOf(def.Entities.Block[static_cast<std::size_t>(f.Next++)].BlockNumber);
      if (child >= 0) size[d] = std::min(cap, size[d] + static_cast<std::uint64_t>(child));
    }
    total = std::min(cap, total + static_cast<std::uint64_t>(n));
  }
  TReachedDefinitions reached;
  reached.TreeNodes = static_cast<std::size_t>(total);
  for (std::uint8_t& s : state) s = s == kDone ? 1 : 0;
  reached.Reached = std::move(state);
  return reached;
}

// Sets the used marks and numbers the used definitions in list order.
template <class TDef>
void MarkUsedDefinitions(const TReachedDefinitions& reached, std::vector<TDef>& defs, std::int32_t defCount,
                         std::int32_t& usedDefCount) {
  std::int32_t u = 0;
  for (std::int32_t i = 0; i < defCount; ++i) {
    TDef& def = defs[static_cast<std::size_t>(i)];
    def.Used = reached.Reached[static_cast<std::size_t>(i)];
    def.UseNumber = def.Used == 1 ? u++ : -1;
  }
  usedDefCount = u;
}

template <class TDef>
void ResetUsedMarks(std::vector<TDef>& defs, std::int32_t defCount) {
  for (std::int32_t i = 0; i < defCount; ++i) {
    defs[static_cast<std::size_t>(i)].Used = 0;
    defs[static_cast<std::size_t>(i)].UseNumber = -1;
  }
}

}  // namespace block_tree_detail

// Builds the tree from the drawing's insertions and the definitions. Returns
// true when the tree was cut at its bound. Used and UseNumber do not depend
// on the cut: a definition is used when some chain of insertions from the
// drawing reaches it.
template <class TDef>
bool BuildBlockTree(const std::vector<TEntJwwBlock>& insertions, std::int32_t insertionCount, std::vector<TDef>& defs,
                    std::int32_t defCount, std::vector<TEntJwwBlockTree>& tree, std::int32_t& treeCount,
                    std::int32_t& usedDefCount) {
  using namespace block_tree_detail;
  tree.clear();
  treeCount = 0;
  usedDefCount = 0;
  defCount = UsableCount(defCount, defs.size());
  ResetUsedMarks(defs, defCount);
  const std::int32_t top = UsableCount(insertionCount, insertions.size());
  if (top == 0) return false;

  const FirstDefinitionIndex index(defs, defCount);
  const TReachedDefinitions reached = WalkReachedDefinitions(insertions, top, defs, defCount, index);
  // False when the node's name would pass the name bound: the tree is cut
  // before that node.
  std::size_t nameBytes = 0;
  auto lookUp = [&](TEntJwwBlockTree& node) {
    node.DefIndex = index.Find(node.BlockNumber);
    if (node.DefIndex < 0) return true;
    const std::string& name = defs[static_cast<std::size_t>(node.DefIndex)].Name;
    if (name.size() > kBlockTreeNameByteLimit - nameBytes) return false;
    nameBytes += name.size();
    node.Name = name;
    return true;
  };

  // Level 0: one node per insertion of the drawing.
  bool cut = false;
  tree.reserve(std::max(static_cast<std::size_t>(top), reached.TreeNodes));
  tree.resize(static_cast<std::size_t>(top));
  for (std::int32_t j = 0; j < top; ++j) {
    const TEntJwwBlock& ins = insertions[static_cast<std::size_t>(j)];
    TEntJwwBlockTree& node = tree[static_cast<std::size_t>(j)];
    node.Base = ins.Base;
    node.Level = 0;
    node.ParentIndex = -1;
    node.BlockNumber = ins.BlockNumber;
    node.X = ins.RefX;
    node.Y = ins.RefY;
    node.M11 = std::cos(ins.Angle) * ins.ScaleX;
    node.M12 = -ins.ScaleY * std::sin(ins.Angle);
    node.M21 = std::sin(ins.Angle) * ins.ScaleX;
    node.M22 = std::cos(ins.Angle) * ins.ScaleY;
    if (!lookUp(node)) {
      tree.resize(static_cast<std::size_t>(j));
      cut = true;
      break;
    }
  }

  // Expansion, breadth first: nodes appended while the loop runs are
  // expanded in their turn.
  std::int64_t chainSteps = 0;
  std::unique_lock<std::mutex> large(gLargeTreeBuild, std::defer_lock);
  for (std::size_t k = 0; k < tree.size() && !cut; ++k) {
    if (!large.owns_lock() && tree.capacity() * sizeof(TEntJwwBlockTree) + nameBytes > kLargeBlockTreeBytes)
      large.lock();
    const std::int32_t d = tree[k].DefIndex;
    if (d < 0) continue;
    const TDef& def = defs[static_cast<std::size_t>(d)];
    const std::int32_t n = UsableCount(def.Entities.BlockCount, def.Entities.Block.size());
    if (n <= 0) continue;
    // A definition that its own chain of parents already inserts would
    // repeat itself without end: such a node stays a leaf.
    bool cycle = false;
    for (std::int32_t p = tree[k].ParentIndex; p >= 0; p = tree[static_cast<std::size_t>(p)].ParentIndex) {
      if (++chainSteps > kBlockTreeChainStepLimit) {
        cut = true;
        break;
      }
      if (tree[static_cast<std::size_t>(p)].DefIndex == d) {
        cycle = true;
        break;
      }
    }
    if (cut) break;
    if (cycle) continue;
    // The parent's placement, copied: appending may move the tree.
    const double X0 = tree[k].X, Y0 = tree[k].Y;
    const double A = tree[k].M11, B = tree[k].M12, C = tree[k].M21, D = tree[k].M22;
    const std::int32_t level = tree[k].Level + 1;
    for (std::int32_t l = 0; l < n; ++l) {
      if (tree.size() >= static_cast<std::size_t>(kBlockTreeNodeLimit)) {
        cut = true;
        break;
      }
      const TEntJwwBlock& ins = def.Entities.Block[static_cast<std::size_t>(l)];
      TEntJwwBlockTree node;
      node.Base = def.Base;
      node.Level = level;
      node.ParentIndex = static_cast<std::int32_t>(k);
      node.BlockNumber = ins.BlockNumber;
      node.X = (A * ins.RefX + X0) + B * ins.RefY;
      node.Y = (C * ins.RefX + Y0) + D * ins.RefY;
      const double a11 = std::cos(ins.Angle) * ins.ScaleX;
      const double a12 = -ins.ScaleY * std::sin(ins.Angle);
      const double a21 = std::sin(ins.Angle) * ins.ScaleX;
      const double a22 = std::cos(ins.Angle) * ins.ScaleY;
      node.M11 = A * a11 + B * a21;
      node.M12 = A * a12 + B * a22;
      node.M21 = C * a11 + D * a21;
      node.M22 = C * a12 + D * a22;
      if (!lookUp(node)) {
        cut = true;
        break;
      }
      tree.push_back(std::move(node));
    }
  }
  treeCount = static_cast<std::int32_t>(tree.size());

  MarkUsedDefinitions(reached, defs, defCount, usedDefCount);
  return cut;
}

// What a load for the names leaves in place of the tree: no tree (as Reset
// left it) and every definition unmarked, as the tree's first step leaves
// them (Used 0, UseNumber -1).
template <class TReader>
void LeaveUnmarked(TReader& reader) {
  block_tree_detail::ResetUsedMarks(reader.BlockDef,
                                    block_tree_detail::UsableCount(reader.BlockDefCount, reader.BlockDef.size()));
}

// Sets the used marks and numbers of the definitions, and counts the used
// ones, as BuildBlockTree does but without building the tree (the marks do
// not depend on it). May throw std::bad_alloc.
template <class TDef>
void MarkUsed(const std::vector<TEntJwwBlock>& insertions, std::int32_t insertionCount, std::vector<TDef>& defs,
              std::int32_t defCount, std::int32_t& usedDefCount) {
  using namespace block_tree_detail;
  usedDefCount = 0;
  defCount = UsableCount(defCount, defs.size());
  ResetUsedMarks(defs, defCount);
  const std::int32_t top = UsableCount(insertionCount, insertions.size());
  if (top == 0) return;
  const FirstDefinitionIndex index(defs, defCount);
  const TReachedDefinitions reached = WalkReachedDefinitions(insertions, top, defs, defCount, index);
  MarkUsedDefinitions(reached, defs, defCount, usedDefCount);
}

// What a load for the definitions leaves in place of the tree: no tree, and
// the used marks and numbers that the tree would give. False when memory
// ran out: every definition is left unmarked then.
template <class TReader>
bool MarkUsedWithoutTree(TReader& reader) {
  using namespace block_tree_detail;
  reader.BlockTree.clear();
  reader.BlockTreeCount = 0;
  try {
    MarkUsed(reader.Entities.Block, reader.Entities.BlockCount, reader.BlockDef, reader.BlockDefCount,
             reader.UsedDefCount);
    return true;
  } catch (const std::bad_alloc&) {
    ResetUsedMarks(reader.BlockDef, UsableCount(reader.BlockDefCount, reader.BlockDef.size()));
    reader.UsedDefCount = 0;
    return false;
  }
}

// How many nodes of the tree that BuildBlockTree builds name each
// definition (its placements at any depth), counted without building it,
// from the used marks (MarkUsed, or the tree, set them): the definitions the
// drawing reaches, taken in an order where each comes after every
// definition that inserts it, each gaining one node for every node of an
// inserter times the insertions there. Empty when the counts could differ
// from the tree's: when the reached definitions insert themselves through
// some chain (the tree makes a node met again on its own chain a leaf), when
// the tree would stop at one of its bounds, or when the marks are not those
// of these insertions.
template <class TDef>
std::optional<std::vector<std::int32_t>> CountPlacements(const std::vector<TEntJwwBlock>& insertions,
                                                         std::int32_t insertionCount, const std::vector<TDef>& defs,
                                                         std::int32_t defCount) {
  using namespace block_tree_detail;
  defCount = UsableCount(defCount, defs.size());
  std::vector<std::int32_t> placed(static_cast<std::size_t>(defCount), 0);
  const std::int32_t top = UsableCount(insertionCount, insertions.size());
  if (top == 0) return placed;
  const FirstDefinitionIndex index(defs, defCount);
  const auto reached = [&](std::int32_t d) { return defs[static_cast<std::size_t>(d)].Used == 1; };
  const auto insertionsOf = [&](std::int32_t d) {
    const TDef& def = defs[static_cast<std::size_t>(d)];
    return std::pair(&def.Entities.Block, UsableCount(def.Entities.BlockCount, def.Entities.Block.size()));
  };
  // Every insertion is a node of the tree, also one of a number no
  // definition has; past the node bound the tree is cut.
  constexpr std::int64_t kMostNodes = kBlockTreeNodeLimit;
  std::int64_t total = top;
  if (total >= kMostNodes) return std::nullopt;
  // Per definition, its nodes and the sum of their levels: the tree's cycle
  // test walks a node's chain of parents (as many steps as its level) for
  // every node whose definition inserts something, and stops the tree at
  // kBlockTreeChainStepLimit steps.
  std::vector<std::int64_t> nodes(static_cast<std::size_t>(defCount), 0), levels(nodes);
  for (std::int32_t j = 0; j < top; ++j) {
    const std::int32_t d = index.Find(insertions[static_cast<std::size_t>(j)].BlockNumber);
    if (d < 0) continue;
    if (!reached(d)) return std::nullopt;
    ++nodes[static_cast<std::size_t>(d)];
  }
  // How many insertions of reached definitions each definition still
  // waits for.
  std::vector<std::int32_t> waiting(static_cast<std::size_t>(defCount), 0);
  std::int32_t reachedCount = 0;
  for (std::int32_t d = 0; d < defCount; ++d) {
    if (!reached(d)) continue;
    ++reachedCount;
    const auto [blocks, n] = insertionsOf(d);
    for (std::int32_t l = 0; l < n; ++l) {
      const std::int32_t c = index.Find((*blocks)[static_cast<std::size_t>(l)].BlockNumber);
      if (c < 0) continue;
      if (!reached(c)) return std::nullopt;
      ++waiting[static_cast<std::size_t>(c)];
    }
  }
  std::vector<std::int32_t> ready;
  for (std::int32_t d = 0; d < defCount; ++d)
    if (reached(d) && waiting[static_cast<std::size_t>(d)] == 0) ready.push_back(d);
  std::int32_t taken = 0;
  std::int64_t chainSteps = 0, nameBytes = 0;
  while (!ready.empty()) {
    const std::int32_t d = ready.back();
    ready.pop_back();
    ++taken;
    const std::size_t at = static_cast<std::size_t>(d);
    nameBytes += nodes[at] * static_cast<std::int64_t>(defs[at].Name.size());
    const auto [blocks, n] = insertionsOf(d);
    // The nodes are whole once every inserter is taken, and below the bound,
    // so the product stays far inside 64 bits.
    total += nodes[at] * n;
    if (total >= kMostNodes) return std::nullopt;
    if (n > 0) chainSteps += levels[at];
    for (std::int32_t l = 0; l < n; ++l) {
      const std::int32_t c = index.Find((*blocks)[static_cast<std::size_t>(l)].BlockNumber);
      if (c < 0) continue;
      const std::size_t to = static_cast<std::size_t>(c);
      nodes[to] += nodes[at];
      levels[to] += levels[at] + nodes[at];
      if (--waiting[to] == 0) ready.push_back(c);
    }
  }
  if (taken < reachedCount || chainSteps > kBlockTreeChainStepLimit ||
      nameBytes > static_cast<std::int64_t>(kBlockTreeNameByteLimit))
    return std::nullopt;
  for (std::int32_t d = 0; d < defCount; ++d)
    placed[static_cast<std::size_t>(d)] = static_cast<std::int32_t>(nodes[static_cast<std::size_t>(d)]);
  return placed;
}

// How building a reader's block tree went.
enum class TBlockTreeResult {
  Whole,       // every node is there
  Cut,         // the tree stopped growing at its bound; the used marks are whole
  OutOfMemory  // an allocation failed: the tree is empty, and so are the used
               // marks unless there was memory for them alone
};

// The last step of either reader's load: the tree from the reader's own
// lists. A failed allocation is not the bound: the tree is dropped (not kept
// in part, which would read as a smaller drawing) and the result says so.
template <class TReader>
TBlockTreeResult BuildReaderBlockTree(TReader& reader) {
  using namespace block_tree_detail;
  try {
    return BuildBlockTree(reader.Entities.Block, reader.Entities.BlockCount, reader.BlockDef, reader.BlockDefCount,
                          reader.BlockTree, reader.BlockTreeCount, reader.UsedDefCount)
               ? TBlockTreeResult::Cut
               : TBlockTreeResult::Whole;
  } catch (const std::bad_alloc&) {
  }
  reader.BlockTree.clear();
  reader.BlockTree.shrink_to_fit();
  reader.BlockTreeCount = 0;
  reader.UsedDefCount = 0;
  const std::int32_t defCount = UsableCount(reader.BlockDefCount, reader.BlockDef.size());
  ResetUsedMarks(reader.BlockDef, defCount);
  try {
    // With the tree's memory given back, the marks alone may still fit.
    const FirstDefinitionIndex index(reader.BlockDef, defCount);
    const TReachedDefinitions reached = WalkReachedDefinitions(
        reader.Entities.Block, UsableCount(reader.Entities.BlockCount, reader.Entities.Block.size()), reader.BlockDef,
        defCount, index);
    MarkUsedDefinitions(reached, reader.BlockDef, defCount, reader.UsedDefCount);
  } catch (const std::bad_alloc&) {
    ResetUsedMarks(reader.BlockDef, defCount);
    reader.UsedDefCount = 0;
  }
  return TBlockTreeResult::OutOfMemory;
}
