// The walk over a definition and the definitions its insertions reach, depth
// first with an explicit stack (a long chain of nested definitions must not
// exhaust the call stack). Insertions find their definition as the block tree
// does: the first definition in list order with the block number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "preview/placement.h"
#include "readers/block_tree.h"

// Calls onNode(def, placement) for the root definition (identity placement)
// and for every definition reached through insertions, with the composed
// placement; onNode returns false to stop the walk. A definition already on
// the current insertion path is not entered again (a cycle), nor is an
// insertion whose placement is not finite. Returns true when the walk was
// stopped by maxNodes (the root counts as a node).
//
// index is the drawing's first-definition index over the same defs and
// defCount, built once for all the walks over one drawing: the walk itself
// costs only what it visits, so a drawing of tens of thousands of (mostly
// empty) definitions is not walked over all of them for every picture.
template <class TDef, class OnNode>
bool WalkInsertions(const std::vector<TDef>& defs, std::int32_t defCount,
                    const block_tree_detail::FirstDefinitionIndex& index, std::int32_t root, std::size_t maxNodes,
                    OnNode onNode) {
  using block_tree_detail::UsableCount;
  defCount = UsableCount(defCount, defs.size());
  if (root < 0 || root >= defCount || maxNodes == 0) return false;

  struct Frame {
    std::int32_t Def;
    TPlacement Placement;
    std::int32_t NextInsertion;
  };
  std::size_t nodes = 1;
  if (!onNode(defs[static_cast<std::size_t>(root)], TPlacement{})) return false;
  const TDef& rootDef = defs[static_cast<std::size_t>(root)];
  if (UsableCount(rootDef.Entities.BlockCount, rootDef.Entities.Block.size()) == 0) return false;

  // The definitions on the current insertion path: as many as the path is
  // deep, not as many as the drawing holds.
  std::unordered_set<std::int32_t> onPath;
  std::vector<Frame> path;
  path.push_back({root, TPlacement{}, 0});
  onPath.insert(root);

  while (!path.empty()) {
    Frame& top = path.back();
    const TDef& def = defs[static_cast<std::size_t>(top.Def)];
    const std::int32_t n = UsableCount(def.Entities.BlockCount, def.Entities.Block.size());
    if (top.NextInsertion >= n) {
      onPath.erase(top.Def);
      path.pop_back();
      continue;
    }
    const TEntJwwBlock& ins = def.Entities.Block[static_cast<std::size_t>(top.NextInsertion++)];
    const std::int32_t child = index.Find(ins.BlockNumber);
    if (child < 0 || child >= defCount || onPath.count(child) != 0) continue;
    const TPlacement placement = top.Placement.Then(ins);
    if (!placement.Finite()) continue;
    if (nodes >= maxNodes) return true;
    ++nodes;
    if (!onNode(defs[static_cast<std::size_t>(child)], placement)) return false;
    path.push_back({child, placement, 0});  // top is not used past this point
    onPath.insert(child);
  }
  return false;
}
