// What the drawing targets do after a load: walk the reader's result the way
// tessaro-cli does (every listed block name through TrimBlockName, the used
// marks and the tree with --tree) and check the invariants that walk relies
// on, so that a count running past its list is a finding even where reading
// it would not fault; and hold a listing load and a load for the definitions
// of the same bytes against the full load.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/search_step.h"
#include "readers/block_tree.h"

namespace fuzz_detail {

[[noreturn]] inline void Broken(const char* what) {
  std::fprintf(stderr, "broken reader invariant: %s\n", what);
  std::abort();
}

// Every count within its list; after a listing load the lists of the
// dropped kinds hold nothing at all, after a load for the names no list
// holds anything.
template <class TLists>
void CheckLists(const TLists& l, TKeptRecords kept) {
  auto fits = [](std::int32_t count, std::size_t length) {
    return count >= 0 && static_cast<std::size_t>(count) <= length;
  };
  if (kept == TKeptRecords::Names) {
    if (!l.Block.empty() || !l.Sen.empty() || !l.Enko.empty() || !l.Ten.empty() || !l.Moji.empty() ||
        !l.Sunpo.empty() || !l.Solid.empty() || !l.Order.empty())
      Broken("a load for the names kept a record");
    return;
  }
  if (!fits(l.BlockCount, l.Block.size())) Broken("the insertion count runs past its list");
  if (kept == TKeptRecords::Insertions) {
    if (!l.Sen.empty() || !l.Enko.empty() || !l.Ten.empty() || !l.Moji.empty() || !l.Sunpo.empty() || !l.Solid.empty())
      Broken("a listing load kept a record of a dropped kind");
    return;
  }
  if (!fits(l.SenCount, l.Sen.size()) || !fits(l.EnkoCount, l.Enko.size()) || !fits(l.TenCount, l.Ten.size()) ||
      !fits(l.MojiCount, l.Moji.size()) || !fits(l.SunpoCount, l.Sunpo.size()) || !fits(l.SolidCount, l.Solid.size()))
    Broken("an entity count runs past its list");
}

}  // namespace fuzz_detail

