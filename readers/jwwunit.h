// TJwwData: reads one JWW drawing at a time, from its header to the end of
// its block definitions, then expands its block insertions into a tree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "readers/archive_input.h"
#include "readers/jwwtype.h"

class TJwwData {
 public:
  TJwwData();
  virtual ~TJwwData();
  TJwwData(const TJwwData&) = delete;
  TJwwData& operator=(const TJwwData&) = delete;

  // True only when the file can be opened and its first 8 bytes are "JwwData.".
  bool IsJwwFile(const std::string& path);
  // Reads the file as far as it can; true only when every read succeeded up
  // to the end of the block definitions. Whatever was read stays held.
  bool LoadFromFile(const std::string& path);
  // The same over bytes in memory (fuzzing, tests).
  bool LoadFromBytes(const void* data, std::size_t size);
  // A load for listing the block definitions: every stored byte is read and
  // checked as by LoadFromFile, with the same result, failure offset,
  // definitions, block tree and used marks, but of the entity records only
  // the block insertions are kept (TKeptRecords::Insertions): the lists of
  // lines, arcs, points, texts, dimensions and solids stay empty, in the
  // drawing and in every definition, while their counts say how many were
  // read. Code that draws the records needs LoadFromFile.
  bool LoadListingFromFile(const std::string& path);
  bool LoadListingFromBytes(const void* data, std::size_t size);
  // A load for drawing the block definitions: as the listing load, but every
  // record of every definition is kept, as LoadFromFile keeps it
  // (TKeptRecords::Definitions); only the drawing's own list keeps just its
  // insertions. What the definitions draw, and their fingerprints, are those
  // of the full load. No block tree is built (BuildBlockTree builds it on
  // demand: a tree of a drawing that inserts much is costly, and drawing
  // the definitions does not need it); the used marks are set as the tree
  // sets them.
  bool LoadDefinitionsFromFile(const std::string& path);
  bool LoadDefinitionsFromBytes(const void* data, std::size_t size);
  // A load for the rows alone: read and checked as LoadListingFromFile reads,
  // with the same result, failure offset and definitions (headers, names,
  // counts), but no entity record is kept, not even an insertion, and no
  // block tree is built (TKeptRecords::Names): the tree stays empty and
  // every definition unmarked, as after Reset.
  bool LoadNamesFromFile(const std::string& path);
  bool LoadNamesFromBytes(const void* data, std::size_t size);
  // IsJwwFile and, when it says true, the load that keeps what kept says
  // (All: LoadFromFile, Insertions: LoadListingFromFile, Definitions:
  // LoadDefinitionsFromFile, Names: LoadNamesFromFile), on one opening of the file: a run over thousands of
  // small drawings would otherwise open, examine and close each twice.
  // Returns what the probe says; loaded then says what the load returned.
  bool ProbeAndLoad(const std::string& path, TKeptRecords kept, bool& loaded);
  void Reset();
  void Clear();

  // Where the last load stopped reading because a read failed or a stored
  // value was refused; meaningful when the load returned false.
  std::uint64_t FailOffset() const { return FailOffset_; }
  // True when the last block tree stopped growing at its bound.
  bool BlockTreeCut() const { return BlockTreeCut_; }
  // True when memory ran out while the last block tree was built: the tree
  // is empty then, not cut (see TBlockTreeResult).
  bool BlockTreeOutOfMemory() const { return BlockTreeOutOfMemory_; }
  // Builds the block tree (BlockTree, BlockTreeCount, the used marks) from
  // what is loaded: a load for the definitions leaves it out.
  void BuildBlockTree();

  TEntJwwHeader Header;
  std::vector<TEntJwwLayerGroup> LayerGroup;
  std::vector<TEntJwwLayer> Layer;
  std::vector<TEntJwwColorNo> ColorNo;
  std::vector<TEntJwwLineTypeNo> LineType;
  std::vector<TEntJwwRandLineNo> RandLine;
  std::vector<TEntJwwLineTypeNo> DoubleLineType;
  std::vector<TEntJwwColorExNo> ColorEx;
  std::vector<TEntJwwLineTypeExNo> LineTypeEx;
  std::vector<TEntJwwMojiKind> MojiKind;
  TJwwEntityLists Entities;  // entity order and the seven kind lists
  std::vector<TEntJwwBlockDef> BlockDef;
  std::int32_t BlockDefCount = 0;  // read access for the search runs, with BlockDef
  std::vector<TEntJwwBlockTree> BlockTree;
  std::int32_t BlockTreeCount = 0;
  std::int32_t UsedDefCount = 0;

 private:
  bool LoadFile(const std::string& path, TKeptRecords kept);
  // The load of a file that is open at its first byte.
  bool LoadOpened(platform::InputFile& file, TKeptRecords kept);
  bool LoadBytes(const void* data, std::size_t size, TKeptRecords kept);
  bool Load(ArchiveInput& in, TKeptRecords kept);
  void AllocateHeaderTables();
  void ReadHeader(ArchiveInput& in);
  void ReadBody(ArchiveInput& in, TKeptRecords kept);
  // The tree after the load (Names: none, every definition unmarked;
  // Definitions: none, the definitions marked; else the whole tree).
  void FinishTree(TKeptRecords kept);

  ArchiveInput Input_;
  std::uint64_t FailOffset_ = 0;
  bool BlockTreeCut_ = false;
  bool BlockTreeOutOfMemory_ = false;
};
