// The run from start to exit.
#pragma once

namespace osplotm {

// The whole run; gives the exit status.
int run_program();
// The program from its command line (see arguments.h): without arguments
// the run; gives the exit status.
int run_command_line(int argc, char** argv);

}  // namespace osplotm
