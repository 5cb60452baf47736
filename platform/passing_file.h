// A file written piece by piece that takes its target's name only once it
// is whole: the bytes go to a new file beside the target under a passing
// name, and only Commit renames it over the target. Until then, and when any
// step fails, the target stays exactly as it was; a passing file given up
// (a failed step, Discard, or the object's end before Commit) is removed.
// Nothing is flushed to the disk: an interrupted run leaves the old target
// or the whole new one, never a part of it, under the target's name.
//
// Opened in place instead, it is the target itself, made new (it must not
// exist yet): for a file whose readers tell a whole one from a cut one (a
// picture bundle ends with its tail), which then needs no rename at the
// end. An interrupted run may leave it cut under its name.
//
// Each append goes to the very file this object made: one put in its
// place meanwhile is refused, never written. No descriptor is held between
// the calls: each append opens the file and closes it again. A run keeps hundreds of these going on many
// threads, and every time the process's descriptor table doubles while
// threads share it, the system makes all of them wait for a grace period
// (tens of milliseconds in all, measured on the catalogue's reading).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

class TPassingFile {
 public:
  TPassingFile() = default;
  ~TPassingFile() { Discard(); }
  TPassingFile(const TPassingFile&) = delete;
  TPassingFile& operator=(const TPassingFile&) = delete;

  // Creates the passing file, empty, for the target named by its
  // file-system name (UTF-8). A symbolic link is followed, so the file it
  // points to is replaced. An existing target must be a plain file the
  // process may write; the new file takes its permission bits. False when
  // no passing file could be made (or the target may not be replaced).
  bool Open(const std::string& fsPath);
  // Creates the target itself, empty; false when it exists already (also
  // as a link) or cannot be made. Commit then only ends it, and Discard (or
  // a failed Commit) removes it while it is still the file made here.
  bool OpenInPlace(const std::string& fsPath);
  // Whether a passing file is made and neither committed nor given up.
  bool IsOpen() const { return !passing_.empty(); }
  // Appends the bytes; false when they could not all be written (the
  // passing file stays, to be discarded).
  bool Append(std::string_view bytes);
  // The same for pieces, appended in order with the file opened once.
  bool Append(std::span<const std::string_view> pieces);
  // Renames the passing file over the target; false when that fails, and
  // then the passing file is removed.
  bool Commit();
  // Removes the passing file, if one is made.
  void Discard();

 private:
  // Removes the file written to, when it is still the one made here.
  void RemoveOwn();

  std::string passing_, target_;    // file-system names; passing_ (the file written to) empty when none is made
  bool inPlace_ = false;            // passing_ is the target itself
  std::uint64_t identity_[2] = {};  // of the file made: device and file number, or volume and file index
};

// The steps of a passing file, for tests that make one of them fail.
enum class PassingFileStep { Open, Append, Commit };

// Until reset with std::nullopt, every passing file fails at the given step
// as if the system call had failed there.
void FailPassingFileStepForTesting(std::optional<PassingFileStep> step);

}  // namespace platform
