#include "failure/run_guard.h"

#include <memory>
#include <new>

#include "common/process_end.h"
#include "common/run_time_error.h"
#include "console/console.h"
#include "console/console_output.h"
#include "failure/diagnostic.h"
#include "failure/fatal_error.h"
#include "failure/run_guard_seam.h"
#include "files/text_channel.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/plain_output.h"
#include "platform/signals.h"

namespace osplotm {
namespace {

void (*start_up_hook)() = nullptr;

// The signals are caught first, before the terminal is touched: one that
// comes while the keyboard takes the terminal is noticed, and the terminal
// put back.
struct CaughtSignals {
  CaughtSignals() { platform::catch_end_signals(); }
  ~CaughtSignals() { platform::release_end_signals(); }
  CaughtSignals(const CaughtSignals&) = delete;
  CaughtSignals& operator=(const CaughtSignals&) = delete;
};

std::unique_ptr<platform::Keyboard> take_the_terminal() {
  std::unique_ptr<platform::Keyboard> keyboard = platform::open_terminal_keyboard();
  if (start_up_hook != nullptr) start_up_hook();
  return keyboard;
}

// What the run borrows from the host, given back in reverse order however
// the run ends (an unforeseen exception included).
class HostSetup {
 public:
  HostSetup()
      : streams_(platform::open_standard_streams()),
        keyboard_(take_the_terminal()),
        output_(*streams_) {
    platform::set_keyboard(keyboard_.get());
    console().attach_output(&output_);
  }
  ~HostSetup() {
    output_.finish(console());
    console().attach_output(nullptr);
    platform::set_keyboard(nullptr);
    keyboard_.reset();  // the terminal's modes back
  }
  HostSetup(const HostSetup&) = delete;
  HostSetup& operator=(const HostSetup&) = delete;

 private:
  CaughtSignals signals_;
  std::unique_ptr<platform::StandardStreams> streams_;
  std::unique_ptr<platform::Keyboard> keyboard_;
  ConsoleOutput output_;
};

// A signal that came while the run took the terminal ends it before
// anything is drawn.
int run_to_its_end(void (*body)()) {
  try {
    try {
      if (platform::caught_signal() != 0) {
        end_process(status_for_signal(platform::caught_signal()));
      }
      body();
    } catch (const RunTimeError& raised) {
      fatal_error(raised.number, raised.where);
    } catch (const std::bad_alloc&) {
      fatal_error(error::out_of_memory, Where::current());
    }
  } catch (const ProcessEnd& end) {
    return end.status;
  }
  return 0;
}

}  // namespace

void set_start_up_hook(void (*hook)()) {
  start_up_hook = hook;
}

// What the run has to tell on standard error comes at its very end, once
// the terminal is given back: its modes restored, the cursor at the start of
// a fresh line below everything the run showed (after the report's key
// prompt, when there was one). On a terminal the lines come below the
// screen, which stays the run's own; 2>FILE keeps them apart.
int guarded_run(void (*body)()) {
  int status = 0;
  {
    HostSetup host;
    status = run_to_its_end(body);
    close_all_quietly();
  }
  const std::string told = take_kept_lines();
  if (!told.empty()) platform::write_to_standard_error(told);
  return status;
}

}  // namespace osplotm
