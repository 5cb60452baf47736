// The fingerprint of a block definition: a 128-bit hash of what it draws, in
// a canonical form that leaves out its block number, its name and the rest
// of the drawing, so that the same part copied into two drawings, renumbered
// or renamed, has one fingerprint, and a part that drifted has another.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "readers/jwsunit.h"
#include "readers/jwwunit.h"

struct TFingerprint {
  std::uint64_t High = 0, Low = 0;  // XXH3-128 of the definition's canonical content
  bool Cyclic = false;              // the definition reaches itself through insertions
  // 32 lower-case hex digits, High then Low; a cyclic one has "-cyclic"
  // after them.
  std::string Hex() const;
  friend bool operator==(const TFingerprint&, const TFingerprint&) = default;
};

// One fingerprint per block definition of a drawing loaded in full, in
// definition order (as many as the drawing holds usable definitions).
//
// The canonical content of a definition: its entity records in stored order,
// each as its kind and every value it holds (common header included), reals
// by their bits with -0 taken as 0 and every NaN alike, texts by their bytes.
// An insertion counts by its header, its placement and the fingerprint of
// the definition it inserts (the first of that block number, as the block
// tree resolves it), or a mark when none has that number. The definitions of
// a cycle of insertions are hashed apart from the others (Cyclic): an
// insertion that leads back into the cycle counts by the inserted member's
// own records, with its insertions back into the cycle as marks; so a cycle
// gets the same fingerprints in every drawing that holds it.
//
// Linear in the drawing's size: every definition is hashed once. A drawing
// loaded for listing has no drawn records; its fingerprints would tell only
// the insertions apart.
std::vector<TFingerprint> FingerprintDefinitions(const TJwwData& drawing);
std::vector<TFingerprint> FingerprintDefinitions(const TJwsData& drawing);
