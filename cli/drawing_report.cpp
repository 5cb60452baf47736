/*
 * Makes the report of one drawing, either from the index's snapshot or by loading the file once.
 * ReadDrawingReport asks KeptUnchanged first and lets ReportFromIndex fill the rows on a hit.
 * Otherwise it picks a load depth from the request and gathers tree, pictures and index entry in a
 * callback, while the reader still holds the drawing. The file's identity is taken before and
 * after the load, so that an index entry made from a changing file is not marked settled.
 */
#include "cli/drawing_report.h"

#include <new>

#include "catalogue/catalogue_read.h"
#include "cli/block_pictures.h"
#include "platform/access.h"
#include "platform/codepage.h"
#include "platform/file_identity.h"
#include "support/file_f.h"

namespace {

// Nodes carry no name of their own: NodeName finds it through DefIndex, so Definitions must keep
// the reader's order. Either loop can run out of memory, which the caller handles by dropping both
// lists.
template <class TReader>
void CopyTree(const TReader& reader, TDrawingReport& report) {
  report.Definitions.reserve(static_cast<std::size_t>(reader.BlockDefCount));
  for (std::int32_t i = 0; i < reader.BlockDefCount; ++i) {
    const auto& def = reader.BlockDef[static_cast<std::size_t>(i)];
    report.Definitions.push_back({def.Name, def.BlockNumber, def.Used == 1, def.UseNumber});
  }
  report.Tree.reserve(static_cast<std::size_t>(reader.BlockTreeCount));
  for (std::int32_t k = 0; k < reader.BlockTreeCount; ++k) {
    report.Tree.push_back(ReportNodeOf(reader.BlockTree[static_cast<std::size_t>(k)]));
  }
  report.UsedDefCount = reader.UsedDefCount;
}

template <class TReader>
std::size_t TreeBytes(const TReader& reader) {
  std::size_t bytes = reader.BlockTree.capacity() * sizeof(TEntJwwBlockTree);
  // Short names lie inside the node and are already counted above; only a longer one has a buffer
  // of its own, plus its terminator. Where an empty string has capacity 15, a name of capacity 40
  // adds 41 bytes and one of 10 characters adds none.
  for (const TEntJwwBlockTree& node : reader.BlockTree)
    if (node.Name.capacity() > std::string().capacity()) bytes += node.Name.capacity() + 1;
  return bytes;
}

}  // namespace

TReportNode ReportNodeOf(const TEntJwwBlockTree& n) {
  return {n.Level, n.ParentIndex, n.BlockNumber, n.DefIndex, n.X, n.Y, n.M11, n.M12, n.M21, n.M22};
}

const std::string& TDrawingReport::NodeName(const TReportNode& node) const {
  // The result is a reference, so a node without a valid definition needs an empty string that
  // outlives the call.
  static const std::string kNone;
  if (node.DefIndex < 0 || static_cast<std::size_t>(node.DefIndex) >= Definitions.size()) return kNone;
  return Definitions[static_cast<std::size_t>(node.DefIndex)].Name;
}

std::size_t TDrawingReport::HeldBytes() const {
  std::size_t bytes = sizeof(*this) + Path.capacity() + FileName.capacity();
  for (const std::string& b : Blocks) bytes += sizeof b + b.capacity();
  for (const TDefinitionSummary& d : Definitions) bytes += sizeof d + d.Name.capacity();
  for (const std::string& f : PictureFailures) bytes += sizeof f + f.capacity();
  for (const std::string& c : PicturesCut) bytes += sizeof c + c.capacity();
  return bytes + Tree.capacity() * sizeof(TReportNode);
}

// Null means that the drawing must be read. Block pictures for SvgDir are drawn from the loaded
// records, so a request for them rules the index out.
const TIndexedListing* KeptUnchanged(const TWorkItem& item, const TReportRequest& request) {
  if (request.Snapshot == nullptr || !request.SvgDir.empty()) return nullptr;
  return request.Snapshot->Unchanged(item.Path, item.Kind, item.HasIdentity ? &item.Identity : nullptr);
}

TDrawingReport ReportFromIndex(const TWorkItem& item, const TIndexedListing& kept) {
  TDrawingReport report;
  ReportFromIndex(item, kept, report);
  return report;
}

// Refills a report that may have served another drawing: Path and Blocks are moved out and back so
// that their storage is reused, while the reset clears every other field. Blocks still holds the
// earlier names when it reaches ListNames, which has to replace them.
void ReportFromIndex(const TWorkItem& item, const TIndexedListing& kept, TDrawingReport& report) {
  std::string path = std::move(report.Path);
  std::vector<std::string> blocks = std::move(report.Blocks);
  report = TDrawingReport{};
  report.Path = std::move(path);
  report.Path.assign(item.Path);
  report.FileName = FileNameOf(item.Path);
  report.FromIndex = true;
  report.Outcome = kept.Outcome;
  report.Blocks = std::move(blocks);
  ListNames(kept, report.Blocks);
}

