/*
 * Filters the events of the whole application while a run is active: the constructor installs the
 * filter, Pump delivers pending events through it, and Release takes it out. The application
 * object must exist before a guard is made.
 */
#include "gui/run_guard_qt.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

namespace {

bool IsUserInput(const QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      return static_cast<const QKeyEvent*>(event)->key() != Qt::Key_Escape;
    // Swallowed for Esc as well; its KeyPress is what passes.
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
      return true;
    default:
      return false;
  }
}

}  // namespace

TRunGuard::TRunGuard() { QCoreApplication::instance()->installEventFilter(this); }

TRunGuard::~TRunGuard() { Release(); }

void TRunGuard::Release() {
  // Makes a second call harmless, such as the destructor's after an explicit Release.
  if (!active_) return;
  active_ = false;
  QCoreApplication::instance()->removeEventFilter(this);
}

void TRunGuard::Pump() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

bool TRunGuard::eventFilter(QObject* watched, QEvent* event) {
  if (active_ && IsUserInput(event)) {
    // Returning true keeps the event from this object; accepting it keeps Qt from offering it to
    // the parent widget.
    event->accept();
    return true;
  }
  return QObject::eventFilter(watched, event);
}
