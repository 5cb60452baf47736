// The drawings a command line names: files as given, folders listed like a
// folder row of the window program (files first, then, with -r, every
// subfolder breadth first).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/search_step.h"

struct TWorkItem {
  std::string Path;  // CP932, as given or as the listing built it
  TDrawingKind Kind = TDrawingKind::None;
};

// Expands the paths (file-system names) into drawings to read. Each problem
// (a path that does not exist, cannot be read, or has a name CP932 cannot
// hold exactly, and a drawing or folder met in a listed folder whose name
// CP932 cannot hold, named by its file-system path) is reported once through
// onError; the others are still expanded. Returns false when some path had a
// problem.
bool BuildWorkList(const std::vector<std::string>& fsPaths, bool recursive, std::vector<TWorkItem>& items,
                   const std::function<void(const std::string& message)>& onError);
