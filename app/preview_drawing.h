// One drawing held for the results window's preview: read with readers of
// its own (the runs' readers are never touched), kept whole so that moving
// between rows of one drawing never reads the file again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/search_step.h"
#include "preview/block_preview.h"

// What the preview pane draws of one definition at most: enough for any
// real part, and bounded so that a hostile drawing is built and painted in
// well under a second.
TPreviewLimits PaneLimits();

class TPreviewDrawing {
 public:
  // Reads the drawing at the CP932 path with the reader its extension names.
  // Never throws for any file content; what could be read stays held.
  static std::unique_ptr<TPreviewDrawing> Load(const std::string& cp932Path);

  const std::string& Path() const { return path_; }
  // The file was there and carried the signature of its kind.
  bool Opened() const { return opened_; }
  // The file was read to the end of its block definitions.
  bool Complete() const { return complete_; }
  std::int32_t DefinitionCount() const;
  // The definition's name as the results list it (the marker cut off).
  std::string ListedName(std::int32_t definitionIndex) const;
  TBlockPreview Picture(std::int32_t definitionIndex, const TPreviewLimits& limits) const;

 private:
  std::string path_;
  TDrawingKind kind_ = TDrawingKind::None;
  std::unique_ptr<TJwwData> jww_;
  std::unique_ptr<TJwsData> jws_;
  // Built once after the load: every picture of the drawing looks up in it.
  std::unique_ptr<TDrawingPictureIndex> index_;
  bool opened_ = false;
  bool complete_ = false;
};
