/*
 * Keeps one GUI application and one image of fixed size together, and paints each picture over the
 * last in that image.
 */
#include "gui/preview_offscreen.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "gui/preview_painter.h"

struct TOffscreenPreviewPainter::TState {
  // The comma expression runs SetPlatform first, because QGuiApplication reads the variable while
  // it is constructed.
  TState(int& argc, char** argv, int width, int height)
      : App((SetPlatform(), argc), argv), Surface(width, height, QImage::Format_ARGB32_Premultiplied) {}
  static void SetPlatform() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QGuiApplication App;
  QImage Surface;
};

// QGuiApplication keeps the reference to argc, so argc and argv must outlive this object.
TOffscreenPreviewPainter::TOffscreenPreviewPainter(int& argc, char** argv, int width, int height)
    : state_(std::make_unique<TState>(argc, argv, width, height)) {}

TOffscreenPreviewPainter::~TOffscreenPreviewPainter() = default;

void TOffscreenPreviewPainter::Paint(const TBlockPreview& picture) {
  const std::vector<QString> labels = PreviewLabels(picture);
  QImage& surface = state_->Surface;
  surface.fill(Qt::white);
  QPainter painter(&surface);
  PaintBlockPreview(painter, picture, labels, FitView(picture.Box, surface.width(), surface.height()));
}
