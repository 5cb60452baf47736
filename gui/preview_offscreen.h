// Paints block previews into an image off screen, exactly as the results
// window's preview pane paints them, for programs without windows (the
// painting benchmark). Qt stays behind this header.
#pragma once

#include <memory>

#include "preview/block_preview.h"

class TOffscreenPreviewPainter {
 public:
  // Starts a GUI application on the offscreen platform (fonts, no display)
  // unless the environment names a platform; argc and argv as main got them.
  TOffscreenPreviewPainter(int& argc, char** argv, int width, int height);
  ~TOffscreenPreviewPainter();
  TOffscreenPreviewPainter(const TOffscreenPreviewPainter&) = delete;
  TOffscreenPreviewPainter& operator=(const TOffscreenPreviewPainter&) = delete;

  // Clears the image and paints the picture fitted to it, its texts
  // converted for display first.
  void Paint(const TBlockPreview& picture);

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};
