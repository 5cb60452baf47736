// What tessaro-cli learns from one drawing: its listed block names, how the
// load went and, with --tree, its definitions' used marks and its tree.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/search_step.h"
#include "catalogue/catalogue_data.h"
#include "catalogue/catalogue_pictures.h"
#include "catalogue/indexed_drawing.h"
#include "cli/work_list.h"
#include "readers/jwwtype.h"

struct TDefinitionSummary {
  std::string Name;
  std::int32_t BlockNumber = 0;
  bool Used = false;
  std::int32_t UseNumber = -1;
};

struct TDrawingReport {
  std::string Path;      // CP932
  std::string FileName;  // CP932
  TDrawingOutcome Outcome;
  std::vector<std::string> Blocks;  // listed names, CP932
  // Filled with --tree only.
  std::vector<TDefinitionSummary> Definitions;
  std::vector<TEntJwwBlockTree> Tree;
  std::int32_t UsedDefCount = 0;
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
};

// What to learn from each drawing besides its listed names.
struct TReportRequest {
  bool Tree = false;
  std::string SvgDir;  // file-system name of an existing folder; empty: no pictures
  bool Catalogue = false;
  // With a catalogue page: its folder (file-system name; its "pictures"
  // folder exists) and the contents already drawn, shared by all readers.
  std::string CatalogueDir;
  TPictureClaims* PictureClaims = nullptr;
  // With --index: every drawing read is loaded in full and kept for the
  // index (ToIndex); one that Snapshot holds unchanged is taken from there
  // instead, unless pictures are asked for, which need the records.
  bool Indexing = false;
  const TIndexSnapshot* Snapshot = nullptr;
};

// itemIndex is the drawing's position in the work list; it names its pictures.
TDrawingReport ReadDrawingReport(TDrawingReaders& readers, const TWorkItem& item, std::size_t itemIndex,
                                 const TReportRequest& request);
