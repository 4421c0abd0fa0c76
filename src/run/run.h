// The run from start to exit.
#pragma once

namespace osplotm {

void load_configuration();
// The configuration's pairs read into the program state, the last pair
// winning (a byte-order mark before the first line skipped).
void read_configuration_pairs();
void show_completion();

// The whole run; gives the exit status.
int run_program();
// The program from its command line (see arguments.h): without arguments
// the run; gives the exit status.
int run_command_line(int argc, char** argv);

}  // namespace osplotm
