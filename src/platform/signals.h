// The end signals (SIGINT, SIGTERM, SIGHUP): the handler only records which
// came; console operations and waits look at it and end the process with
// status 128 + the signal, so the top of the run can close the channels and
// restore the terminal. A second end signal ends the process at once, with
// only the terminal put back (see below).
#pragma once

#include <termios.h>

#include <csignal>
#include <string_view>

namespace osplotm::platform {

namespace detail {
extern volatile std::sig_atomic_t caught_end_signal;
}

// The end signal caught since catch_end_signals(), 0 when none.
inline int caught_signal() {
  return detail::caught_end_signal;
}

// Installs the recording handlers (and ignores SIGPIPE, so that a closed
// output pipe shows as a failed write rather than a lost run).
void catch_end_signals();
// Puts back what was there before, and forgets a caught signal.
void release_end_signals();

// What the second end signal, which ends the process in its handler without
// unwinding, still puts back first: the modes of a terminal that the run
// changed (the keyboard keeps them here while they are changed; -1 for none)
// and the bytes that show the cursor and reset the colours on a terminal
// standard output (at most 32; empty for none).
void keep_terminal_modes_for_hard_end(int terminal, const termios& modes);
void forget_terminal_modes_for_hard_end();
void keep_bytes_for_hard_end(std::string_view bytes);

}  // namespace osplotm::platform
