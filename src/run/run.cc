#include "run/run.h"

#include "failure/run_guard.h"
#include "panel/panel.h"
#include "runtime/process_end.h"
#include "split/splitter.h"
#include "state/program_state.h"

namespace osplotm {
namespace {

// Each step runs once, in this order; a failure in any of them ends the
// process from where it happens.
void run_sequence() {
  set_start_state();
  draw_panel();
  load_configuration();
  split_display_file();
  show_completion();
  end_process(0);
}

}  // namespace

int run_program() {
  return guarded_run(run_sequence);
}

}  // namespace osplotm
