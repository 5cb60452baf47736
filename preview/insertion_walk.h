// The walk over a definition and the definitions its insertions reach, depth
// first with an explicit stack (a long chain of nested definitions must not
// exhaust the call stack). Insertions find their definition as the block tree
// does: the first definition in list order with the block number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "preview/placement.h"
#include "readers/block_tree.h"

// Calls onNode(def, placement) for the root definition (identity placement)
// and for every definition reached through insertions, with the composed
// placement; onNode returns false to stop the walk. A definition already on
// the current insertion path is not entered again (a cycle), nor is an
// insertion whose placement is not finite. Returns true when the walk was
// stopped by maxNodes (the root counts as a node).
template <class TDef, class OnNode>
bool WalkInsertions(const std::vector<TDef>& defs, std::int32_t defCount, std::int32_t root, std::size_t maxNodes,
                    OnNode onNode) {
  using block_tree_detail::UsableCount;
  defCount = UsableCount(defCount, defs.size());
  if (root < 0 || root >= defCount || maxNodes == 0) return false;
  const block_tree_detail::FirstDefinitionIndex index(defs, defCount);

  struct Frame {
    std::int32_t Def;
    TPlacement Placement;
    std::int32_t NextInsertion;
  };
  std::vector<std::uint8_t> onPath(static_cast<std::size_t>(defCount), 0);
  std::vector<Frame> path;
  std::size_t nodes = 1;
  if (!onNode(defs[static_cast<std::size_t>(root)], TPlacement{})) return false;
  path.push_back({root, TPlacement{}, 0});
  onPath[static_cast<std::size_t>(root)] = 1;

  while (!path.empty()) {
    Frame& top = path.back();
    const TDef& def = defs[static_cast<std::size_t>(top.Def)];
    const std::int32_t n = UsableCount(def.Entities.BlockCount, def.Entities.Block.size());
    if (top.NextInsertion >= n) {
      onPath[static_cast<std::size_t>(top.Def)] = 0;
      path.pop_back();
      continue;
    }
    const TEntJwwBlock& ins = def.Entities.Block[static_cast<std::size_t>(top.NextInsertion++)];
    const std::int32_t child = index.Find(ins.BlockNumber);
    if (child < 0 || onPath[static_cast<std::size_t>(child)]) continue;
    const TPlacement placement = top.Placement.Then(ins);
    if (!placement.Finite()) continue;
    if (nodes >= maxNodes) return true;
    ++nodes;
    if (!onNode(defs[static_cast<std::size_t>(child)], placement)) return false;
    path.push_back({child, placement, 0});  // top is not used past this point
    onPath[static_cast<std::size_t>(child)] = 1;
  }
  return false;
}
