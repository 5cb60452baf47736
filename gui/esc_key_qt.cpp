/*
 * Answers whether Esc is held, in one of two ways picked once in the constructor. With an X11
 * connection and at least one key code for Escape, Down asks the server and keeps its answer for a
 * short while; otherwise it returns what eventFilter last recorded.
 */
#include "gui/esc_key_qt.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <cstdlib>
#include <memory>

#include "platform/key_state.h"

namespace platform {
namespace {

constexpr std::uint32_t kEscapeKeysym = 0xFF1B;
// How long one answer of the X server stands; far shorter than a key press.
constexpr auto kAnswerLifetime = std::chrono::milliseconds(20);

xcb_connection_t* X11Connection() {
#if QT_CONFIG(xcb)
  if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) return x11->connection();
#endif
  return nullptr;
}

// Every key code whose unshifted or shifted symbol is Escape.
std::vector<std::uint8_t> EscapeKeycodes(xcb_connection_t* c) {
  std::vector<std::uint8_t> codes;
  const xcb_setup_t* setup = xcb_get_setup(c);
  const int first = setup->min_keycode;
  // Both ends are inclusive: codes 8 to 255 make 248.
  const int count = setup->max_keycode - setup->min_keycode + 1;
  if (count <= 0) return codes;
  const xcb_get_keyboard_mapping_cookie_t cookie =
      xcb_get_keyboard_mapping(c, setup->min_keycode, static_cast<std::uint8_t>(count));
  std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> reply(
      xcb_get_keyboard_mapping_reply(c, cookie, nullptr), &std::free);
  if (!reply) return codes;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
  const int perCode = reply->keysyms_per_keycode;
  const int total = xcb_get_keyboard_mapping_keysyms_length(reply.get());
  for (int k = 0; k < count; ++k) {
    // With 7 symbols per code, the fourth code (k = 3) is looked up at indexes 21 and 22; the
    // check against total keeps a short reply from being read past its end.
    for (int s = 0; s < perCode && s < 2 && k * perCode + s < total; ++s) {
      if (syms[k * perCode + s] == kEscapeKeysym) {
        codes.push_back(static_cast<std::uint8_t>(first + k));
        break;
      }
    }
  }
  return codes;
}

}  // namespace

EscKeyWatcher::EscKeyWatcher() {
  if (xcb_connection_t* c = X11Connection()) {
    keycodes_ = EscapeKeycodes(c);
    // Without an Escape code AskServer could never return true, so connection_ stays null and the
    // event filter decides.
    if (!keycodes_.empty()) connection_ = c;
    asksKeyState_ = connection_ != nullptr;
  }
  qGuiApp->installEventFilter(this);
  SetEscKeySource([this] { return Down(); });
}

// The source captures this, so it must be withdrawn before the object goes; QObject's destructor
// drops the event filter.
EscKeyWatcher::~EscKeyWatcher() { SetEscKeySource(nullptr); }

bool EscKeyWatcher::Down() {
  if (connection_ == nullptr) return seenDown_;
  const auto now = std::chrono::steady_clock::now();
  if (now - askedAt_ >= kAnswerLifetime) {
    lastAnswer_ = AskServer();
    askedAt_ = now;
  }
  return lastAnswer_;
}

bool EscKeyWatcher::AskServer() {
  auto* c = static_cast<xcb_connection_t*>(connection_);
  std::unique_ptr<xcb_query_keymap_reply_t, decltype(&std::free)> reply(
      xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr), &std::free);
  if (!reply) return false;
  // The key map holds one bit per key code: code 9 is bit 1 of byte 1.
  for (const std::uint8_t code : keycodes_)
    if (reply->keys[code / 8] & (1u << (code % 8))) return true;
  return false;
}

bool EscKeyWatcher::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Repeats are skipped because Qt can report them as release and press pairs, which would make
    // a held key look released.
    if (key->key() == Qt::Key_Escape && !key->isAutoRepeat()) seenDown_ = event->type() == QEvent::KeyPress;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace platform
