// The results window's preview pane: draws the block definition of the
// selected row, fitted to the pane; the wheel zooms around the pointer, a
// drag pans, a double-click fits again. The drawing is read on a worker
// thread with readers of the pane's own and kept, so that the window never
// waits on a read and rows of one drawing never read the file again.
#pragma once

#include <QImage>
#include <QString>
#include <QThreadPool>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "preview/block_preview.h"
#include "app/preview_drawing.h"
#include "gui/preview_painter.h"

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

  // What the pane shows, for the window tests.
  bool Loading() const { return loading_; }
  const QString& Note() const { return note_; }
  const TBlockPreview& Picture() const { return picture_; }
  // True when Picture() is that of the given definition of the drawing at the
  // CP932 path, built from a finished read (図を保存… saves it).
  bool ShowsPictureOf(const std::string& cp932Path, std::int32_t definitionIndex) const {
    return !loading_ && drawing_ && drawing_->Path() == cp932Path && wanted_.Path == cp932Path &&
           wanted_.Definition == definitionIndex;
  }
  // The band at the top where the note is written (empty without a note).
  QRect NoteRect() const;

  QSize sizeHint() const override { return {180, 200}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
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
  void StartLoad(const std::string& cp932Path);
  void TakeLoaded(std::shared_ptr<TPreviewDrawing> drawing, int serial);
  void ShowWanted();
  void Fit();
  void Repaint();

  TWanted wanted_;
  std::shared_ptr<TPreviewDrawing> drawing_;  // the drawing held
  bool loading_ = false;  // a read runs on the worker
  int loadSerial_ = 0;    // numbers the reads
  int forgotten_ = 0;     // reads up to this number started before Forget: not kept
  TBlockPreview picture_;
  std::vector<QString> labels_;
  QString note_;
  TPreviewView view_;
  // The picture as last painted: repaints that change neither the picture
  // nor the view (another window passing over, the note) only copy it.
  QImage painted_;
  bool paintedValid_ = false;
  bool fitted_ = true;  // refit on resize until the user zooms or pans
  bool dragging_ = false;
  QPointF dragFrom_;
  QThreadPool readers_;
};
