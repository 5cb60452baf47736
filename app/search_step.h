// The per-file step of a search run: choose the reader by the extension,
// probe, load, hand every block definition's listed name on, and clear the
// reader so that memory holds one file at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "readers/jwsunit.h"
#include "readers/jwwunit.h"

// The block name as listed: cut before the marker "@@SFIGORGFLAG" (letter
// case ignored, never matched from the second byte of a double-byte
// character, characters walked by the code page's lead bytes) when the name
// holds it.
std::string TrimBlockName(std::string_view name);
// The same, as the part of name it keeps (always its beginning).
std::string_view TrimmedBlockName(std::string_view name);

enum class TDrawingKind { None, Jww, Jws };

// The reader an upper-cased extension (dot included) goes to: ".JWW" to the
// JWW reader, ".JWS" to the JWS reader, anything else to none.
TDrawingKind DrawingKindOf(std::string_view upperExt);

// One reader of each kind, created once and reused for every file.
struct TDrawingReaders {
  TJwwData Jww;
  TJwsData Jws;
};

// What reading one drawing gave.
struct TDrawingOutcome {
  bool Probed = false;  // the signature matched, so the file was loaded
  bool Loaded = false;  // the load read everything up to the end of the definitions
  std::uint64_t FailOffset = 0;
  bool TreeCut = false;
  bool TreeOutOfMemory = false;  // memory ran out while the block tree was built (see TBlockTreeResult)
};

// How deep a drawing is loaded: in full (every entity record), for listing
// (the same definitions, tree and used marks, of the records only the block
// insertions; see LoadListingFromFile), for drawing the definitions (every
// record of the definitions, of the drawing's own list only the insertions;
// see LoadDefinitionsFromFile), or for the names alone (the same
// definitions, no record and no tree; see LoadNamesFromFile), which is all
// that rows need.
enum class TLoadDepth { Full, Listing, Definitions, Names };

// Reads one drawing with the reader of its kind, loaded to the given depth
// (in full unless said). After the load, onLoaded sees the reader (TJwwData&
// or TJwsData&); then onBlock gets each block definition's listed name in the
// reader's order, until it returns false: onBlock(name), or onBlock(name,
// definitionIndex) when it takes the definition's 0-based index too. The
// reader is cleared in every case.
template <class OnLoaded, class OnBlock>
TDrawingOutcome ReadDrawing(TDrawingReaders& readers, TDrawingKind kind, const std::string& path, OnLoaded onLoaded,
                            OnBlock onBlock, TLoadDepth depth = TLoadDepth::Full) {
  TDrawingOutcome outcome;
  const TKeptRecords kept = depth == TLoadDepth::Full          ? TKeptRecords::All
                            : depth == TLoadDepth::Listing     ? TKeptRecords::Insertions
                            : depth == TLoadDepth::Definitions ? TKeptRecords::Definitions
                                                               : TKeptRecords::Names;
  auto run = [&](auto& reader) {
    bool loaded = false;
    if (reader.ProbeAndLoad(path, kept, loaded)) {
      outcome.Probed = true;
      outcome.Loaded = loaded;
      outcome.FailOffset = reader.FailOffset();
      outcome.TreeCut = reader.BlockTreeCut();
      outcome.TreeOutOfMemory = reader.BlockTreeOutOfMemory();
      onLoaded(reader);
      for (std::int32_t i = 0; i < reader.BlockDefCount; ++i) {
        std::string name = TrimBlockName(reader.BlockDef[static_cast<std::size_t>(i)].Name);
        bool more;
        if constexpr (std::is_invocable_v<OnBlock&, std::string, std::int32_t>)
          more = onBlock(std::move(name), i);
        else
          more = onBlock(std::move(name));
        if (!more) break;
      }
    }
    reader.Clear();
  };
  if (kind == TDrawingKind::Jww) run(readers.Jww);
  if (kind == TDrawingKind::Jws) run(readers.Jws);
  return outcome;
}
