// The results window's preview pane: draws the block definition of the
// selected row, fitted to the pane; the wheel zooms around the pointer, a
// drag pans, a double-click fits again. Reading the drawing, building the
// picture and painting it run on the pane's worker thread (the drawing is
// kept, so rows of one drawing never read the file again); the window
// thread only shows the images it delivers, and while a new view is painted
// it shows the last image moved and scaled to that view. Nothing is built
// while the pane is collapsed or hidden.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "preview/block_preview.h"
#include "app/preview_drawing.h"
#include "gui/preview_painter.h"
#include "gui/preview_worker.h"

class TPreviewPane : public QWidget {
 public:
  explicit TPreviewPane(QWidget* parent = nullptr);
  ~TPreviewPane() override;

  // Shows definition definitionIndex of the drawing at the CP932 path; the
  // block name is the row's, to tell when the drawing changed since the run.
  void ShowDefinition(const std::string& cp932Path, std::int32_t definitionIndex, const std::string& blockName);
  // Shows nothing (the empty row of a run that found nothing).
  void ShowNothing();
  // Lets go of the drawing held, so that the next row reads its file again
  // (a new run may follow changes to the files).
  void Forget();

  // What the pane shows, for the window tests. Loading: the worker has
  // not yet delivered the picture wanted (false while collapsed).
  bool Loading() const { return awaited_ != 0; }
  const QString& Note() const { return note_; }
  const TBlockPreview& Picture() const;
  // The band at the top where the note is written (empty without a note).
  QRect NoteRect() const;

  QSize sizeHint() const override { return {180, 200}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  struct TWanted {
    std::string Path;
    std::int32_t Definition = -1;
    std::string BlockName;
  };
  bool Collapsed() const;
  // Asks the worker for the wanted definition in the current view (or
  // fitted); while collapsed, only remembers that it must.
  void Request();
  void TakeResult(TPreviewResult result);
  void SetPicture(std::shared_ptr<const TPreviewPicture> picture);
  void Fit();

  TWanted wanted_;
  std::string shownPath_;  // the drawing the last delivered picture came from
  int serial_ = 0;         // numbers the requests
  int awaited_ = 0;        // the request whose result is wanted; 0: none
  bool requestPending_ = false;  // a request waits for the pane to open
  int forgotten_ = 0;            // Forget calls so far
  std::shared_ptr<const TPreviewPicture> picture_;
  QString note_;
  TPreviewView view_;
  // The last delivered image and the view it was painted in.
  QImage image_;
  TPreviewView imageView_;
  bool fitted_ = true;  // refit on resize until the user zooms or pans
  bool dragging_ = false;
  QPointF dragFrom_;
  std::unique_ptr<TPreviewWorker> worker_;  // last: goes first, waiting for its thread
};
