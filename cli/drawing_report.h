// What tessaro-cli learns from one drawing: its listed block names, how the
// load went and, with --tree, its definitions' used marks and its tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/search_step.h"
#include "catalogue/catalogue_data.h"
#include "catalogue/catalogue_pictures.h"
#include "catalogue/index_snapshot.h"
#include "catalogue/indexed_drawing.h"
#include "cli/work_list.h"
#include "readers/jwwtype.h"

struct TDefinitionSummary {
  std::string Name;
  std::int32_t BlockNumber = 0;
  bool Used = false;
  std::int32_t UseNumber = -1;
};

// One node of the block tree as the report keeps it: the node without its
// copy of the definition's name, which Definitions[DefIndex] holds once, so
// that a tree of a million nodes that all insert one long-named definition
// waits for the writer at a fraction of the reader's size.
struct TReportNode {
  std::int32_t Level = 0;
  std::int32_t ParentIndex = -1;
  std::int32_t BlockNumber = 0;
  std::int32_t DefIndex = -1;
  double X = 0, Y = 0;
  double M11 = 0, M12 = 0, M21 = 0, M22 = 0;
};

// A block tree node as a report keeps it (the name stays with its definition).
TReportNode ReportNodeOf(const TEntJwwBlockTree& node);

struct TDrawingReport {
  std::string Path;      // CP932
  std::string FileName;  // CP932
  TDrawingOutcome Outcome;
  // The signature could not even be probed: the file cannot be opened (no
  // read rights, gone since the walk listed it). A file that opens but is no
  // drawing is skipped without a word, as the window's runs skip it.
  bool Unreadable = false;
  std::vector<std::string> Blocks;  // listed names, CP932
  // Filled with --tree only.
  std::vector<TDefinitionSummary> Definitions;
  std::vector<TReportNode> Tree;
  std::int32_t UsedDefCount = 0;
  // About how many bytes the tree the reader built held, with or without
  // --tree: how much memory reading the drawing took.
  std::size_t ReaderTreeBytes = 0;
  // With --svg: a message for each block picture that could not be written.
  std::vector<std::string> PictureFailures;
  // With a catalogue: every definition's entry, in list order.
  std::vector<TCatalogueDefinition> CatalogueDefinitions;
  // With --svg: a message for each block picture a size bound cut short.
  std::vector<std::string> PicturesCut;
  // With --index: true when the rows and the outcome came from the index
  // (the drawing was not opened); otherwise what the index is to keep of
  // the drawing just read, when its identity could be taken.
  bool FromIndex = false;
  std::optional<TIndexedDrawing> ToIndex;

  // The name of the definition a node inserts; empty for a node without one.
  const std::string& NodeName(const TReportNode& node) const;
  // About how many bytes of memory the report holds, for bounding how many
  // finished reports may wait for the writer.
  std::size_t HeldBytes() const;
};

// What to learn from each drawing besides its listed names.
struct TReportRequest {
  bool Tree = false;
  std::string SvgDir;  // file-system name of an existing folder; empty: no pictures
  bool Catalogue = false;
  // With a catalogue page: its pictures, shared by all readers.
  TCataloguePictures* Pictures = nullptr;
  // With --index: every drawing read is loaded in full and kept for the
  // index (ToIndex); one that Snapshot holds unchanged is taken from there
  // instead, unless pictures are asked for, which need the records.
  bool Indexing = false;
  const TIndexSnapshot* Snapshot = nullptr;
};

// With --index: what the index keeps for the drawing when it is to be taken
// from there (it is unchanged, and no pictures are asked for); null when it
// must be read.
const TIndexedListing* KeptUnchanged(const TWorkItem& item, const TReportRequest& request);
// The report of a drawing taken from the index, without opening it (the
// tree, when asked for, is rebuilt from the index by the writer).
TDrawingReport ReportFromIndex(const TWorkItem& item, const TIndexedListing& kept);
// The same, made in report, whose texts' and rows' room is reused: for a
// writer that makes thousands of them one after another.
void ReportFromIndex(const TWorkItem& item, const TIndexedListing& kept, TDrawingReport& report);

// itemIndex is the drawing's position in the work list; it names its pictures.
// Memory running out while the tree is built or copied is told by
// Outcome.TreeOutOfMemory, with no tree and no definitions kept.
TDrawingReport ReadDrawingReport(TDrawingReaders& readers, const TWorkItem& item, std::size_t itemIndex,
                                 const TReportRequest& request);
