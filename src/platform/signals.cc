#include "platform/signals.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace osplotm::platform {

namespace detail {
volatile std::sig_atomic_t caught_end_signal = 0;
volatile std::sig_atomic_t repaint_wanted = 0;
volatile std::sig_atomic_t continued_count = 0;
}  // namespace detail

namespace {

constexpr std::array<int, 3> end_signals = {SIGINT, SIGTERM, SIGHUP};
constexpr std::array<int, 3> stop_signals = {SIGTSTP, SIGTTIN, SIGTTOU};

struct SavedActions {
  std::array<struct sigaction, end_signals.size()> end;
  std::array<struct sigaction, stop_signals.size()> stop;
  struct sigaction cont;
  struct sigaction pipe;
  struct sigaction resize;
  bool saved = false;
};
SavedActions saved;

// What a stop or a hard end puts back, set before the handlers can run.
struct TerminalState {
  int terminal = -1;
  termios found{};
  termios run{};
  volatile std::sig_atomic_t given_back = 0;  // the found modes are on it now
  char bytes[32] = {};
  std::size_t byte_count = 0;
};
TerminalState held;

// Everything below runs in handlers: only calls that are safe there.

void write_end_bytes() {
  if (held.byte_count > 0) {
    const ssize_t ignored = ::write(STDOUT_FILENO, held.bytes, held.byte_count);
    (void)ignored;
  }
}

void restore_for_hard_end() {
  if (held.terminal >= 0) ::tcsetattr(held.terminal, TCSANOW, &held.found);
  write_end_bytes();
}

bool in_foreground() {
  return held.terminal >= 0 && ::tcgetpgrp(held.terminal) == ::getpgrp();
}

// Only from the foreground: a background job that set modes would spoil
// those of the shell that has the terminal now.
void give_terminal_back() {
  if (in_foreground() && held.given_back == 0) {
    ::tcsetattr(held.terminal, TCSANOW, &held.found);
    held.given_back = 1;
  }
  write_end_bytes();
}

// Continued in the background the terminal stays as the shell has it; a
// later stop or continue in the foreground takes it.
void take_terminal_again() {
  if (in_foreground() && held.given_back != 0) {
    ::tcsetattr(held.terminal, TCSANOW, &held.run);
    held.given_back = 0;
  }
  detail::continued_count = detail::continued_count + 1;
  detail::repaint_wanted = 1;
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

extern "C" void stop_for_job_control(int signal);

struct sigaction job_control_action(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (const int stop : stop_signals) sigaddset(&action.sa_mask, stop);
  sigaddset(&action.sa_mask, SIGCONT);
  return action;
}

// The signal is sent again with its default action and let through: the
// process stops here and goes on here. (In an orphaned process group, which
// no shell could continue, the system drops the stop and it goes on at once.)
extern "C" void stop_for_job_control(int signal) {
  const int saved_errno = errno;
  give_terminal_back();
  struct sigaction stop_now {};
  stop_now.sa_handler = SIG_DFL;
  sigemptyset(&stop_now.sa_mask);
  sigaction(signal, &stop_now, nullptr);
  raise(signal);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  sigprocmask(SIG_BLOCK, &only, nullptr);
  const struct sigaction again = job_control_action(stop_for_job_control);
  sigaction(signal, &again, nullptr);
  take_terminal_again();
  errno = saved_errno;
}

// Also after a SIGSTOP, which no handler sees: the screen may have changed.
extern "C" void note_continue(int) {
  const int saved_errno = errno;
  take_terminal_again();
  errno = saved_errno;
}

// A resized window: the screen is painted again, whole and at the new size,
// at the next refresh.
extern "C" void note_resize(int) {
  detail::repaint_wanted = 1;
}

}  // namespace

void catch_end_signals() {
  detail::caught_end_signal = 0;
  detail::repaint_wanted = 0;
  detail::continued_count = 0;
  struct sigaction action {};
  action.sa_handler = record_end_signal;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < end_signals.size(); ++i) {
    sigaction(end_signals[i], &action, &saved.end[i]);
  }
  const struct sigaction stop = job_control_action(stop_for_job_control);
  for (std::size_t i = 0; i < stop_signals.size(); ++i) {
    sigaction(stop_signals[i], &stop, &saved.stop[i]);
    // A signal the caller ignores (as a shell without job control has it
    // for its jobs) stays ignored.
    if (saved.stop[i].sa_handler == SIG_IGN) sigaction(stop_signals[i], &saved.stop[i], nullptr);
  }
  const struct sigaction cont = job_control_action(note_continue);
  sigaction(SIGCONT, &cont, &saved.cont);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &saved.pipe);
  // Restarted: a resize must not cut short what the run is doing.
  struct sigaction resize {};
  resize.sa_handler = note_resize;
  resize.sa_flags = SA_RESTART;
  sigemptyset(&resize.sa_mask);
  sigaction(SIGWINCH, &resize, &saved.resize);
  saved.saved = true;
}

void release_end_signals() {
  if (!saved.saved) return;
  for (std::size_t i = 0; i < end_signals.size(); ++i) {
    sigaction(end_signals[i], &saved.end[i], nullptr);
  }
  for (std::size_t i = 0; i < stop_signals.size(); ++i) {
    sigaction(stop_signals[i], &saved.stop[i], nullptr);
  }
  sigaction(SIGCONT, &saved.cont, nullptr);
  sigaction(SIGPIPE, &saved.pipe, nullptr);
  sigaction(SIGWINCH, &saved.resize, nullptr);
  saved.saved = false;
  detail::caught_end_signal = 0;
  detail::repaint_wanted = 0;
  held.terminal = -1;
  held.byte_count = 0;
}

void keep_terminal_modes(int terminal, const termios& found, const termios& run) {
  held.found = found;
  held.run = run;
  held.given_back = 0;
  held.terminal = terminal;
}

void forget_terminal_modes() {
  held.terminal = -1;
}

void keep_bytes_for_hard_end(std::string_view bytes) {
  held.byte_count = 0;
  if (bytes.size() > sizeof held.bytes) return;
  std::memcpy(held.bytes, bytes.data(), bytes.size());
  held.byte_count = bytes.size();
}

}  // namespace osplotm::platform
