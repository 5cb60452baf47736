// The Esc key's state for the window program. A search run asks for it
// between files while the window is busy, so it must not depend on the run
// handling key messages:
// - on X11 the key's state is asked of the X server through the connection Qt
//   already holds, the way the system's asynchronous key state works;
// - on Windows the system's asynchronous key state is asked
//   (platform/esc_key_system.h; esc_key_qt_win32.cpp);
// - where the display cannot report key state (Wayland, the offscreen
//   platform), an application-wide event filter records Esc presses and
//   releases as the runs' message pumps deliver them.
#pragma once

#include <QObject>
#include <chrono>
#include <cstdint>
#include <vector>

namespace platform {

class EscKeyWatcher : public QObject {
 public:
  // Installs itself as the source behind EscKeyDown (platform/key_state.h)
  // and as an event filter of the application; undone when destroyed.
  EscKeyWatcher();
  ~EscKeyWatcher() override;
  EscKeyWatcher(const EscKeyWatcher&) = delete;
  EscKeyWatcher& operator=(const EscKeyWatcher&) = delete;

  // True when the X server or Windows is asked; false when the event filter
  // decides.
  bool AsksKeyState() const { return asksKeyState_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Down();
  bool AskServer();

  bool asksKeyState_ = false;
  void* connection_ = nullptr;          // xcb_connection_t* owned by Qt
  std::vector<std::uint8_t> keycodes_;  // the key codes that produce Escape
  bool seenDown_ = false;               // the event filter's record
  // The answer of the last question to the server: listings poll Esc for
  // every folder entry, and each question is a round trip.
  std::chrono::steady_clock::time_point askedAt_{};
  bool lastAnswer_ = false;
};

}  // namespace platform
