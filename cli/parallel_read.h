// Walks the command line's paths and reads the drawings found, with one job
// or several in parallel, handing each drawing's report on in the walk's
// order while the walk is still going on.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "cli/drawing_report.h"

struct TReadEvents {
  // Each problem of the walk (see BuildWorkList), at its place among the
  // reports.
  std::function<void(const std::string& message)> Problem;
  // Each drawing's report in walk order, with the number of drawings the
  // walk has found so far; returns false to read no more drawings (the walk
  // still ends, so that all its problems are told). The report is the
  // handler's to take from: it is not read after.
  std::function<bool(TDrawingReport& report, std::size_t found)> Report;
};

// Everything reaches events on the calling thread, in the same order
// whatever the number of jobs. Returns false when the walk had a problem.
bool ReadInWalkOrder(const std::vector<std::string>& fsPaths, bool recursive, int jobs, const TReportRequest& request,
                     const TReadEvents& events);
