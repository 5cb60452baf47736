// The Esc key's state for the window program on Windows: the system keeps
// the asynchronous key state itself, whatever window has the focus and
// whether or not the run pumps its messages.
#include <QEvent>

#include "platform/esc_key_system.h"
#include "platform/key_state.h"
#include "gui/esc_key_qt.h"

namespace platform {

EscKeyWatcher::EscKeyWatcher() {
  asksKeyState_ = HasSystemEscKeyState();
  SetEscKeySource([] { return SystemEscKeyDown(); });
}

EscKeyWatcher::~EscKeyWatcher() { SetEscKeySource(nullptr); }

bool EscKeyWatcher::eventFilter(QObject* watched, QEvent* event) { return QObject::eventFilter(watched, event); }

}  // namespace platform
