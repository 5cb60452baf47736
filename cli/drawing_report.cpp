#include "cli/drawing_report.h"

#include "catalogue/catalogue_read.h"
#include "cli/block_pictures.h"
#include "support/file_f.h"

TDrawingReport ReadDrawingReport(TDrawingReaders& readers, const TWorkItem& item, std::size_t itemIndex,
                                 const TReportRequest& request) {
  TDrawingReport report;
  report.Path = item.Path;
  report.FileName = FileNameOf(item.Path);
  report.Outcome = ReadDrawing(
      readers, item.Kind, item.Path,
      [&](auto& reader) {
        if (!request.SvgDir.empty())
          report.PictureFailures = WriteBlockPictures(reader, {request.SvgDir, itemIndex, report.FileName});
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
      // load keeps.
      request.SvgDir.empty() && !request.Catalogue ? TLoadDepth::Listing : TLoadDepth::Full);
  return report;
}
