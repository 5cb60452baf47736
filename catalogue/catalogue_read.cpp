#include "catalogue/catalogue_read.h"

#include "app/search_step.h"
#include "catalogue/fingerprint.h"
#include "readers/block_tree.h"

namespace {

template <class TReader>
std::vector<TCatalogueDefinition> Definitions(const TReader& drawing) {
  const std::int32_t count = block_tree_detail::UsableCount(drawing.BlockDefCount, drawing.BlockDef.size());
  const std::vector<TFingerprint> fingerprints = FingerprintDefinitions(drawing);
  std::vector<std::int32_t> placed(static_cast<std::size_t>(count), 0);
  const std::int32_t nodes = block_tree_detail::UsableCount(drawing.BlockTreeCount, drawing.BlockTree.size());
  for (std::int32_t k = 0; k < nodes; ++k) {
    const std::int32_t d = drawing.BlockTree[static_cast<std::size_t>(k)].DefIndex;
    if (d >= 0 && d < count) ++placed[static_cast<std::size_t>(d)];
  }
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
  const TRebuiltTree tree = RebuildBlockTree(drawing);
  const std::size_t count = drawing.Definitions.size();
  std::vector<std::int32_t> placed(count, 0);
  for (const TEntJwwBlockTree& node : tree.Tree)
    if (node.DefIndex >= 0 && static_cast<std::size_t>(node.DefIndex) < count)
      ++placed[static_cast<std::size_t>(node.DefIndex)];
  std::vector<TCatalogueDefinition> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const TIndexedDefinition& def = drawing.Definitions[i];
    TCatalogueDefinition entry;
    entry.Index = static_cast<std::int32_t>(i);
    entry.Name = TrimBlockName(def.Name);
    entry.Fingerprint = def.Fingerprint.Hex();
    entry.Cyclic = def.Fingerprint.Cyclic;
    entry.Used = i < tree.Used.size() && tree.Used[i];
    entry.Insertions = placed[i];
    out.push_back(std::move(entry));
  }
  return out;
}
