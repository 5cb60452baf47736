// Replacing a whole file so that a failure never costs the file that was
// there: the bytes go to a new file beside the target, which is flushed to
// the disk, closed and only then renamed over the target. When any step
// fails the new file is removed and the target stays exactly as it was, so
// neither a truncated nor a partly written file remains.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

enum class AtomicWriteStatus {
  Written,       // the target now holds exactly the bytes given
  CannotCreate,  // nothing could be created: bad name, missing or read-only folder,
                 // a target that is a folder or a device, or a read-only target
  WriteFailed,   // writing, flushing, closing or renaming failed (a full disk)
};

// Writes the bytes as the whole content of the file named by its CP932 path.
// A symbolic link is followed, so the file it points to is replaced. A new
// file gets the usual permissions (umask applied); a replaced file keeps its
// permission bits and, where the process may set them, its owner.
AtomicWriteStatus WriteFileAtomically(const std::string& cp932Path, std::string_view bytes);

// How far a replacing write goes before it counts as done.
enum class AtomicFlush {
  ToDisk,     // the new file, and its folder after the rename, are flushed to the disk
  RenameOnly  // no flush: an interrupted run still leaves the old file or the whole new one,
              // at a fraction of the cost, for the many small files of one run
};

// The same for a file named by its file-system name (UTF-8), for files whose
// names are made up by the program and need not be CP932 (the block pictures).
AtomicWriteStatus WriteFsFileAtomically(const std::string& fsPath, std::string_view bytes, AtomicFlush flush);

// The same for bytes given in pieces, written one after another as the
// file's content: a text made in parts (on several threads) is written
// without joining it into one fresh copy first.
AtomicWriteStatus WriteFileAtomically(const std::string& cp932Path, std::span<const std::string_view> pieces);
AtomicWriteStatus WriteFsFileAtomically(const std::string& fsPath, std::span<const std::string_view> pieces,
                                        AtomicFlush flush);

// The steps of WriteFileAtomically, for tests that make one of them fail.
enum class AtomicWriteStep { Create, Write, Sync, Close, Rename };

// Until reset with std::nullopt, every WriteFileAtomically fails at the given
// step as if the system call had failed there (the calls before it are made
// for real, so the clean-up is the real one too).
void FailAtomicWriteStepForTesting(std::optional<AtomicWriteStep> step);

}  // namespace platform
