// TJwsData: reads one JWS file at a time, from its fixed 452-byte header to
// the end of its block definitions, then expands its block insertions into a
// tree. A class of its own beside TJwwData, on the same primitives and body
// reading.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "readers/archive_input.h"
#include "readers/jwwtype.h"

class TJwsData {
 public:
  TJwsData();
  virtual ~TJwsData();
  TJwsData(const TJwsData&) = delete;
  TJwsData& operator=(const TJwsData&) = delete;

  // True only when the file can be opened and its first 7 bytes are "JwsData".
  bool IsJwsFile(const std::string& path);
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
  // IsJwsFile and, when it says true, the load that keeps what kept says
  // (All: LoadFromFile, Insertions: LoadListingFromFile, Definitions:
  // LoadDefinitionsFromFile, Names: LoadNamesFromFile), on one opening of the file: a run over thousands of
  // small drawings would otherwise open, examine and close each twice.
  // Returns what the probe says; loaded then says what the load returned.
  bool ProbeAndLoad(const std::string& path, TKeptRecords kept, bool& loaded);
  void Reset();
  void Clear();

  // Where the last load stopped reading; meaningful when it returned false.
  std::uint64_t FailOffset() const { return FailOffset_; }
  // True when the last block tree stopped growing at its bound.
  bool BlockTreeCut() const { return BlockTreeCut_; }
  // True when memory ran out while the last block tree was built: the tree
  // is empty then, not cut (see TBlockTreeResult).
  bool BlockTreeOutOfMemory() const { return BlockTreeOutOfMemory_; }
  // Builds the block tree (BlockTree, BlockTreeCount, the used marks) from
  // what is loaded: a load for the definitions leaves it out.
  void BuildBlockTree();

  char Signature[8] = {};  // 7 bytes and a terminator
  std::int32_t Version = 0;
  double HeaderReals1[2] = {};
  std::int32_t HeaderIntegers[6] = {};
  double HeaderReals2[10] = {};
  std::int32_t EntityCount = 0;     // as the file states it
  std::int32_t StoredDefCount = 0;  // as the file states it
  std::vector<TEntJwwLayerGroup> LayerGroup;
  TJwsEntityLists Entities;  // entity order and the seven kind lists
  std::vector<TEntJwwBlockDef2> BlockDef;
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
  void ReadHeader(ArchiveInput& in);
  // The tree after the load (Names: none, every definition unmarked;
  // Definitions: none, the definitions marked; else the whole tree).
  void FinishTree(TKeptRecords kept);

  ArchiveInput Input_;
  std::uint64_t FailOffset_ = 0;
  bool BlockTreeCut_ = false;
  bool BlockTreeOutOfMemory_ = false;
};
