/*
 * Keeps the Esc callback in a function-local static, built at first use, so even another file's
 * static initializer may install it.
 */
#include "platform/key_state.h"

#include <utility>

namespace platform {
namespace {

std::function<bool()>& EscSource() {
  static std::function<bool()> source;
  return source;
}

}  // namespace

void SetEscKeySource(std::function<bool()> source) { EscSource() = std::move(source); }

bool EscKeyDown() {
  const std::function<bool()>& source = EscSource();
  return source ? source() : false;
}

}  // namespace platform
