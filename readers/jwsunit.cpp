/*
 * Loads a JWS drawing in one front-to-back pass: header, entity list, block definitions, then the
 * block tree or just the used marks. The public loads differ only in their source and in the
 * TKeptRecords value they pass; they all end in Load. Each load resets the object first, so it
 * holds one drawing at a time, and a failed load leaves whatever was read before the failure.
 */
#include "readers/jwsunit.h"

#include <cstring>
#include <new>

#include "platform/input_file.h"
#include "readers/block_tree.h"
#include "readers/body_reader.h"

namespace {
constexpr char kJwsSignature[7] = {'J', 'w', 's', 'D', 'a', 't', 'a'};
// The 193 bytes after the signature carry nothing the reader interprets.
constexpr std::size_t kUninterpretedHeaderBytes = 193;
// A JWS class name is taken into an area of this many bytes.
constexpr TBodyFormat kJwsFormat{200};
// JWS layer groups hold only their scale; their state reads as 2.
constexpr std::int32_t kLayerGroupState = 2;
}  // namespace

TJwsData::TJwsData() { Reset(); }

TJwsData::~TJwsData() { Clear(); }

bool TJwsData::IsJwsFile(const std::string& path) {
  platform::InputFile file;
  return OpenStartingWith(file, path, kJwsSignature);
}

void TJwsData::Reset() {
  std::memset(Signature, 0, sizeof Signature);
  Version = 0;
  std::memset(HeaderReals1, 0, sizeof HeaderReals1);
  std::memset(HeaderIntegers, 0, sizeof HeaderIntegers);
  std::memset(HeaderReals2, 0, sizeof HeaderReals2);
  EntityCount = 0;
  StoredDefCount = 0;
  LayerGroup.clear();
  Entities = TJwsEntityLists{};
  BlockDef.clear();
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

void TJwsData::Clear() {
  // The nested lists belong to their definitions and go with them.
  Reset();
}

bool TJwsData::LoadFromFile(const std::string& path) { return LoadFile(path, TKeptRecords::All); }

bool TJwsData::LoadFromBytes(const void* data, std::size_t size) { return LoadBytes(data, size, TKeptRecords::All); }

bool TJwsData::LoadListingFromFile(const std::string& path) { return LoadFile(path, TKeptRecords::Insertions); }

bool TJwsData::LoadListingFromBytes(const void* data, std::size_t size) {
  return LoadBytes(data, size, TKeptRecords::Insertions);
}

bool TJwsData::LoadDefinitionsFromFile(const std::string& path) { return LoadFile(path, TKeptRecords::Definitions); }

bool TJwsData::LoadDefinitionsFromBytes(const void* data, std::size_t size) {
  return LoadBytes(data, size, TKeptRecords::Definitions);
}

bool TJwsData::LoadNamesFromFile(const std::string& path) { return LoadFile(path, TKeptRecords::Names); }

bool TJwsData::LoadNamesFromBytes(const void* data, std::size_t size) {
  return LoadBytes(data, size, TKeptRecords::Names);
}

// Reset waits until the signature has matched, so a failed probe leaves the drawing already held
// untouched. LoadFile instead resets before it tries to open.
bool TJwsData::ProbeAndLoad(const std::string& path, TKeptRecords kept, bool& loaded) {
  loaded = false;
  platform::InputFile file;
  if (!OpenStartingWith(file, path, kJwsSignature)) return false;
  Reset();
  loaded = LoadOpened(file, kept);
  return true;
}

bool TJwsData::LoadFile(const std::string& path, TKeptRecords kept) {
  Reset();
  platform::InputFile file;
  // Unopenable: the reset state stands, its block tree empty.
  if (!file.Open(path)) return false;
  return LoadOpened(file, kept);
}

bool TJwsData::LoadOpened(platform::InputFile& file, TKeptRecords kept) {
  Input_.AttachFile(file);
  const bool ok = Load(Input_, kept);
  // Input_ is a member and outlives the caller's file, so it is detached before returning.
  Input_.Detach();
  return ok;
}

bool TJwsData::LoadBytes(const void* data, std::size_t size, TKeptRecords kept) {
  Reset();
  Input_.AttachBytes(data, size);
  const bool ok = Load(Input_, kept);
  Input_.Detach();
  return ok;
}

void TJwsData::ReadHeader(ArchiveInput& in) {
  // Read into a local first, so a short read leaves Signature all zeros. The eighth byte keeps the
  // zero from Reset as terminator.
  char signature[7];
  if (in.Read(signature, sizeof signature)) std::memcpy(Signature, signature, sizeof signature);
  // Read and dropped, never passed by seeking: the file is read front to back.
  in.Skip(kUninterpretedHeaderBytes);
  in.ReadI32(Version);
  for (double& r : HeaderReals1) in.ReadF64(r);
  // Takes 16 × 8 = 128 bytes. With the 200 before Version, its 4, and 16, 24 and 80 for the other
  // arrays, the header comes to 452. A group whose scale could not be read keeps State 0.
  for (TEntJwwLayerGroup& group : LayerGroup) {
    if (!in.ReadF64(group.Scale)) break;
    group.State = kLayerGroupState;
  }
  for (std::int32_t& i : HeaderIntegers) in.ReadI32(i);
  for (double& r : HeaderReals2) in.ReadF64(r);
}

bool TJwsData::Load(ArchiveInput& in, TKeptRecords kept) {
  // Must come before ReadHeader, which loops over the groups present: with an empty list it would
  // read no scales, and every later field would come from the wrong offset.
  LayerGroup.assign(16, TEntJwwLayerGroup{});
  ReadHeader(in);
  TBodyContext context(in, Version, kJwsFormat, kept);
  // A failed allocation ends the load like a read failure, keeping what was read.
  try {
    // The definitions follow the entity list directly, so they can be found only once that list
    // has been read to its end.
    if (!in.Failed() && ReadEntityList(context, Entities, EntityCount))
      ReadBlockDefinitions(context, BlockDef, BlockDefCount, StoredDefCount);
  } catch (const std::bad_alloc&) {
    in.Fail();
  }
  in.NoteLostBytes();
  // Runs after a failed read too, so a partial drawing still gets its tree or marks. Trouble here
  // shows in the BlockTree flags, not in the return value.
  FinishTree(kept);
  if (in.Failed()) {
    FailOffset_ = in.FailOffset();
    return false;
  }
  return true;
}

void TJwsData::FinishTree(TKeptRecords kept) {
  if (kept == TKeptRecords::Names)
    LeaveUnmarked(*this);
  else if (kept == TKeptRecords::Definitions)
    BlockTreeOutOfMemory_ = !MarkUsedWithoutTree(*this);
  else
    BuildBlockTree();
}

// Both flags are set from the one result, so building on demand after a definitions load replaces
// what that load left in them.
void TJwsData::BuildBlockTree() {
  const TBlockTreeResult result = BuildReaderBlockTree(*this);
  BlockTreeCut_ = result == TBlockTreeResult::Cut;
  BlockTreeOutOfMemory_ = result == TBlockTreeResult::OutOfMemory;
}