// Returns a value that depends on everything walked, so the walk is not
// optimised away.
template <class TReader>
std::size_t WalkLoadedDrawing(const TReader& reader, TKeptRecords kept) {
  using fuzz_detail::Broken;
  std::size_t seen = 0;
  if (reader.BlockDefCount < 0 || static_cast<std::size_t>(reader.BlockDefCount) > reader.BlockDef.size())
    Broken("BlockDefCount runs past BlockDef");
  // A load for the definitions keeps the drawing's own list as a listing
  // does and the definitions' lists whole.
  const bool forDefinitions = kept == TKeptRecords::Definitions;
  fuzz_detail::CheckLists(reader.Entities, forDefinitions ? TKeptRecords::Insertions : kept);
  for (std::int32_t i = 0; i < reader.BlockDefCount; ++i) {
    const auto& def = reader.BlockDef[static_cast<std::size_t>(i)];
    const std::string listed = TrimBlockName(def.Name);
    if (listed.size() > def.Name.size()) Broken("a listed name is longer than its block name");
    seen += listed.size() + static_cast<std::size_t>(def.Used) + static_cast<std::size_t>(def.UseNumber & 0xFF);
    if (def.Used > 1) Broken("a used mark is neither 0 nor 1");
    if (def.Used == 1 && (def.UseNumber < 0 || def.UseNumber >= reader.UsedDefCount))
      Broken("a used definition's number is outside the used count");
    fuzz_detail::CheckLists(def.Entities, forDefinitions ? TKeptRecords::All : kept);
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

// What a listing load of the same bytes must give again: the load result,
// where it stopped, the definitions with their names and used marks, and the
// block tree. Kept apart from the reader so that the full load's records are
// released before the listing load runs.
struct TLoadSummary {
  bool Ok = false;
  std::uint64_t FailOffset = 0;
  bool TreeCut = false;
  std::int32_t UsedDefCount = 0;
  std::vector<std::string> Names;
  std::vector<std::int32_t> Definitions;  // used mark, use number, entity count, insertion count
  std::vector<std::int32_t> Tree;         // definition, parent, block number of every node
  // Per definition, each kind's count and list length: what a load for the
  // definitions keeps as the full load does.
  std::vector<std::size_t> Records;
};

template <class TReader>
void Summarize(const TReader& reader, bool ok, TLoadSummary& s) {
  s.Ok = ok;
  s.FailOffset = reader.FailOffset();
  s.TreeCut = reader.BlockTreeCut();
  s.UsedDefCount = reader.UsedDefCount;
  s.Names.clear();
  s.Definitions.clear();
  s.Tree.clear();
  s.Records.clear();
  for (std::int32_t i = 0; i < reader.BlockDefCount; ++i) {
    const auto& def = reader.BlockDef[static_cast<std::size_t>(i)];
    s.Names.push_back(def.Name);
    s.Definitions.insert(s.Definitions.end(), {def.Used, def.UseNumber, def.EntityCount, def.Entities.BlockCount});
    const auto& l = def.Entities;
    for (const std::int32_t count : {l.SenCount, l.EnkoCount, l.TenCount, l.MojiCount, l.SunpoCount, l.SolidCount})
      s.Records.push_back(static_cast<std::size_t>(count));
    s.Records.insert(s.Records.end(),
                     {l.Sen.size(), l.Enko.size(), l.Ten.size(), l.Moji.size(), l.Sunpo.size(), l.Solid.size()});
  }
  for (std::int32_t k = 0; k < reader.BlockTreeCount; ++k) {
    const auto& node = reader.BlockTree[static_cast<std::size_t>(k)];
    s.Tree.insert(s.Tree.end(), {node.DefIndex, node.ParentIndex, node.BlockNumber});
  }
}

template <class TReader>
void CheckListingMatches(const TLoadSummary& full, const TReader& listing, bool listingOk) {
  using fuzz_detail::Broken;
  TLoadSummary got;
  Summarize(listing, listingOk, got);
  if (full.Ok != got.Ok || full.FailOffset != got.FailOffset)
    Broken("the listing load ends otherwise than the full load");
  if (full.Names != got.Names || full.Definitions != got.Definitions || full.UsedDefCount != got.UsedDefCount)
    Broken("a definition of the listing load differs from the full load's");
  if (full.TreeCut != got.TreeCut || full.Tree != got.Tree)
    Broken("the block tree of the listing load differs from the full load's");
}

// What a load for the names of the same bytes must give again: the load
// result, failure offset and names; no tree and no used marks.
template <class TReader>
void CheckNamesMatch(const TLoadSummary& full, const TReader& names, bool namesOk) {
  using fuzz_detail::Broken;
  TLoadSummary got;
  Summarize(names, namesOk, got);
  if (full.Ok != got.Ok || full.FailOffset != got.FailOffset)
    Broken("the load for the names ends otherwise than the full load");
  if (full.Names != got.Names) Broken("a name of the load for the names differs from the full load's");
  if (got.TreeCut || !got.Tree.empty() || got.UsedDefCount != 0) Broken("the load for the names built a tree");
  for (std::size_t i = 0; i + 3 < got.Definitions.size() && i + 3 < full.Definitions.size(); i += 4) {
    if (got.Definitions[i] != 0 || got.Definitions[i + 1] != -1) Broken("the load for the names marked a definition");
    if (got.Definitions[i + 2] != full.Definitions[i + 2] || got.Definitions[i + 3] != full.Definitions[i + 3])
      Broken("a definition's counts in the load for the names differ from the full load's");
  }
}

// A load for the definitions gives what a listing gives but the tree, which
// it leaves out and builds on demand as the full load's; the placements
// counted without the tree, where they can be, are the tree's; and the
// definitions' records are kept as the full load keeps them.
template <class TReader>
void CheckDefinitionsMatch(const TLoadSummary& full, TReader& loaded, bool loadedOk) {
  using fuzz_detail::Broken;
  TLoadSummary got;
  Summarize(loaded, loadedOk, got);
  if (full.Ok != got.Ok || full.FailOffset != got.FailOffset)
    Broken("the load for the definitions ends otherwise than the full load");
  if (full.Names != got.Names || full.Definitions != got.Definitions || full.UsedDefCount != got.UsedDefCount)
    Broken("a definition of the load for the definitions differs from the full load's");
  if (got.TreeCut || !got.Tree.empty()) Broken("the load for the definitions built a tree");
  if (full.Records != got.Records) Broken("the definitions' records differ from the full load's");
  if (const std::optional<std::vector<std::int32_t>> counted =
          CountPlacements(loaded.Entities.Block, loaded.Entities.BlockCount, loaded.BlockDef, loaded.BlockDefCount)) {
    std::vector<std::int32_t> nodes(counted->size(), 0);
    for (std::size_t k = 0; k < full.Tree.size(); k += 3)
      if (full.Tree[k] >= 0 && static_cast<std::size_t>(full.Tree[k]) < nodes.size())
        ++nodes[static_cast<std::size_t>(full.Tree[k])];
    if (nodes != *counted) Broken("the placements counted without the tree differ from the tree's");
  }
  loaded.BuildBlockTree();
  CheckListingMatches(full, loaded, loadedOk);
}

// The input as a file, so that the loads open, view and read it as the
// programs do their drawings: one file in memory (memfd), rewritten for
// every input and named by its /proc/self/fd path.
inline const std::string& InputFileHolding(const std::uint8_t* data, std::size_t size) {
  static const int fd = memfd_create("tessaro-fuzz-drawing", MFD_CLOEXEC);
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (fd < 0 || ftruncate(fd, 0) != 0) fuzz_detail::Broken("cannot make the input file");
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0) fuzz_detail::Broken("cannot write the input file");
    done += static_cast<std::size_t>(n);
  }
  return path;
}

// One fuzz input for a reader kind: loaded in full and walked, then loaded
// for listing, for the definitions and for the names, each walked and held
// against the full load, all from the input
// as a file (the fuzz build reads every file from its view, see
// readers/archive_input.cpp). The reader and the summary are the caller's
// statics, reused for every input as a search run reuses its readers.
template <class TReader>
void FuzzEveryLoad(TReader& reader, TLoadSummary& full, const std::uint8_t* data, std::size_t size) {
  const std::string& path = InputFileHolding(data, size);
  const bool ok = reader.LoadFromFile(path);
  volatile std::size_t seen = WalkLoadedDrawing(reader, TKeptRecords::All);
  Summarize(reader, ok, full);
  reader.Clear();
  const bool listingOk = reader.LoadListingFromFile(path);
  seen = WalkLoadedDrawing(reader, TKeptRecords::Insertions);
  (void)seen;
  CheckListingMatches(full, reader, listingOk);
  reader.Clear();
  const bool definitionsOk = reader.LoadDefinitionsFromFile(path);
  seen = WalkLoadedDrawing(reader, TKeptRecords::Definitions);
  CheckDefinitionsMatch(full, reader, definitionsOk);
  reader.Clear();
  const bool namesOk = reader.LoadNamesFromFile(path);
  seen = WalkLoadedDrawing(reader, TKeptRecords::Names);
  CheckNamesMatch(full, reader, namesOk);
  reader.Clear();
}
