#include "platform/signals.h"

#include <signal.h>

#include <array>

namespace osplotm::platform {

namespace detail {
volatile std::sig_atomic_t caught_end_signal = 0;
}

namespace {

constexpr std::array<int, 3> end_signals = {SIGINT, SIGTERM, SIGHUP};

struct SavedActions {
  std::array<struct sigaction, end_signals.size()> end;
  struct sigaction pipe;
  bool saved = false;
};
SavedActions saved;

// No SA_RESTART: a blocking read, write or poll returns, and its caller
// looks at the signal.
extern "C" void record_end_signal(int signal) {
  if (detail::caught_end_signal == 0) {
    detail::caught_end_signal = signal;
  } else {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
  }
}

}  // namespace

void catch_end_signals() {
  detail::caught_end_signal = 0;
  struct sigaction action {};
  action.sa_handler = record_end_signal;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < end_signals.size(); ++i) {
    sigaction(end_signals[i], &action, &saved.end[i]);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &saved.pipe);
  saved.saved = true;
}

void release_end_signals() {
  if (!saved.saved) return;
  for (std::size_t i = 0; i < end_signals.size(); ++i) {
    sigaction(end_signals[i], &saved.end[i], nullptr);
  }
  sigaction(SIGPIPE, &saved.pipe, nullptr);
  saved.saved = false;
  detail::caught_end_signal = 0;
}

}  // namespace osplotm::platform
