// The preview pane's work off the window thread: reading the drawing,
// building the picture of one definition and painting it into an image for a
// view. One thread runs the jobs in turn; a job that a newer one replaced
// stops at its next step without a result, so a row change while a picture
// is built drops the stale picture. The window thread only copies images.
#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/preview_painter.h"
#include "preview/block_preview.h"

// What the pane wants on screen.
struct TPreviewJob {
  int Serial = 0;
  std::string Path;  // CP932
  std::int32_t Definition = -1;
  std::string BlockName;  // the row's, to tell when the drawing changed since the run
  int Forgotten = 0;      // the pane's Forget calls so far: a new count reads the file again
  bool Fit = true;        // fit the picture to the surface; otherwise paint it in View
  TPreviewView View;
  QSize Size;
  qreal PixelRatio = 1;
  // The font to paint texts in, as QFont::toString gives it: the worker
  // makes a font of its own from it, sharing no font data with the window.
  QString Font;
};

// One definition's picture with its texts converted for display and the
// note the pane writes above it (empty when there is nothing to say).
struct TPreviewPicture {
  TBlockPreview Picture;
  std::vector<QString> Labels;
  QString Note;
};

struct TPreviewResult {
  int Serial = 0;
  std::shared_ptr<const TPreviewPicture> Picture;
  TPreviewView View;  // the view the image was painted in
  QImage Image;
};

class TPreviewWorker {
 public:
  // Results are handed to deliver on the receiver's thread. The receiver
  // must outlive the worker.
  TPreviewWorker(QObject* receiver, std::function<void(TPreviewResult)> deliver);
  // Drops the jobs not started and waits for the running one.
  ~TPreviewWorker();
  TPreviewWorker(const TPreviewWorker&) = delete;
  TPreviewWorker& operator=(const TPreviewWorker&) = delete;

  // Queues the job; every job queued before it becomes stale.
  void Run(TPreviewJob job);
  // Lets go of a picture on the worker thread, so that freeing a large one
  // never holds the window thread.
  void Release(std::shared_ptr<const TPreviewPicture> picture);

 private:
  struct TState;
  std::shared_ptr<TState> state_;
  QThreadPool pool_;
};
