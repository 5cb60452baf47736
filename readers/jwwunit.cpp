/*
 * Loads one JWW drawing from a file or from memory into the public lists of TJwwData. The load
 * methods differ only in source and TKeptRecords value, and all end in Load, which reads the
 * header, the drawing's entities and the block definitions in that order and then sets the tree or
 * the used marks. Reset runs before every load, so nothing of an earlier drawing mixes with the
 * new one. The source is attached to the member Input_ while a load runs, so one object cannot run
 * two loads at once.
 */
#include "readers/jwwunit.h"

#include <cstring>
#include <new>

#include "platform/input_file.h"
#include "readers/block_tree.h"
#include "readers/body_reader.h"

namespace {
constexpr char kJwwSignature[8] = {'J', 'w', 'w', 'D', 'a', 't', 'a', '.'};
constexpr std::int32_t kLowestVersion = 220;
// A JWW class name is taken into an area of this many bytes.
constexpr TBodyFormat kJwwFormat{2048};
}  // namespace

TJwwData::TJwwData() { Reset(); }

TJwwData::~TJwwData() { Clear(); }

bool TJwwData::IsJwwFile(const std::string& path) {
  platform::InputFile file;
  return OpenStartingWith(file, path, kJwwSignature);
}

void TJwwData::Reset() {
  Header = TEntJwwHeader{};
  LayerGroup.clear();
  Layer.clear();
  ColorNo.clear();
  LineType.clear();
  RandLine.clear();
  DoubleLineType.clear();
  ColorEx.clear();
  LineTypeEx.clear();
  MojiKind.clear();
  Entities = TJwwEntityLists{};
  BlockDef.clear();
  // clear alone keeps the capacity. This asks for it back, since the block lists grow with the
  // drawing, while the header tables have fixed sizes and are refilled by the next load.
  BlockDef.shrink_to_fit();
  BlockDefCount = 0;
  BlockTree.clear();
  BlockTree.shrink_to_fit();
  BlockTreeCount = 0;
  UsedDefCount = 0;
  FailOffset_ = 0;
  BlockTreeCut_ = false;
  BlockTreeOutOfMemory_ = false;
}

void TJwwData::Clear() {
  // The nested lists belong to their definitions and go with them.
  Reset();
}

// Called from Load and not from Reset, so the tables stay empty when a file cannot be opened.
// assign gives every element its defaults before the header is read.
void TJwwData::AllocateHeaderTables() {
  LayerGroup.assign(16, TEntJwwLayerGroup{});
  Layer.assign(256, TEntJwwLayer{});
  ColorNo.assign(10, TEntJwwColorNo{});
  LineType.assign(8, TEntJwwLineTypeNo{});
  RandLine.assign(5, TEntJwwRandLineNo{});
  DoubleLineType.assign(4, TEntJwwLineTypeNo{});
  ColorEx.assign(257, TEntJwwColorExNo{});
  LineTypeEx.assign(33, TEntJwwLineTypeExNo{});
  MojiKind.assign(10, TEntJwwMojiKind{});
}

bool TJwwData::LoadFromFile(const std::string& path) { return LoadFile(path, TKeptRecords::All); }

bool TJwwData::LoadFromBytes(const void* data, std::size_t size) { return LoadBytes(data, size, TKeptRecords::All); }

bool TJwwData::LoadListingFromFile(const std::string& path) { return LoadFile(path, TKeptRecords::Insertions); }

bool TJwwData::LoadListingFromBytes(const void* data, std::size_t size) {
  return LoadBytes(data, size, TKeptRecords::Insertions);
}

bool TJwwData::LoadDefinitionsFromFile(const std::string& path) { return LoadFile(path, TKeptRecords::Definitions); }

bool TJwwData::LoadDefinitionsFromBytes(const void* data, std::size_t size) {
  return LoadBytes(data, size, TKeptRecords::Definitions);
}

bool TJwwData::LoadNamesFromFile(const std::string& path) { return LoadFile(path, TKeptRecords::Names); }

bool TJwwData::LoadNamesFromBytes(const void* data, std::size_t size) {
  return LoadBytes(data, size, TKeptRecords::Names);
}

bool TJwwData::ProbeAndLoad(const std::string& path, TKeptRecords kept, bool& loaded) {
  loaded = false;
  platform::InputFile file;
  if (!OpenStartingWith(file, path, kJwwSignature)) return false;
  // Reset waits for the probe, so a file that is no JWW drawing leaves the previous one loaded.
  Reset();
  loaded = LoadOpened(file, kept);
  return true;
}

bool TJwwData::LoadFile(const std::string& path, TKeptRecords kept) {
  Reset();
  platform::InputFile file;
  // Unopenable: the reset state stands, its block tree empty.
  if (!file.Open(path)) return false;
  return LoadOpened(file, kept);
}

bool TJwwData::LoadOpened(platform::InputFile& file, TKeptRecords kept) {
  Input_.AttachFile(file);
  const bool ok = Load(Input_, kept);
  // Input_ outlives the caller's file, so it has to let go of it before this returns.
  Input_.Detach();
  return ok;
}

bool TJwwData::LoadBytes(const void* data, std::size_t size, TKeptRecords kept) {
  Reset();
  Input_.AttachBytes(data, size);
  const bool ok = Load(Input_, kept);
  Input_.Detach();
  return ok;
}

bool TJwwData::Load(ArchiveInput& in, TKeptRecords kept) {
  AllocateHeaderTables();
  ReadHeader(in);
  in.NoteLostBytes();
  if (in.Failed()) {
    FailOffset_ = in.FailOffset();
    FinishTree(kept);
    return false;
  }
  // Too old a version: nothing after the version number is read, and no tree built.
  if (Header.Version < kLowestVersion) {
    // No read has failed here, so the current offset is reported. Version 219 ends here, 220 goes
    // on.
    FailOffset_ = in.Offset();
    return false;
  }
  // A failed allocation ends the load like a read failure, keeping what was read.
  try {
    ReadBody(in, kept);
  } catch (const std::bad_alloc&) {
    in.Fail();
  }
  in.NoteLostBytes();
  FinishTree(kept);
  // Any read failure makes the load fail, also one inside the very last
  // object, which the per-object guard alone would let pass.
  if (in.Failed()) {
    FailOffset_ = in.FailOffset();
    return false;
  }
  return true;
}

void TJwwData::ReadBody(ArchiveInput& in, TKeptRecords kept) {
  TBodyContext context(in, Header.Version, kJwwFormat, kept);
  // The definitions follow the entity list in the stream, so they cannot be reached once that list
  // has failed.
  if (!ReadEntityList(context, Entities, Header.EntityCount)) return;
  ReadBlockDefinitions(context, BlockDef, BlockDefCount, Header.BlockDefCount);
}

// Also runs after a failed read, on whatever was kept by then. Without a tree the cut flag stays
// false from Reset.
void TJwwData::FinishTree(TKeptRecords kept) {
  if (kept == TKeptRecords::Names)
    LeaveUnmarked(*this);
  else if (kept == TKeptRecords::Definitions)
    BlockTreeOutOfMemory_ = !MarkUsedWithoutTree(*this);
  else
    BuildBlockTree();
}

void TJwwData::BuildBlockTree() {
  // Both flags come from this one result, so building the tree after a definitions load replaces
  // the flags that load left.
  const TBlockTreeResult result = BuildReaderBlockTree(*this);
  BlockTreeCut_ = result == TBlockTreeResult::Cut;
  BlockTreeOutOfMemory_ = result == TBlockTreeResult::OutOfMemory;
}
