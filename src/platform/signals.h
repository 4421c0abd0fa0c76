// The end signals (SIGINT, SIGTERM, SIGHUP): the handler only records which
// came; console operations and waits look at it and end the process with
// status 128 + the signal, so the top of the run can close the channels and
// restore the terminal. A second end signal ends the process at once.
#pragma once

#include <csignal>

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

}  // namespace osplotm::platform
