/*
 * Holds one loaded drawing and answers from memory how many block definitions it has, what they
 * are called and how each looks. Load picks a reader by extension, probes the signature before
 * loading, then builds an index the pictures share. ListedName and Picture check their argument
 * against DefinitionCount, which is zero for an unopened drawing.
 */
#include "app/preview_drawing.h"

#include <new>

#include "support/file_f.h"

TPreviewLimits PaneLimits() {
  TPreviewLimits limits;
  limits.MaxPrimitives = 250000;
  limits.MaxPolylinePoints = 1000000;
  limits.MaxTextBytes = 1000000;
  limits.MaxEntityVisits = 2000000;
  return limits;
}

std::unique_ptr<TPreviewDrawing> TPreviewDrawing::Load(const std::string& cp932Path) {
  auto drawing = std::make_unique<TPreviewDrawing>();
  drawing->path_ = cp932Path;
  // DrawingKindOf compares exactly, so the extension is upper-cased first: "a.jww" gives ".JWW".
  // Another extension leaves both readers null, yet Load still returns an object.
  drawing->kind_ = DrawingKindOf(UpperFileExt(cp932Path));
  if (drawing->kind_ == TDrawingKind::Jww) {
    drawing->jww_ = std::make_unique<TJwwData>();
    drawing->opened_ = drawing->jww_->IsJwwFile(cp932Path);
    if (drawing->opened_) drawing->complete_ = drawing->jww_->LoadFromFile(cp932Path);
  } else if (drawing->kind_ == TDrawingKind::Jws) {
    drawing->jws_ = std::make_unique<TJwsData>();
    drawing->opened_ = drawing->jws_->IsJwsFile(cp932Path);
    if (drawing->opened_) drawing->complete_ = drawing->jws_->LoadFromFile(cp932Path);
  }
  if (drawing->opened_) {
    try {
      drawing->index_ = drawing->jww_ ? std::make_unique<TDrawingPictureIndex>(*drawing->jww_)
                                      : std::make_unique<TDrawingPictureIndex>(*drawing->jws_);
    } catch (const std::bad_alloc&) {
      // Without memory for the index each picture builds its own, or is cut.
    }
  }
  return drawing;
}

std::int32_t TPreviewDrawing::DefinitionCount() const {
  // A failed probe leaves its reader object in place, so a non-null pointer does not show that the
  // drawing opened.
  if (!opened_) return 0;
  if (jww_) return jww_->BlockDefCount;
  if (jws_) return jws_->BlockDefCount;
  return 0;
}

std::string TPreviewDrawing::ListedName(std::int32_t definitionIndex) const {
  // Passing this check also proves that the drawing opened, so jws_ can be dereferenced whenever
  // jww_ is null.
  if (definitionIndex < 0 || definitionIndex >= DefinitionCount()) return {};
  const auto i = static_cast<std::size_t>(definitionIndex);
  return TrimBlockName(jww_ ? jww_->BlockDef[i].Name : jws_->BlockDef[i].Name);
}

TBlockPreview TPreviewDrawing::Picture(std::int32_t definitionIndex, const TPreviewLimits& limits) const {
  if (definitionIndex < 0 || definitionIndex >= DefinitionCount()) return {};
  if (!index_)
    return jww_ ? BuildBlockPreview(*jww_, definitionIndex, limits) : BuildBlockPreview(*jws_, definitionIndex, limits);
  return jww_ ? BuildBlockPreview(*jww_, *index_, definitionIndex, limits)
              : BuildBlockPreview(*jws_, *index_, definitionIndex, limits);
}
