#include "cli/catalogue_from_index.h"

#include "catalogue/catalogue_read.h"
#ifdef TESSARO_HAVE_INDEX
#include "catalogue/drawing_index.h"

namespace {

// True when every content of the drawing has its picture: in the folder
// from an earlier run (claimed at the start), or claimed by a reader of
// this run.
bool PicturesThere(const std::vector<TCatalogueDefinition>& definitions, const TReportRequest& request) {
  if (request.Pictures == nullptr) return true;
  for (const TCatalogueDefinition& def : definitions)
    if (!request.Pictures->Claimed(def.Fingerprint)) return false;
  return true;
}

}  // namespace
#endif

void CatalogueFromIndex(TDrawingReport& report, [[maybe_unused]] TDrawingIndex* index, const TReportRequest& request) {
  if (!report.FromIndex || !request.Catalogue) return;
#ifdef TESSARO_HAVE_INDEX
  TIndexedDrawing kept;
  if (index != nullptr && index->Find(report.Path, kept)) {
    report.CatalogueDefinitions = CatalogueDefinitions(kept);
    if (PicturesThere(report.CatalogueDefinitions, request)) return;
  }
#endif
  // Read for the catalogue alone: the rows, the report and the index entry
  // stay those the index gave.
  TReportRequest fresh = request;
  fresh.Snapshot = nullptr;
  fresh.Indexing = false;
  fresh.Tree = false;
  fresh.SvgDir.clear();
  const TIndexedListing* listing = request.Snapshot != nullptr ? request.Snapshot->Find(report.Path) : nullptr;
  const TWorkItem item{report.Path, listing != nullptr ? listing->Kind : TDrawingKind::None, false, {}};
  TDrawingReaders readers;
  TDrawingReport read = ReadDrawingReport(readers, item, 0, fresh);
  report.CatalogueDefinitions = std::move(read.CatalogueDefinitions);
  report.PictureFailures.insert(report.PictureFailures.end(), read.PictureFailures.begin(), read.PictureFailures.end());
}
