#include "catalogue/catalogue_read.h"

#include <new>
#include <optional>
#include <utility>

#include "app/search_step.h"
#include "catalogue/fingerprint.h"
#include "platform/memory.h"
#include "readers/block_tree.h"

namespace {

// How often the drawing places each of its definitions, at any depth: the
// nodes of its block tree that name it.
std::vector<std::int32_t> TreeNodesOf(const std::vector<TEntJwwBlockTree>& tree, std::size_t count) {
  std::vector<std::int32_t> placed(count, 0);
  for (const TEntJwwBlockTree& node : tree)
    if (node.DefIndex >= 0 && static_cast<std::size_t>(node.DefIndex) < count)
      ++placed[static_cast<std::size_t>(node.DefIndex)];
  return placed;
}

// The same counted without the tree where that gives the tree's counts (see
// CountPlacements); else from a tree built of the insertions alone, as the
// loaded drawing holds none. A tree without memory for it places nothing.
template <class TDef>
std::vector<std::int32_t> Placements(const std::vector<TEntJwwBlock>& insertions, std::int32_t insertionCount,
                                     const std::vector<TDef>& drawingDefs, std::int32_t count) {
  if (std::optional<std::vector<std::int32_t>> counted =
          CountPlacements(insertions, insertionCount, drawingDefs, count))
    return std::move(*counted);
  std::vector<TEntJwwBlockDef> defs(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < defs.size(); ++i) {
    defs[i].BlockNumber = drawingDefs[i].BlockNumber;
    defs[i].Name = drawingDefs[i].Name;
    defs[i].Entities.Block = drawingDefs[i].Entities.Block;
    defs[i].Entities.BlockCount = drawingDefs[i].Entities.BlockCount;
  }
  std::vector<TEntJwwBlockTree> tree;
  std::int32_t nodes = 0, used = 0;
  try {
    BuildBlockTree(insertions, insertionCount, defs, count, tree, nodes, used);
  } catch (const std::bad_alloc&) {
    tree.clear();
  }
  std::vector<std::int32_t> placed = TreeNodesOf(tree, defs.size());
  // Kept for reuse, the room of a large tree would stay held once per thread
  // that ever counted one.
  if (tree.capacity() * sizeof(TEntJwwBlockTree) >= kLargeBlockTreeBytes) {
    tree = {};
    defs = {};
    platform::ReturnFreedMemory();
  }
  return placed;
}

template <class TReader>
std::vector<TCatalogueDefinition> Definitions(const TReader& drawing) {
  const std::int32_t count = block_tree_detail::UsableCount(drawing.BlockDefCount, drawing.BlockDef.size());
  const std::vector<TFingerprint> fingerprints = FingerprintDefinitions(drawing);
  const std::vector<std::int32_t> placed =
      Placements(drawing.Entities.Block, drawing.Entities.BlockCount, drawing.BlockDef, count);
  std::vector<TCatalogueDefinition> out;
  out.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    const auto& def = drawing.BlockDef[static_cast<std::size_t>(i)];
    TCatalogueDefinition entry;
    entry.Index = i;
    entry.Name = TrimBlockName(def.Name);
    if (static_cast<std::size_t>(i) < fingerprints.size()) {
      entry.Fingerprint = fingerprints[static_cast<std::size_t>(i)].Hex();
      entry.Cyclic = fingerprints[static_cast<std::size_t>(i)].Cyclic;
    }
    entry.Used = def.Used == 1;
    entry.Insertions = placed[static_cast<std::size_t>(i)];
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace

std::vector<TCatalogueDefinition> CatalogueDefinitions(const TJwwData& drawing) { return Definitions(drawing); }
std::vector<TCatalogueDefinition> CatalogueDefinitions(const TJwsData& drawing) { return Definitions(drawing); }

std::vector<TCatalogueDefinition> CatalogueDefinitions(const TIndexedDrawing& drawing) {
  // The used marks and the placements are made from the kept insertions as
  // a load makes them.
  const std::size_t count = drawing.Definitions.size();
  std::vector<TEntJwwBlockDef> defs = TreeDefinitionsOf(drawing);
  const auto insertions = static_cast<std::int32_t>(drawing.Insertions.size());
  std::int32_t used = 0;
  try {
    MarkUsed(drawing.Insertions, insertions, defs, static_cast<std::int32_t>(count), used);
  } catch (const std::bad_alloc&) {
    block_tree_detail::ResetUsedMarks(defs, static_cast<std::int32_t>(count));
  }
  const std::vector<std::int32_t> placed =
      Placements(drawing.Insertions, insertions, defs, static_cast<std::int32_t>(count));
  std::vector<TCatalogueDefinition> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const TIndexedDefinition& def = drawing.Definitions[i];
    TCatalogueDefinition entry;
    entry.Index = static_cast<std::int32_t>(i);
    entry.Name = TrimBlockName(def.Name);
    entry.Fingerprint = def.Fingerprint.Hex();
    entry.Cyclic = def.Fingerprint.Cyclic;
    entry.Used = defs[i].Used == 1;
    entry.Insertions = placed[i];
    out.push_back(std::move(entry));
  }
  return out;
}
