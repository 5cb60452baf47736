#include "gui/preview_row_probe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>

#include "gui/preview_pane.h"

namespace {

// Times every event the window thread hands to an object; a delivery
// nested in another (a paint inside a resize) counts in the outer one.
class TTimedApplication : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    ++depth_;
    QElapsedTimer timer;
    timer.start();
    const bool done = QApplication::notify(receiver, event);
    if (--depth_ == 0) {
      Longest = std::max(Longest, static_cast<double>(timer.nsecsElapsed()) / 1e6);
      ++Events;
    }
    return done;
  }

  double Longest = 0;
  int Events = 0;

 private:
  int depth_ = 0;
};

void SetPlatform() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

}  // namespace

TRowMoveTiming MeasurePreviewRowMoves(int& argc, char** argv, const TRowMovePlan& plan) {
  SetPlatform();
  TTimedApplication app(argc, argv);
  TRowMoveTiming timing;
  TPreviewPane pane;
  pane.resize(plan.Width, plan.Height);
  pane.show();
  const int definitions = static_cast<int>(plan.BlockNames.size());
  if (definitions == 0) return timing;

  QElapsedTimer settle;
  int row = 0;
  QTimer rows;
  rows.setInterval(plan.MillisecondsPerRow);
  QObject::connect(&rows, &QTimer::timeout, [&] {
    if (row == plan.RowMoves) {
      rows.stop();
      return;
    }
    const int definition = row % definitions;
    QElapsedTimer call;
    call.start();
    pane.ShowDefinition(plan.Cp932Path, definition, plan.BlockNames[static_cast<std::size_t>(definition)]);
    timing.LongestRowChangeMs = std::max(timing.LongestRowChangeMs, static_cast<double>(call.nsecsElapsed()) / 1e6);
    // Now and then the user zooms into the picture shown.
    if (row % 7 == 6) {
      const QPointF at(plan.Width / 3.0, plan.Height / 3.0);
      QWheelEvent wheel(at, pane.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(&pane, &wheel);
    }
    ++row;
    settle.start();
  });
  rows.start();
  QElapsedTimer guard;
  guard.start();
  // Until the last row's picture is shown (or a minute passed).
  while ((row < plan.RowMoves || pane.Loading()) && guard.elapsed() < 60000)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  timing.SettleMs = static_cast<double>(settle.nsecsElapsed()) / 1e6;
  timing.LastPictureShown = !pane.Loading();
  // The last picture's paint.
  QElapsedTimer paint;
  paint.start();
  while (paint.elapsed() < 200) QApplication::processEvents(QEventLoop::AllEvents, 20);
  timing.LongestEventMs = app.Longest;
  timing.Events = app.Events;
  timing.Rows = row;
  return timing;
}