// itemIndex serves only to name the picture files.
TDrawingReport ReadDrawingReport(TDrawingReaders& readers, const TWorkItem& item, std::size_t itemIndex,
                                 const TReportRequest& request) {
  // A hit brings the rows and the outcome but no catalogue definitions. CatalogueFromIndex adds
  // those, and when it needs a real read it calls this function with a null Snapshot, so that this
  // lookup misses.
  if (const TIndexedListing* kept = KeptUnchanged(item, request)) return ReportFromIndex(item, *kept);
  TDrawingReport report;
  report.Path = item.Path;
  report.FileName = FileNameOf(item.Path);
  platform::TFileIdentity identity;
  bool settled = false;
  // Must come before the load, to be compared with the identity found after it. Without Indexing
  // none is taken and ToIndex stays empty.
  const bool identified = request.Indexing && IdentityBeforeReading(item.Path, identity, settled);
  bool copyOutOfMemory = false;
  // Pictures and fingerprints take the records of the definitions (the
  // index keeps the fingerprints too); the tree needs only the definitions
  // and the insertions, which the listing load keeps; the rows need only the
  // definitions. Nothing reads the drawing's own records but its insertions.
  const TLoadDepth depth = !request.SvgDir.empty() || request.Catalogue || request.Indexing ? TLoadDepth::Definitions
                           : request.Tree                                                   ? TLoadDepth::Listing
                                                                                            : TLoadDepth::Names;
  report.Outcome = ReadDrawing(
      readers, item.Kind, item.Path,
      [&](auto& reader) {
        // The load for the definitions leaves the tree out.
        if (request.Tree && depth == TLoadDepth::Definitions) reader.BuildBlockTree();
        report.ReaderTreeBytes = TreeBytes(reader);
        if (identified) report.ToIndex = IndexedDrawingOf(reader);
        // Running out of memory for pictures costs only the pictures: it becomes a failure
        // message, and the rows and the tree still go on.
        try {
          if (!request.SvgDir.empty())
            report.PictureFailures =
                WriteBlockPictures(reader, {request.SvgDir, itemIndex, report.FileName, &report.PicturesCut});
          if (request.Catalogue) {
            report.CatalogueDefinitions = CatalogueDefinitions(reader);
            if (request.Pictures != nullptr) {
              // The definitions must be filled first, as the drawing step takes them.
              std::vector<std::string> failures =
                  DrawCataloguePictures(reader, report.CatalogueDefinitions, *request.Pictures);
              // Appended rather than assigned, because the SVG step above may have left messages
              // of its own.
              report.PictureFailures.insert(report.PictureFailures.end(), failures.begin(), failures.end());
            }
          }
        } catch (const std::bad_alloc&) {
          report.PictureFailures.push_back(platform::Cp932ToUtf8(item.Path) +
                                           ": not enough memory for its block pictures");
        }
        // A tree that the reader itself could not finish is not copied at all.
        if (!request.Tree || reader.BlockTreeOutOfMemory()) return;
        try {
          CopyTree(reader, report);
        } catch (const std::bad_alloc&) {
          // A tree in part would read as a smaller drawing: none is kept.
          report.Definitions = {};
          report.Tree = {};
          report.UsedDefCount = 0;
          // Kept in a local because report.Outcome is assigned from ReadDrawing's result after
          // this callback has run, which would overwrite a flag set there now.
          copyOutOfMemory = true;
        }
      },
      [&](std::string name) {
        report.Blocks.push_back(std::move(name));
        return true;
      },
      depth);
  if (copyOutOfMemory) report.Outcome.TreeOutOfMemory = true;
  // A file that was not probed counts as unreadable only if it also cannot be read; this separates
  // it from a readable file that is no drawing.
  report.Unreadable = !report.Outcome.Probed && !platform::FileReadable(item.Path);
  if (identified) {
    if (!report.ToIndex) report.ToIndex.emplace();  // not a drawing: kept as such, so as not to be probed again
    // A file that changed while it was read is read again next time.
    platform::TFileIdentity after;
    // settled can only be lowered here: a file that was unsettled before the load stays so even
    // when both identities agree.
    if (!platform::FileIdentityOf(item.Path, after) || !(after == identity)) settled = false;
    report.ToIndex->Path = item.Path;
    report.ToIndex->Kind = item.Kind;
    report.ToIndex->Identity = identity;
    report.ToIndex->Settled = settled;
    // Copied after TreeOutOfMemory is set above, so that the index entry and the report carry the
    // same outcome.
    report.ToIndex->Outcome = report.Outcome;
  }
  return report;
}
