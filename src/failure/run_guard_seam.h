// The tests' way into guarded_run (run_guard.h); no code of the product
// includes this but run_guard.cc.
#pragma once

namespace osplotm {

// `hook` runs once the run has taken the terminal, before body (nullptr:
// none), so that a signal can come in that window.
void set_start_up_hook(void (*hook)());

}  // namespace osplotm
