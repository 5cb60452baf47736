#include "gui/esc_hold_qt.h"

#include <QCoreApplication>
#include <QKeyEvent>

TEscHold::TEscHold() { QCoreApplication::instance()->installEventFilter(this); }

TEscHold::~TEscHold() { QCoreApplication::instance()->removeEventFilter(this); }

bool TEscHold::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
    return QObject::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_Escape) return QObject::eventFilter(watched, event);
  // The release that ends the holding is the one that is no key repeat.
  if (type == QEvent::KeyRelease) {
    if (!key->isAutoRepeat()) released_ = true;
    return !released_ || key->isAutoRepeat();
  }
  // Repeats never act; a press acts only once the key was let go.
  if (key->isAutoRepeat() || !released_) {
    event->accept();
    return true;
  }
  return QObject::eventFilter(watched, event);
}
