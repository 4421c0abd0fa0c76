// The top of the run: the only place that catches run-time errors and the
// end of the process.
#pragma once

namespace osplotm {

// Catches the end and job-control signals (a stop gives the terminal back,
// going on takes it again), then sets up the console's output for the real
// standard output and the keyboard of the controlling terminal, then runs
// body. A
// run-time error goes to fatal_error; end_process (or a body that returns,
// status 0) ends the run. Then every channel is closed quietly, the screen
// finished (cursor shown, colours reset), the terminal's modes restored and
// the signals put back. Returns the exit status.
int guarded_run(void (*body)());

}  // namespace osplotm
