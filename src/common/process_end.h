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

}  // namespace osplotm
