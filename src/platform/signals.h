// The end signals (SIGINT, SIGTERM, SIGHUP; on Windows the console's control
// events): the handler only records which came; console operations, every
// wait (before it and while it lasts) and an interrupted host call poll it
// and end the run with status 128 + the signal, so the top of the run can
// close the channels and restore the terminal; then the process ends by that
// signal (end_by_signal). A second end signal ends the process at once, with
// only the terminal put back (see below).
//
// Job control (SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT): a stop gives the
// terminal back as the run found it (its modes, the cursor shown, the
// colours reset) and then stops the process for real; on continuing, the
// handler takes the terminal's modes again and asks for a repaint, which
// the console's output does when it next polls (a repaint builds strings,
// which a handler must not). A resized window (SIGWINCH) asks for the same
// repaint.
//
// Every other signal whose default action ends the process (SIGQUIT,
// SIGABRT, the crashes SIGSEGV, SIGBUS, SIGFPE and SIGILL, SIGTRAP, SIGSYS,
// SIGXCPU, the user and timer signals, SIGPOLL, SIGPWR, SIGSTKFLT and the
// real-time ones) puts the terminal back as a second end signal does, and
// then takes its default action, a core dump included. SIGPIPE and SIGXFSZ
// are ignored: a closed pipe and a file that may grow no further show as
// failed writes (the latter as a full disk).
//
// The run's modes are taken off the terminal only while it still has them:
// a program that shares the terminal (a pager the output goes to) may have
// set its own since, and keeps them.
//
// On Windows the end signals are the console's control events, and their
// handler runs on a thread of its own that the system starts, beside the
// main thread, not in place of it: what it reads of the run (the console as
// found, the reset sequence, where Ctrl-C goes as a key) is handed over under a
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

// Installs the recording handlers, the job-control ones and those of the
// signals that end the process, and ignores SIGPIPE and SIGXFSZ. Done
// before the run touches the terminal.
void catch_end_signals();
// Puts back what was there before, and forgets a caught signal.
void release_end_signals();

// Ends the process by `signal`, with its default action, as if no handler
// had caught it: the parent (a calling script) sees the process ended by
// that signal. On Windows, where no signal ends a process, it returns and
// the status stands.
void end_by_signal(int signal);

// The reset sequence for a terminal standard output: the bytes that put the
// cursor on a fresh line, show it and reset the colours (at most
// reset_sequence_capacity, else none). A stop, a second end signal and a
// crash write it. Kept again whenever it changes; a handler meanwhile
// writes the one before (on POSIX, from the other of two slots; on Windows,
// once the lock is free), never a mix of the two.
inline constexpr std::size_t reset_sequence_capacity = 64;
void keep_reset_sequence(std::string_view bytes);

}  // namespace osplotm::platform
