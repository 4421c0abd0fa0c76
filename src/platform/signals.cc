#include "platform/signals.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstring>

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

// What a hard end puts back, set before the handlers can run.
struct HardEnd {
  int terminal = -1;
  termios modes{};
  char bytes[32] = {};
  std::size_t byte_count = 0;
};
HardEnd hard_end;

// In the handler: only calls that are safe there.
void restore_for_hard_end() {
  if (hard_end.terminal >= 0) ::tcsetattr(hard_end.terminal, TCSANOW, &hard_end.modes);
  if (hard_end.byte_count > 0) {
    const ssize_t ignored = ::write(STDOUT_FILENO, hard_end.bytes, hard_end.byte_count);
    (void)ignored;
  }
}

// No SA_RESTART: a blocking read, write or poll returns, and its caller
// looks at the signal.
extern "C" void record_end_signal(int signal) {
  if (detail::caught_end_signal == 0) {
    detail::caught_end_signal = signal;
  } else {
    restore_for_hard_end();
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
  hard_end.terminal = -1;
  hard_end.byte_count = 0;
}

void keep_terminal_modes_for_hard_end(int terminal, const termios& modes) {
  hard_end.modes = modes;
  hard_end.terminal = terminal;
}

void forget_terminal_modes_for_hard_end() {
  hard_end.terminal = -1;
}

void keep_bytes_for_hard_end(std::string_view bytes) {
  hard_end.byte_count = 0;
  if (bytes.size() > sizeof hard_end.bytes) return;
  std::memcpy(hard_end.bytes, bytes.data(), bytes.size());
  hard_end.byte_count = bytes.size();
}

}  // namespace osplotm::platform
