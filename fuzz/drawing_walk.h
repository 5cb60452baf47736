// What the drawing targets do after a load: walk the reader's result the way
// tessaro-cli does (every listed block name through TrimBlockName, the used
// marks and the tree with --tree) and check the invariants that walk relies
// on, so that a count running past its list is a finding even where reading
// it would not fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/search_step.h"

namespace fuzz_detail {

[[noreturn]] inline void Broken(const char* what) {
  std::fprintf(stderr, "broken reader invariant: %s\n", what);
  std::abort();
}

template <class TLists>
void CheckLists(const TLists& l) {
  auto fits = [](std::int32_t count, std::size_t length) {
    return count >= 0 && static_cast<std::size_t>(count) <= length;
  };
  if (!fits(l.SenCount, l.Sen.size()) || !fits(l.EnkoCount, l.Enko.size()) || !fits(l.TenCount, l.Ten.size()) ||
      !fits(l.MojiCount, l.Moji.size()) || !fits(l.SunpoCount, l.Sunpo.size()) || !fits(l.SolidCount, l.Solid.size()) ||
      !fits(l.BlockCount, l.Block.size()))
    Broken("an entity count runs past its list");
}

}  // namespace fuzz_detail

// Returns a value that depends on everything walked, so the walk is not
// optimised away.
template <class TReader>
std::size_t WalkLoadedDrawing(const TReader& reader) {
  using fuzz_detail::Broken;
  std::size_t seen = 0;
  if (reader.BlockDefCount < 0 || static_cast<std::size_t>(reader.BlockDefCount) > reader.BlockDef.size())
    Broken("BlockDefCount runs past BlockDef");
  fuzz_detail::CheckLists(reader.Entities);
  for (std::int32_t i = 0; i < reader.BlockDefCount; ++i) {
    const auto& def = reader.BlockDef[static_cast<std::size_t>(i)];
    const std::string listed = TrimBlockName(def.Name);
    if (listed.size() > def.Name.size()) Broken("a listed name is longer than its block name");
    seen += listed.size() + static_cast<std::size_t>(def.Used) + static_cast<std::size_t>(def.UseNumber & 0xFF);
    if (def.Used > 1) Broken("a used mark is neither 0 nor 1");
    if (def.Used == 1 && (def.UseNumber < 0 || def.UseNumber >= reader.UsedDefCount))
      Broken("a used definition's number is outside the used count");
    fuzz_detail::CheckLists(def.Entities);
  }
  if (reader.BlockTreeCount < 0 || static_cast<std::size_t>(reader.BlockTreeCount) > reader.BlockTree.size())
    Broken("BlockTreeCount runs past BlockTree");
  for (std::int32_t k = 0; k < reader.BlockTreeCount; ++k) {
    const auto& node = reader.BlockTree[static_cast<std::size_t>(k)];
    if (node.ParentIndex >= k || node.ParentIndex < -1) Broken("a tree node's parent does not come before it");
    if (node.DefIndex < -1 || node.DefIndex >= reader.BlockDefCount) Broken("a tree node's definition is outside");
    if (node.ParentIndex >= 0 && node.Level != reader.BlockTree[static_cast<std::size_t>(node.ParentIndex)].Level + 1)
      Broken("a tree node's level is not its parent's plus one");
    seen += node.Name.size() + static_cast<std::size_t>(node.Level);
  }
  return seen;
}
