/*
 * Turns a block preview into SVG or PNG bytes, chosen by the path's extension, and hands them to
 * the atomic file writer. The bytes are complete in memory before that call, and an unknown
 * extension returns before it.
 */
#include "gui/picture_file_qt.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "gui/preview_painter.h"
#include "platform/atomic_file.h"
#include "preview/svg_writer.h"
#include "support/file_f.h"

namespace {

constexpr int kPngSide = 1024;

std::string PngOf(const TBlockPreview& picture) {
  const TPreviewBox& box = picture.Box;
  // The floor of 1e-9 keeps the division below from hitting zero when the picture is a single
  // point.
  const double w = box.Empty ? 1 : std::max(box.MaxX - box.MinX, 1e-9);
  const double h = box.Empty ? 1 : std::max(box.MaxY - box.MinY, 1e-9);
  const double scale = kPngSide / std::max(w, h);
  // A box of 200 by 10 units gets scale 5.12, so 1024 by 51 pixels, and the height is raised to
  // 64.
  const int width = std::clamp(static_cast<int>(std::lround(w * scale)), 64, kPngSide);
  const int height = std::clamp(static_cast<int>(std::lround(h * scale)), 64, kPngSide);
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    // The painter lives in its own block so that it has finished with the image before the image
    // is saved.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    PaintBlockPreview(painter, picture, PreviewLabels(picture), FitView(box, width, height));
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

}  // namespace

TPictureFileOutcome WritePictureFile(const TBlockPreview& picture, const std::string& cp932Path,
                                     const std::string& titleUtf8) {
  const std::string ext = UpperFileExt(cp932Path);
  std::string bytes;
  if (ext == ".SVG") {
    bytes = BlockPreviewSvg(picture, titleUtf8);
  } else if (ext == ".PNG") {
    bytes = PngOf(picture);
  } else {
    return TPictureFileOutcome::UnknownKind;
  }
  return platform::WriteFileAtomically(cp932Path, bytes) == platform::AtomicWriteStatus::Written
             ? TPictureFileOutcome::Written
             : TPictureFileOutcome::NotWritten;
}
