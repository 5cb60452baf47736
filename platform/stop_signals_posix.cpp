/*
 * Turns the stop signals into bytes on a pipe, so that the event loop can answer them outside the
 * handler.
 */
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

#include "platform/stop_signals.h"

namespace platform {

namespace {

int g_pipe[2] = {-1, -1};

extern "C" void OnStopSignal(int) {
  // The write may change errno under the code that the signal interrupted.
  const int saved = errno;
  const char byte = 1;
  // A full pipe already holds a request: nothing is lost.
  [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

int StopSignalDescriptor() {
  if (g_pipe[0] >= 0) return g_pipe[0];
  if (::pipe(g_pipe) != 0) return -1;
  // Non-blocking on both ends: the handler cannot hang on a full pipe, and draining ends at an
  // empty one.
  for (int fd : g_pipe) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
  return g_pipe[0];
}

void DrainStopSignals(int descriptor) {
  char buffer[64];
  while (::read(descriptor, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace platform
