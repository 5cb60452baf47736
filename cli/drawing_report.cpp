#include "cli/drawing_report.h"

#include "catalogue/catalogue_read.h"
#include "cli/block_pictures.h"
#include "platform/file_identity.h"
#include "support/file_f.h"

TDrawingReport ReadDrawingReport(TDrawingReaders& readers, const TWorkItem& item, std::size_t itemIndex,
                                 const TReportRequest& request) {
  TDrawingReport report;
  report.Path = item.Path;
  report.FileName = FileNameOf(item.Path);
  if (request.Snapshot != nullptr && request.SvgDir.empty()) {
    if (const TIndexedListing* kept = request.Snapshot->Unchanged(item.Path, item.Kind)) {
      report.FromIndex = true;
      report.Outcome = kept->Outcome;
      report.Blocks.reserve(kept->Names.size());
      for (const std::string& name : kept->Names) report.Blocks.push_back(TrimBlockName(name));
      return report;  // the tree, when asked for, is rebuilt from the index by the caller
    }
  }
  platform::TFileIdentity identity;
  bool settled = false;
  const bool identified = request.Indexing && IdentityBeforeReading(item.Path, identity, settled);
  report.Outcome = ReadDrawing(
      readers, item.Kind, item.Path,
      [&](auto& reader) {
        if (identified) report.ToIndex = IndexedDrawingOf(reader);
        if (!request.SvgDir.empty())
          report.PictureFailures =
              WriteBlockPictures(reader, {request.SvgDir, itemIndex, report.FileName, &report.PicturesCut});
        if (request.Catalogue) {
          report.CatalogueDefinitions = CatalogueDefinitions(reader);
          if (request.PictureClaims != nullptr) {
            std::vector<std::string> failures = WriteCataloguePictures(reader, report.CatalogueDefinitions,
                                                                       request.CatalogueDir, *request.PictureClaims);
            report.PictureFailures.insert(report.PictureFailures.end(), failures.begin(), failures.end());
          }
        }
        if (!request.Tree) return;
        for (std::int32_t i = 0; i < reader.BlockDefCount; ++i) {
          const auto& def = reader.BlockDef[static_cast<std::size_t>(i)];
          report.Definitions.push_back({def.Name, def.BlockNumber, def.Used == 1, def.UseNumber});
        }
        report.Tree.assign(reader.BlockTree.begin(), reader.BlockTree.begin() + reader.BlockTreeCount);
        report.UsedDefCount = reader.UsedDefCount;
      },
      [&](std::string name) {
        report.Blocks.push_back(std::move(name));
        return true;
      },
      // Pictures and fingerprints take the entity records; the rows and the
      // tree need only the definitions and the insertions, which the listing
      // load keeps. The index keeps the fingerprints too.
      request.SvgDir.empty() && !request.Catalogue && !request.Indexing ? TLoadDepth::Listing : TLoadDepth::Full);
  if (identified) {
    if (!report.ToIndex) report.ToIndex.emplace();  // not a drawing: kept as such, so as not to be probed again
    // A file that changed while it was read is read again next time.
    platform::TFileIdentity after;
    if (!platform::FileIdentityOf(item.Path, after) || !(after == identity)) settled = false;
    report.ToIndex->Path = item.Path;
    report.ToIndex->Kind = item.Kind;
    report.ToIndex->Identity = identity;
    report.ToIndex->Settled = settled;
    report.ToIndex->Outcome = report.Outcome;
  }
  return report;
}
