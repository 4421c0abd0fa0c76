// The end signals (SIGINT, SIGTERM, SIGHUP; on Windows the console's control
// events) and job control. A handler only records what came: console
// operations and waits poll it, and end the process with status
// 128 + the signal through the top of the run. The handlers themselves:
// - a second end signal, and the signals that end a process at once (SIGQUIT,
//   SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL), put the terminal back (its
//   modes, the reset sequence) and end the process, the latter by their
//   default action, a core dump included;
// - a stop (SIGTSTP, SIGTTIN, SIGTTOU) puts the terminal back and stops; on
//   SIGCONT the run's modes are taken again and a repaint is asked for, as
//   for a resized window (SIGWINCH): the console's output repaints when it
//   next polls, since a handler must not build strings.
// The terminal's modes are put back only while it still has the run's: a
// program that shares the terminal may have set its own since.
#pragma once

#include <atomic>
#include <cstddef>
#include <string_view>

namespace osplotm::platform {

// Set by the handlers (on Windows, on the console's own handler thread) and
// read by the run: lock-free atomics, safe in a signal handler and between
// threads alike.
namespace detail {
using Flag = std::atomic<int>;
static_assert(Flag::is_always_lock_free);
inline Flag caught_end_signal{0};
inline Flag repaint_wanted{0};
inline Flag continued_count{0};
}  // namespace detail

// The end signal caught since catch_end_signals(), 0 when none.
inline int caught_signal() {
  return detail::caught_end_signal.load(std::memory_order_relaxed);
}

// Whether the process went on after a stop (or was sent SIGCONT), or the
// terminal was resized, since the last take_repaint_request(): the terminal
// may show anything now.
inline bool repaint_requested() {
  return detail::repaint_wanted.load(std::memory_order_relaxed) != 0;
}
inline bool take_repaint_request() {
  if (!repaint_requested()) return false;
  return detail::repaint_wanted.exchange(0) != 0;
}

// How many times the process went on after a stop since catch_end_signals():
// a keyboard that counts waiting keys counts again from there, since a shell
// may have read some and the keys typed to it do not count.
inline int times_continued() {
  return detail::continued_count;
}

// Installs the recording handlers and the job-control ones (and ignores
// SIGPIPE, so that a closed output pipe shows as a failed write rather than
// a lost run).
void catch_end_signals();
// Puts back what was there before, and forgets a caught signal.
void release_end_signals();

// The reset sequence for a terminal standard output: the bytes that put the
// cursor on a fresh line, show it and reset the colours (at most
// reset_sequence_capacity, else none). A stop, a second end signal and a
// crash write it. Kept again whenever it changes; a handler meanwhile
// writes the one before.
inline constexpr std::size_t reset_sequence_capacity = 64;
void keep_reset_sequence(std::string_view bytes);

}  // namespace osplotm::platform
