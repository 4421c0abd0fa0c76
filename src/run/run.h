// The run from start to exit.
#pragma once

namespace osplotm {

void load_configuration();
void show_completion();

// The whole run; gives the exit status.
int run_program();

}  // namespace osplotm
