// The benchmark corpus: one large JWW drawing, the same drawing as JWS, a
// folder tree of many drawings of every size with some other and some broken
// files among them, and a second tree of many small, sound drawings, as a
// tree of everyday drawings is. Everything follows from one seed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace bench {

struct TCorpusPlan {
  std::uint64_t Seed = 20240601;
  std::int32_t LargeEntities = 1000000;   // the large drawing's own entity list
  std::int32_t LargeDefinitions = 10000;  // its block definitions
  std::int32_t TreeFiles = 5000;          // files in the folder tree, of every kind
  std::uint64_t TreeMinBytes = 10 * 1024;
  std::uint64_t TreeMaxBytes = 2 * 1024 * 1024;
  std::int32_t SmallFiles = 6000;  // drawings in the tree of small drawings, nothing else
  std::uint64_t SmallMinBytes = 5 * 1024;
  std::uint64_t SmallMaxBytes = 200 * 1024;
};

// One line that names the plan, kept in the corpus folder so that a run can
// tell whether the corpus there was made from the same plan.
std::string DescribePlan(const TCorpusPlan& plan);

// The bytes of one drawing in memory: a JWW (or JWS) file of the version
// with that many entities and block definitions, as the large drawing has.
std::string MakeDrawingBytes(std::uint64_t seed, std::int32_t version, bool jws, std::int32_t entities,
                             std::int32_t definitions);

// Writes large.jww and large.jws into dir.
void WriteLargeDrawings(const TCorpusPlan& plan, const std::filesystem::path& dir);

// Writes the folder tree of every kind of file under dir, with `threads`
// writers at once (the result does not depend on it).
void WriteTree(const TCorpusPlan& plan, const std::filesystem::path& dir, unsigned threads);

// Writes the tree of small drawings under dir, in the same way: well-formed
// drawings only, sizes spread evenly enough over the range that their mean
// is near 95 KB.
void WriteSmallTree(const TCorpusPlan& plan, const std::filesystem::path& dir, unsigned threads);

}  // namespace bench
