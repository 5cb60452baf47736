/*
 * Turns a job into a picture, a note and an image on a pool of one thread, and posts the result to
 * the receiver's event loop. Run publishes the newest serial and queues the job; Work compares
 * serials before each costly step and gives up once they differ. The drawing and the last picture
 * stay in the shared state between jobs, so a job for another view of the same row only paints.
 */
#include "gui/preview_worker.h"

#include <QFont>
#include <QMetaObject>
#include <QPainter>
#include <QStringList>
#include <atomic>
#include <mutex>

#include "app/preview_drawing.h"

namespace {

const QString kNotRead = QStringLiteral("図面を読み込めません");
const QString kPartlyRead = QStringLiteral("図面の一部しか読めませんでした（読めた分を表示）");
const QString kNotThere = QStringLiteral("この定義は図面の読めた範囲にありません");
const QString kChanged = QStringLiteral("図面が検索の後に変わっています");
const QString kNothingToDraw = QStringLiteral("描く要素がありません");
const QString kCut = QStringLiteral("要素が多すぎるため一部だけを表示");

// The three notes in the else chain exclude each other, while the partly-read and cut notes can
// join them. With 5 definitions read from a partly read drawing, definition 7 gets kPartlyRead and
// kNotThere. The count is tested first, so ListedName is not asked for an index past the end.
QString NoteOf(const TPreviewDrawing& drawing, const TPreviewJob& job, const TBlockPreview& picture) {
  QStringList notes;
  if (!drawing.Opened()) return kNotRead;
  if (!drawing.Complete()) notes << kPartlyRead;
  if (job.Definition >= drawing.DefinitionCount())
    notes << kNotThere;
  else if (drawing.ListedName(job.Definition) != job.BlockName)
    notes << kChanged;
  else if (picture.Empty())
    notes << kNothingToDraw;
  if (picture.Cut) notes << kCut;
  return notes.join(QStringLiteral("　"));
}

}  // namespace

// Touched only by the jobs, which the pool runs one at a time, except
// Latest, which the window thread raises.
struct TPreviewWorker::TState {
  QObject* Receiver = nullptr;
  std::function<void(TPreviewResult)> Deliver;
  std::atomic<int> Latest{0};

  std::unique_ptr<TPreviewDrawing> Drawing;
  int Forgotten = 0;
  std::shared_ptr<const TPreviewPicture> Picture;  // of Drawing
  std::int32_t PictureDefinition = -1;
  std::string PictureBlockName;

  // Relaxed order is enough: the number guards no other data, as the job itself travels through
  // the pool's queue.
  bool Stale(const TPreviewJob& job) const { return job.Serial != Latest.load(std::memory_order_relaxed); }

  void Work(const TPreviewJob& job) {
    if (!Drawing || Drawing->Path() != job.Path || Forgotten != job.Forgotten) {
      if (Stale(job)) return;
      // The picture belongs to the old drawing, so it goes too, or the same index and name would
      // match it below. Freeing before loading avoids holding two drawings at once.
      Picture.reset();
      Drawing.reset();
      Drawing = TPreviewDrawing::Load(job.Path);
      Forgotten = job.Forgotten;
    }
    if (!Picture || PictureDefinition != job.Definition || PictureBlockName != job.BlockName) {
      // A job given up here leaves the drawing just read in place for the next one.
      if (Stale(job)) return;
      auto built = std::make_shared<TPreviewPicture>();
      built->Picture = Drawing->Picture(job.Definition, PaneLimits());
      built->Labels = PreviewLabels(built->Picture);
      built->Note = NoteOf(*Drawing, job, built->Picture);
      Picture = std::move(built);
      PictureDefinition = job.Definition;
      PictureBlockName = job.BlockName;
    }
    if (Stale(job)) return;
    TPreviewResult result;
    result.Serial = job.Serial;
    result.Picture = Picture;
    // Fitting happens here because the box is known only once the picture is built; the result
    // carries the view back.
    result.View = job.Fit ? FitView(Picture->Picture.Box, job.Size.width(), job.Size.height()) : job.View;
    // The image is sized in device pixels: 600 x 400 at ratio 1.5 gives 900 x 600, still painted
    // in 600 x 400 coordinates.
    result.Image = QImage(job.Size * job.PixelRatio, QImage::Format_ARGB32_Premultiplied);
    result.Image.setDevicePixelRatio(job.PixelRatio);
    result.Image.fill(Qt::transparent);
    if (!Picture->Picture.Empty()) {
      QPainter painter(&result.Image);
      QFont font;
      font.fromString(job.Font);
      painter.setFont(font);
      PaintBlockPreview(painter, Picture->Picture, Picture->Labels, result.View);
    }
    // The receiver outlives the worker, whose destructor waits for this job;
    // a call still queued when the receiver goes is dropped with it.
    QMetaObject::invokeMethod(
        Receiver, [deliver = Deliver, result = std::move(result)]() mutable { deliver(std::move(result)); },
        Qt::QueuedConnection);
  }
};

TPreviewWorker::TPreviewWorker(QObject* receiver, std::function<void(TPreviewResult)> deliver)
    : state_(std::make_shared<TState>()) {
  state_->Receiver = receiver;
  state_->Deliver = std::move(deliver);
  // TState has no lock, so two jobs must not run at once.
  pool_.setMaxThreadCount(1);
}

TPreviewWorker::~TPreviewWorker() {
  // No serial counted up from 0 equals -1, so the running job stops at its next check and the wait
  // below is short.
  state_->Latest.store(-1);
  pool_.clear();
  pool_.waitForDone();
}

void TPreviewWorker::Run(TPreviewJob job) {
  // Raised before queueing: a job that started first would find itself stale and drop out with no
  // newer one to replace it.
  state_->Latest.store(job.Serial);
  pool_.start([state = state_, job = std::move(job)] { state->Work(job); });
}

void TPreviewWorker::Release(std::shared_ptr<const TPreviewPicture> picture) {
  if (!picture) return;
  // The reference moves into the task, so this thread is not left holding the last one.
  pool_.start([picture = std::move(picture)]() mutable { picture.reset(); });
}
