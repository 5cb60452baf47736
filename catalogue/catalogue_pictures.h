// The catalogue's pictures: one SVG file per different content (fingerprint)
// over the whole run, written from a loaded drawing while the reader holds
// it. Readers on several threads share one claim list, so each content is
// drawn once, by whichever reader meets it first.
#pragma once

#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "catalogue/catalogue_data.h"
#include "readers/jwsunit.h"
#include "readers/jwwunit.h"

class TPictureClaims {
 public:
  // Claims every content whose picture the catalogue folder dir holds
  // already (from an earlier run into it): one look at its picture folders
  // instead of one per picture.
  void ClaimPresent(const std::string& dir);
  // True the first time a fingerprint is claimed, false after.
  bool Claim(const std::string& fingerprint);
  // Whether it was claimed already.
  bool Claimed(const std::string& fingerprint);

 private:
  std::mutex mutex_;
  std::unordered_set<std::string> claimed_;
};

// Writes the picture of every definition whose content is claimed here
// into dir (the catalogue's folder; its "pictures" folder exists). Pictures
// are named by content, and each is written whole under a passing name,
// then renamed, so one already there (see ClaimPresent) is kept.
// Returns one message (UTF-8) per file that could not be written.
std::vector<std::string> WriteCataloguePictures(const TJwwData& drawing,
                                                const std::vector<TCatalogueDefinition>& definitions,
                                                const std::string& dir, TPictureClaims& claims);
std::vector<std::string> WriteCataloguePictures(const TJwsData& drawing,
                                                const std::vector<TCatalogueDefinition>& definitions,
                                                const std::string& dir, TPictureClaims& claims);
