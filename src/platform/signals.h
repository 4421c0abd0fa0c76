// The signals as the run sees them.
//
// An end signal (SIGINT, SIGTERM, SIGHUP, and every other that another
// program, a timer or a limit sends to end a process: SIGUSR1, SIGALRM,
// SIGXCPU, the real-time ones...; on Windows the console's control events)
// is only recorded by its handler. The waits, the console and a host call it
// cut short look for it and end the run with status 128 + the signal, so
// that the top of the run closes the files on whole lines and gives the
// terminal back; then end_by_signal ends the process by it. A second end
// signal, SIGQUIT (Ctrl-\) and the faults end the process at once, the
// terminal put back first. A signal ignored when the run starts (nohup)
// stays ignored; SIGPIPE and SIGXFSZ are ignored for the run, so that a
// closed pipe and a file that may grow no further are failed writes.
//
// A stop (SIGTSTP, SIGTTIN, SIGTTOU) gives the terminal back as it was
// found; going on takes it again and asks for a repaint, as a resized window
// does, which the console makes when it next looks.
//
// On Windows the handler runs on a thread of its own: what it reads of the
// run is handed over under a lock.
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
// signals that end the process at once, each unless the caller ignores it,
// and ignores SIGPIPE and SIGXFSZ. Done before the run touches the terminal.
void catch_end_signals();
// Puts back what was there before, and forgets a caught signal. SIGPIPE and
// SIGXFSZ stay ignored to the end of the process: the lines for standard
// error that come after are failed writes there, never the process's end.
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
