// The catalogue's pictures: one SVG per different content (fingerprint)
// over the whole run, drawn from a loaded drawing while the reader holds it
// and kept in the bundle of its fingerprint (see picture_bundle.h). Readers
// on several threads share one claim list, so each content is drawn once,
// by whichever reader meets it first.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "catalogue/catalogue_data.h"
#include "catalogue/picture_bundle.h"
#include "readers/jwsunit.h"
#include "readers/jwwunit.h"

class TCataloguePictures {
 public:
  // dir: the catalogue's folder (a file-system name; its "pictures" folder
  // exists). Pictures drawn are held until their bundles are written; once
  // more than heldBytes are held, a bundle that gains one is written out at
  // once, so that a library of any size is catalogued in bounded memory.
  explicit TCataloguePictures(std::string dir, std::size_t heldBytes = std::size_t{256} << 20);

  // Claims every picture that the bundles in the folder hold already (from
  // an earlier run into it), reading the bundles on up to threads threads.
  // A bundle that is not whole and well-formed (see ParsePictureBundle) is
  // not trusted: its pictures are drawn again and it is written anew.
  void ClaimPresent(unsigned threads);
  // True the first time a fingerprint is claimed, false after (and for one
  // that is no fingerprint: it has no bundle, so no picture).
  bool Claim(const std::string& fingerprint);
  // Whether it was claimed already, or is no fingerprint.
  bool Claimed(const std::string& fingerprint);

  // Keeps the picture (SVG text) of a fingerprint this run claimed. Returns
  // one message (UTF-8) per bundle that could not be written, when the
  // pictures held made it write one.
  std::vector<std::string> Add(const std::string& fingerprint, std::string_view svg);

  // Writes every bundle that gained pictures, with the pictures its file
  // held, whole under a passing name and then renamed over the old file, on
  // up to threads threads. Returns one message per bundle that could not be
  // written or whose old file turned out damaged.
  std::vector<std::string> WriteBundles(unsigned threads);

 private:
  // The claims are kept by bundle, each under its bundle's mutex, so that
  // readers seldom wait for one another.
  struct TBundle {
    std::mutex Mutex;  // held while its claims change, pictures are added or it is written
    std::unordered_set<std::string> Claimed;
    std::vector<TBundledPicture> Added;
    std::size_t AddedBytes = 0;
    bool Trusted = false;  // its file was claimed from at the start
  };
  // With the bundle's mutex held.
  std::vector<std::string> WriteBundle(int bundle);

  std::string dir_;
  std::size_t mostHeld_;
  std::atomic<std::size_t> held_{0};
  std::array<TBundle, 256> bundles_;
};

// Draws the picture of every definition whose content is claimed here and
// keeps it in pictures. Returns one message (UTF-8) per bundle that could
// not be written meanwhile (see TCataloguePictures::Add).
std::vector<std::string> DrawCataloguePictures(const TJwwData& drawing,
                                               const std::vector<TCatalogueDefinition>& definitions,
                                               TCataloguePictures& pictures);
std::vector<std::string> DrawCataloguePictures(const TJwsData& drawing,
                                               const std::vector<TCatalogueDefinition>& definitions,
                                               TCataloguePictures& pictures);
