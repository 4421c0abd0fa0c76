// The end signals (SIGINT, SIGTERM, SIGHUP): the handler only records which
// came; console operations and waits look at it and end the process with
// status 128 + the signal, so the top of the run can close the channels and
// restore the terminal. A second end signal ends the process at once, with
// only the terminal put back (see below).
//
// Job control (SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT): a stop gives the
// terminal back as the run found it (its modes, the cursor shown, the
// colours reset) and then stops the process for real; on continuing, the
// handler takes the terminal's modes again and asks for a repaint, which
// the console's output does at its next look-in (a repaint builds strings,
// which a handler must not). A resized window (SIGWINCH) asks for the same
// repaint.
//
// The signals that end a process at once (SIGQUIT, SIGABRT, and the crashes
// SIGSEGV, SIGBUS, SIGFPE, SIGILL) put the terminal back as a second end
// signal does, and then take their default action, a core dump included.
//
// The run's modes are taken off the terminal only while it still has them:
// a program that shares the terminal (a pager the output goes to) may have
// set its own since, and keeps them.
//
// On Windows the end signals are the console's control events, and their
// handler runs on a thread of its own that the system starts, beside the
// main thread, not in place of it: what it reads of the run (the console as
// found, the end bytes, where Ctrl-C goes as a key) is handed over under a
// lock, which the handler waits on while the main thread keeps new values.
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
extern Flag caught_end_signal;
extern Flag repaint_wanted;
extern Flag continued_count;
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

// The bytes that end the screen on a terminal standard output (the cursor
// on a fresh line and shown, the colours reset; at most end_bytes_room,
// else none): written by a stop, a second end signal and a crash. Kept
// again whenever they change; a handler meanwhile writes the ones before
// (on POSIX, from the other of two slots; on Windows, once the lock is
// free), never a mix of the two.
inline constexpr std::size_t end_bytes_room = 64;
void keep_bytes_for_hard_end(std::string_view bytes);

}  // namespace osplotm::platform
