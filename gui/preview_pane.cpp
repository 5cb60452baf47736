#include "gui/preview_pane.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

const QString kLoading = QStringLiteral("読み込み中…");

}  // namespace

TPreviewPane::TPreviewPane(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Preview"));
  setAutoFillBackground(true);
  QPalette colors = palette();
  colors.setColor(QPalette::Window, Qt::white);
  setPalette(colors);
  setMinimumWidth(40);
  worker_ = std::make_unique<TPreviewWorker>(this, [this](TPreviewResult result) { TakeResult(std::move(result)); });
}

TPreviewPane::~TPreviewPane() {
  // The worker holds no pointer into the pane but the receiver; wait for it
  // so that no thread outlives the window.
  worker_.reset();
}

const TBlockPreview& TPreviewPane::Picture() const {
  static const TBlockPreview kNone;
  return picture_ ? picture_->Picture : kNone;
}

void TPreviewPane::ShowDefinition(const std::string& cp932Path, std::int32_t definitionIndex,
                                  const std::string& blockName) {
  if (definitionIndex < 0 || cp932Path.empty()) {
    ShowNothing();
    return;
  }
  wanted_ = {cp932Path, definitionIndex, blockName};
  // The last row's picture goes at once: it never stands for this row.
  SetPicture(nullptr);
  image_ = QImage();
  note_ = shownPath_ == cp932Path ? QString() : kLoading;
  fitted_ = true;
  Request();
  update();
}

void TPreviewPane::ShowNothing() {
  wanted_ = {};
  awaited_ = 0;
  requestPending_ = false;
  SetPicture(nullptr);
  image_ = QImage();
  note_.clear();
  update();
}

void TPreviewPane::Forget() {
  ++forgotten_;
  shownPath_.clear();
}

// A splitter collapses the pane by moving it out of its sight, keeping its
// size.
bool TPreviewPane::Collapsed() const {
  return !isVisible() || width() < 2 || height() < 2 || visibleRegion().isEmpty();
}

void TPreviewPane::Request() {
  if (wanted_.Definition < 0) return;
  if (Collapsed()) {
    requestPending_ = true;
    awaited_ = 0;
    return;
  }
  requestPending_ = false;
  TPreviewJob job;
  job.Serial = ++serial_;
  job.Path = wanted_.Path;
  job.Definition = wanted_.Definition;
  job.BlockName = wanted_.BlockName;
  job.Forgotten = forgotten_;
  job.Fit = fitted_;
  job.View = view_;
  job.Size = size();
  job.PixelRatio = devicePixelRatioF();
  job.Font = font().toString();
  awaited_ = job.Serial;
  worker_->Run(std::move(job));
}

void TPreviewPane::TakeResult(TPreviewResult result) {
  if (result.Serial != awaited_) {
    worker_->Release(std::move(result.Picture));  // stale: freed where it was made
    return;
  }
  awaited_ = 0;
  shownPath_ = wanted_.Path;
  SetPicture(std::move(result.Picture));
  note_ = picture_->Note;
  image_ = std::move(result.Image);
  imageView_ = result.View;
  if (fitted_) view_ = result.View;
  update();
}

void TPreviewPane::SetPicture(std::shared_ptr<const TPreviewPicture> picture) {
  if (picture_ && picture_ != picture) worker_->Release(std::move(picture_));
  picture_ = std::move(picture);
}

void TPreviewPane::Fit() {
  fitted_ = true;
  Request();
}

void TPreviewPane::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!image_.isNull()) {
    painter.save();
    // The image as painted in imageView_, moved and scaled to the current
    // view until the worker delivers the image of this view.
    const double k = view_.Scale / imageView_.Scale;
    painter.translate(view_.Origin.x() + view_.Scale * (imageView_.Center.X - view_.Center.X),
                      view_.Origin.y() - view_.Scale * (imageView_.Center.Y - view_.Center.Y));
    painter.scale(k, k);
    painter.translate(-imageView_.Origin);
    painter.drawImage(QPointF(0, 0), image_);
    painter.restore();
  }
  if (!note_.isEmpty()) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(NoteRect().adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, note_);
  }
}

QRect TPreviewPane::NoteRect() const {
  if (note_.isEmpty()) return {};
  // Room for the note wrapped onto a few lines of the pane's width.
  const QRect needed = fontMetrics().boundingRect(QRect(0, 0, std::max(1, width() - 8), height()),
                                                  Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, note_);
  return QRect(0, 0, width(), needed.height() + 4);
}

void TPreviewPane::resizeEvent(QResizeEvent*) {
  // A fitted picture is fitted again; otherwise the drawing point at the
  // centre stays there.
  if (!fitted_) view_.Origin = QPointF(width() / 2.0, height() / 2.0);
  Request();
}

void TPreviewPane::showEvent(QShowEvent*) {
  if (requestPending_) Request();
}

void TPreviewPane::moveEvent(QMoveEvent*) {
  if (requestPending_) Request();  // opened again by the splitter
}

void TPreviewPane::wheelEvent(QWheelEvent* event) {
  if (Picture().Empty()) return;
  const double steps = event->angleDelta().y() / 120.0;
  const double scale = view_.Scale * std::pow(1.25, steps);
  if (!(scale > 1e-12) || !(scale < 1e12)) return;
  // The drawing point under the pointer stays under it.
  const QPointF at = event->position();
  const TPreviewPoint fixed = view_.ToDrawing(at);
  view_.Scale = scale;
  view_.Center = {fixed.X - (at.x() - view_.Origin.x()) / scale, fixed.Y + (at.y() - view_.Origin.y()) / scale};
  fitted_ = false;
  Request();
  update();
  event->accept();
}

void TPreviewPane::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = true;
  dragFrom_ = event->position();
  setCursor(Qt::ClosedHandCursor);
}

void TPreviewPane::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  const QPointF moved = event->position() - dragFrom_;
  dragFrom_ = event->position();
  view_.Center.X -= moved.x() / view_.Scale;
  view_.Center.Y += moved.y() / view_.Scale;
  fitted_ = false;
  Request();
  update();
}

void TPreviewPane::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = false;
  unsetCursor();
}

void TPreviewPane::mouseDoubleClickEvent(QMouseEvent*) { Fit(); }
