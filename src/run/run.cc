#include "run/run.h"

#include <string_view>
#include <vector>

#include "common/process_end.h"
#include "failure/diagnostic.h"
#include "failure/run_guard.h"
#include "panel/panel.h"
#include "platform/plain_output.h"
#include "platform/signals.h"
#include "run/arguments.h"
#include "run/check.h"
#include "run/completion.h"
#include "run/configuration.h"
#include "run/show_screens.h"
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
  tell_split_warnings();
  end_process(0);
}

}  // namespace

int run_program() {
  return guarded_run(run_sequence);
}

// An answered option is answered before anything of the run starts; other
// arguments are named in a warning and the run goes on as without them. A
// run that an end signal ended ends the process by that signal once all is
// given back, so that a calling script stops as for any other program.
int run_command_line(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const CommandLineAnswer answer = answer_arguments(arguments);
  if (answer.run) {
    // Told with the run's own lines, below everything the run shows: written
    // now it would stand where the panel is drawn, and a console's panel
    // paints over it.
    if (!answer.to_errors.empty()) {
      keep_for_standard_error(
          std::string_view(answer.to_errors).substr(0, answer.to_errors.size() - 1));
    }
    const int status = run_program();
    if (const int signal = signal_that_ended(status)) platform::end_by_signal(signal);
    return status;
  }
  if (answer.screens != ScreensWanted::none) {
    const int status = show_screens(answer.screens, answer.files);
    if (const int signal = signal_that_ended(status)) platform::end_by_signal(signal);
    return status;
  }
  if (answer.check) {
    const CheckResult checked = check_run();
    if (!platform::write_to_standard_output(checked.text)) {
      platform::write_to_standard_error("osplotm: cannot write to standard output\n");
      return 1;
    }
    return checked.status;
  }
  if (!platform::write_to_standard_output(answer.to_output)) {
    platform::write_to_standard_error("osplotm: cannot write to standard output\n");
    return 1;
  }
  platform::write_to_standard_error(answer.to_errors);
  return answer.status;
}

}  // namespace osplotm
