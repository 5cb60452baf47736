#include "gui/preview_pane.h"

#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

const QString kLoading = QStringLiteral("読み込み中…");
const QString kNotRead = QStringLiteral("図面を読み込めません");
const QString kPartlyRead = QStringLiteral("図面の一部しか読めませんでした（読めた分を表示）");
const QString kNotThere = QStringLiteral("この定義は図面の読めた範囲にありません");
const QString kChanged = QStringLiteral("図面が検索の後に変わっています");
const QString kNothingToDraw = QStringLiteral("描く要素がありません");
const QString kCut = QStringLiteral("要素が多すぎるため一部だけを表示");

}  // namespace

TPreviewPane::TPreviewPane(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Preview"));
  setAutoFillBackground(true);
  QPalette colors = palette();
  colors.setColor(QPalette::Window, Qt::white);
  setPalette(colors);
  setMinimumWidth(40);
  readers_.setMaxThreadCount(1);
}

TPreviewPane::~TPreviewPane() {
  // A read still running holds no pointer into the pane; wait for it so
  // that no thread outlives the window.
  readers_.waitForDone();
}

void TPreviewPane::ShowDefinition(const std::string& cp932Path, std::int32_t definitionIndex,
                                  const std::string& blockName) {
  wanted_ = {cp932Path, definitionIndex, blockName};
  if (definitionIndex < 0 || cp932Path.empty()) {
    ShowNothing();
    return;
  }
  if (drawing_ && drawing_->Path() == cp932Path) {
    ShowWanted();
    return;
  }
  if (!loading_) StartLoad(cp932Path);
  // A read of another drawing is running: its end starts the wanted one.
  picture_ = {};
  labels_.clear();
  note_ = kLoading;
  Repaint();
}

void TPreviewPane::ShowNothing() {
  wanted_ = {};
  picture_ = {};
  labels_.clear();
  note_.clear();
  Repaint();
}

void TPreviewPane::Forget() {
  drawing_.reset();
  forgotten_ = loadSerial_;
}

void TPreviewPane::StartLoad(const std::string& cp932Path) {
  loading_ = true;
  const int serial = ++loadSerial_;
  QPointer<TPreviewPane> pane(this);
  readers_.start([pane, cp932Path, serial] {
    std::shared_ptr<TPreviewDrawing> drawing = TPreviewDrawing::Load(cp932Path);
    // Hand the drawing to the window's thread; if the pane is gone by then
    // the call is dropped with it.
    QMetaObject::invokeMethod(
        pane, [pane, drawing, serial] {
          if (pane) pane->TakeLoaded(drawing, serial);
        },
        Qt::QueuedConnection);
  });
}

void TPreviewPane::TakeLoaded(std::shared_ptr<TPreviewDrawing> drawing, int serial) {
  loading_ = false;
  if (serial > forgotten_) drawing_ = std::move(drawing);
  if (wanted_.Path.empty() || wanted_.Definition < 0) return;
  if (!drawing_ || drawing_->Path() != wanted_.Path) {
    // The selection moved to another drawing while this one was read, or a
    // new run asked for the files to be read again.
    StartLoad(wanted_.Path);
    return;
  }
  ShowWanted();
}

void TPreviewPane::ShowWanted() {
  picture_ = drawing_->Picture(wanted_.Definition, PaneLimits());
  labels_ = PreviewLabels(picture_);
  QStringList notes;
  if (!drawing_->Opened()) {
    notes << kNotRead;
  } else {
    if (!drawing_->Complete()) notes << kPartlyRead;
    if (wanted_.Definition >= drawing_->DefinitionCount())
      notes << kNotThere;
    else if (drawing_->ListedName(wanted_.Definition) != wanted_.BlockName)
      notes << kChanged;
    else if (picture_.Empty())
      notes << kNothingToDraw;
    if (picture_.Cut) notes << kCut;
  }
  note_ = notes.join(QStringLiteral("　"));
  Fit();
}

void TPreviewPane::Fit() {
  fitted_ = true;
  view_ = FitView(picture_.Box, width(), height());
  Repaint();
}

void TPreviewPane::Repaint() {
  paintedValid_ = false;
  update();
}

void TPreviewPane::paintEvent(QPaintEvent*) {
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = size() * ratio;
  if (!paintedValid_ || painted_.size() != pixels) {
    painted_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    painted_.setDevicePixelRatio(ratio);
    painted_.fill(Qt::transparent);
    if (!picture_.Empty()) {
      QPainter onImage(&painted_);
      onImage.setFont(font());
      PaintBlockPreview(onImage, picture_, labels_, view_);
    }
    paintedValid_ = true;
  }
  QPainter painter(this);
  painter.drawImage(QPointF(0, 0), painted_);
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
  if (fitted_) {
    Fit();
  } else {
    // Keep the drawing point at the centre where it was.
    view_.Origin = QPointF(width() / 2.0, height() / 2.0);
    Repaint();
  }
}

void TPreviewPane::wheelEvent(QWheelEvent* event) {
  if (picture_.Empty()) return;
  const double steps = event->angleDelta().y() / 120.0;
  const double scale = view_.Scale * std::pow(1.25, steps);
  if (!(scale > 1e-12) || !(scale < 1e12)) return;
  // The drawing point under the pointer stays under it.
  const QPointF at = event->position();
  const TPreviewPoint fixed = view_.ToDrawing(at);
  view_.Scale = scale;
  view_.Center = {fixed.X - (at.x() - view_.Origin.x()) / scale, fixed.Y + (at.y() - view_.Origin.y()) / scale};
  fitted_ = false;
  Repaint();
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
  Repaint();
}

void TPreviewPane::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = false;
  unsetCursor();
}

void TPreviewPane::mouseDoubleClickEvent(QMouseEvent*) { Fit(); }
