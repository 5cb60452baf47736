// The drawings a command line names: files as given, folders listed like a
// folder row of the window program (files first, then, with -r, every
// subfolder breadth first).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/search_step.h"
#include "platform/file_identity.h"

struct TWorkItem {
  std::string Path;  // CP932, as given or as the listing built it
  TDrawingKind Kind = TDrawingKind::None;
  // The file's identity as the folder listing found it, where the listing
  // could take it (a drawing found in a folder, on Linux); an index run
  // compares it with what it keeps instead of examining the file again.
  bool HasIdentity = false;
  platform::TFileIdentity Identity;
};

// Walks the paths (file-system names) and hands the drawings on as it finds
// them, so that reading can start before the walk ends: onDrawings gets the
// drawings of each listed folder together (and a named file alone), in walk
// order; it may move them away. Each problem (a path that does not exist,
// cannot be read, or has a name CP932 cannot hold exactly or that holds a
// control character; a drawing or folder met in a listed folder whose name
// CP932 cannot hold or holds a control character, a drawing there that
// cannot be examined, a subfolder that cannot be listed, all named by their
// file-system paths; and a walk stopped at kFolderTreeLimit; all told after
// that path's drawings) is reported once through onError at its place in the
// walk; the others are still expanded.
// Returns false when some path had a problem. With listingThreads, that
// many threads of the walk's own list the folders of a recursive walk ahead
// of it; the order stays the same.
bool BuildWorkList(const std::vector<std::string>& fsPaths, bool recursive,
                   const std::function<void(std::vector<TWorkItem>& drawings)>& onDrawings,
                   const std::function<void(const std::string& message)>& onError, int listingThreads = 0);
