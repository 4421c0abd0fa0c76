// The end of the process. Whatever ends the run (success, a foreseen failure,
// a run-time error, a signal) goes through end_process, which unwinds to the
// top of the run; the top closes the channels, restores the terminal and
// leaves with the status.
#pragma once

namespace osplotm {

struct ProcessEnd {
  int status;
};

[[noreturn]] inline void end_process(int status) {
  throw ProcessEnd{status};
}

// An end signal n ends the run with status 128 + n; no other end gives a
// status from 129 to 192. The signal that ended a run with `status`, 0 when
// none did.
inline constexpr int status_for_signal(int signal) {
  return 128 + signal;
}
inline constexpr int signal_that_ended(int status) {
  return status > 128 && status <= 128 + 64 ? status - 128 : 0;
}

}  // namespace osplotm
