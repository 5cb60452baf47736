// What the index of a library keeps of one drawing: enough to list its rows,
// tell its load result, rebuild its block tree and answer questions across
// drawings, without opening the drawing again. Plain data, no SQLite.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/search_step.h"
#include "catalogue/fingerprint.h"
#include "platform/file_identity.h"
#include "readers/jwwtype.h"

// How often one definition is inserted, resolved as the block tree resolves
// block numbers (the first definition of a number).
struct TInsertionCounts {
  std::int32_t FromDrawing = 0;      // by the drawing's own entities
  std::int32_t FromDefinitions = 0;  // by insertions inside definitions
};

struct TIndexedDefinition {
  std::string Name;  // CP932, as the drawing stores it (the row shows it trimmed)
  std::int32_t BlockNumber = 0;
  TEntJwwBase Base;  // the definition's own header
  TFingerprint Fingerprint;
  std::int32_t EntityCount = 0;  // as stored
  bool Used = false;             // some chain of insertions from the drawing reaches it
  std::int32_t UseNumber = -1;
  std::vector<TEntJwwBlock> Insertions;  // its own insertions, in stored order
  TInsertionCounts Inserted;             // how often the drawing inserts it
};

struct TIndexedDrawing {
  std::string Path;  // CP932, as the walk built it
  TDrawingKind Kind = TDrawingKind::None;
  platform::TFileIdentity Identity;
  // False when the file had changed too recently to trust its identity
  // (a write in the same tick of the file system's clock would not show):
  // the next run reads it again.
  bool Settled = false;
  TDrawingOutcome Outcome;
  std::vector<TEntJwwBlock> Insertions;  // the drawing's own, in stored order
  std::vector<TIndexedDefinition> Definitions;
};

// The rows of the drawing: every definition's listed name, in order.
std::vector<std::string> ListedNames(const TIndexedDrawing& drawing);
// One entry per definition, counted from the kept insertions (what
// IndexedDrawingOf stores in each definition's Inserted).
std::vector<TInsertionCounts> CountInsertions(const TIndexedDrawing& drawing);

// The definitions as a loaded drawing holds them for its block tree: each
// one's header, number, name and own insertions.
std::vector<TEntJwwBlockDef> TreeDefinitionsOf(const TIndexedDrawing& drawing);

// The block tree, used marks and numbers rebuilt from the kept insertions:
// the same as the load built. Returns true when the tree was cut at its bound.
struct TRebuiltTree {
  std::vector<TEntJwwBlockTree> Tree;
  std::vector<bool> Used;
  std::vector<std::int32_t> UseNumber;
  std::int32_t UsedDefCount = 0;
  bool Cut = false;
};
TRebuiltTree RebuildBlockTree(const TIndexedDrawing& drawing);

// Takes what the index keeps from a drawing that a reader holds, loaded in
// full (for the fingerprints).
TIndexedDrawing IndexedDrawingOf(const TJwwData& drawing);
TIndexedDrawing IndexedDrawingOf(const TJwsData& drawing);

// The stored forms of the lists kept as bytes. Decoding checks every bound:
// false for bytes that are not such a list.
void EncodeInsertions(const std::vector<TEntJwwBlock>& insertions, std::string& bytes);
bool DecodeInsertions(std::string_view bytes, std::vector<TEntJwwBlock>& insertions);
void EncodeBase(const TEntJwwBase& base, std::string& bytes);
bool DecodeBase(std::string_view bytes, TEntJwwBase& base);
void EncodeNames(const std::vector<std::string>& names, std::string& bytes);
bool DecodeNames(std::string_view bytes, std::vector<std::string>& names);
// The same names as views into bytes, without copying them.
bool SplitNames(std::string_view bytes, std::vector<std::string_view>& names);
// Each name in turn, as a view into bytes; false, after the names before
// it, at the first length the bytes cannot hold.
template <class TVisit>
bool ForEachName(std::string_view bytes, TVisit&& visit) {
  while (!bytes.empty()) {
    if (bytes.size() < 4) return false;
    const auto byte = [&](std::size_t i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i])); };
    const std::uint64_t n = byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
    bytes.remove_prefix(4);
    if (n > bytes.size()) return false;
    visit(bytes.substr(0, static_cast<std::size_t>(n)));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A file's identity taken right before it is read, and whether it can be
// trusted on the next run: its last write and status change lie further
// back than the file system's clock may blur.
bool IdentityBeforeReading(const std::string& cp932Path, platform::TFileIdentity& identity, bool& settled);
