// The catalogue's pictures: one SVG per different content (fingerprint)
// over the whole run, drawn from a loaded drawing while the reader holds it
// and written into the bundle of its fingerprint (see picture_bundle.h) as
// it is drawn. Readers on several threads share one claim list, so each
// content is drawn once, by whichever reader meets it first.
#pragma once

#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue_data.h"
#include "catalogue/fingerprint_set.h"
#include "platform/passing_file.h"
#include "readers/jwsunit.h"
#include "readers/jwwunit.h"

class TCataloguePictures {
 public:
  // dir: the catalogue's folder (a file-system name; its "pictures" folder
  // exists).
  explicit TCataloguePictures(std::string dir);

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

  // Writes the picture (SVG text) of a fingerprint this run claimed into
  // its bundle's passing file, made (starting with the pictures its trusted
  // file held) once its pictures outgrow what a bundle gathers before it
  // appends, or at the end. Returns one message (UTF-8) when the bundle
  // cannot be written (told once; its later pictures are dropped) or its
  // trusted file turned out damaged.
  std::vector<std::string> Add(const std::string& fingerprint, std::string_view svg);

  // Appends what every bundle holds pending to its file, for a reader that
  // has drawn its last picture: the readers that are done write the pending
  // bytes while the others read their last drawings, so that the bundles'
  // end has little left to write. Readers that call it share the bundles
  // between them, each taking those no other has taken yet; what they
  // cannot write is told by WriteBundles.
  void FlushPending();

  // Ends every bundle that gained pictures and renames it over the old
  // file, on up to threads threads (at most a few); the others stay as they are. Returns
  // one message per bundle that could not be written.
  std::vector<std::string> WriteBundles(unsigned threads);

 private:
  // The claims are kept by bundle, each under its bundle's mutex, so that
  // readers seldom wait for one another; its file has a mutex of its own,
  // so that a claim never waits for a picture being written.
  struct alignas(64) TBundle {
    std::mutex ClaimsMutex;  // held while its claims change
    TFingerprintSet Claimed;
    alignas(64) std::mutex FileMutex;  // held while its file is written
    bool Trusted = false;              // its file was claimed from at the start
    bool Failed = false;               // cannot be written: told, and given up for this run
    platform::TPassingFile File;       // from its first append to the end of the run
    std::string Pending;               // what is not yet appended to File
  };
  // With the bundle's file mutex held: make its passing file, starting it with
  // what its trusted file holds, unless it is made already. False when it
  // cannot be written.
  bool Begin(int bundle, std::vector<std::string>& failures);
  // With the bundle's file mutex held: the pending bytes appended.
  bool Flush(TBundle& bundle);
  // With the bundle's file mutex held: its passing file removed, and it told.
  void Fail(int bundle, std::vector<std::string>& failures);
  std::string BundleFsName(int bundle) const;

  std::string dir_;
  std::array<TBundle, 256> bundles_;
  // The next bundle FlushPending takes, and what it could not write.
  alignas(64) std::atomic<std::size_t> nextFlushed_{0};
  std::mutex flushFailuresMutex_;
  std::vector<std::string> flushFailures_;
};

// Draws the picture of every definition whose content is claimed here and
// adds it to pictures. Returns one message (UTF-8) per bundle that could
// not be written meanwhile (see TCataloguePictures::Add).
std::vector<std::string> DrawCataloguePictures(const TJwwData& drawing,
                                               const std::vector<TCatalogueDefinition>& definitions,
                                               TCataloguePictures& pictures);
std::vector<std::string> DrawCataloguePictures(const TJwsData& drawing,
                                               const std::vector<TCatalogueDefinition>& definitions,
                                               TCataloguePictures& pictures);
