#include "failure/fatal_error.h"

#include <new>
#include <string>

#include "common/process_end.h"
#include "console/console.h"
#include "console/console_output.h"
#include "failure/diagnostic.h"
#include "files/text_channel.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/signals.h"

namespace osplotm {
namespace {

constexpr std::string_view module_field = "OSPLOTM ";  // eight characters
constexpr std::string_view prompt = "Hit any key to return to system";
// Lets a key already on its way land before the buffer is emptied.
constexpr int pause_before_prompt_ms = 100;

void refresh_console() {
  if (console().output() != nullptr) console().output()->refresh(console());
}

bool interactive() {
  const ConsoleOutput* output = console().output();
  return output != nullptr && output->interactive() && platform::keyboard().present();
}

// An end signal that came before the prompt, or while it waits, ends the
// run by that signal: no key is needed.
void end_on_signal() {
  if (platform::caught_signal() != 0) end_process(status_for_signal(platform::caught_signal()));
}

// The diagnostic line beside the screen while the prompt waits: a window
// that closes with the key (a program started from Explorer) tells what to
// fix before it. What was there comes back however the wait ends.
class StatusWhileWaiting {
 public:
  explicit StatusWhileWaiting(const std::string& line) {
    if (!line.empty()) console().output()->show_status(line);
  }
  ~StatusWhileWaiting() { console().output()->clear_status(); }
  StatusWhileWaiting(const StatusWhileWaiting&) = delete;
  StatusWhileWaiting& operator=(const StatusWhileWaiting&) = delete;
};

// A key read without echo, with nothing typed before it counting and
// nothing of it left behind.
void prompt_for_key(const std::string& diagnostic) {
  put_line("");
  put_text(prompt);
  refresh_console();
  const StatusWhileWaiting status(diagnostic);
  platform::pause_milliseconds(pause_before_prompt_ms);
  end_on_signal();
  platform::keyboard().discard_waiting();
  platform::keyboard().read_key();
  end_on_signal();
  platform::keyboard().discard_waiting();
  put_line("");
}

}  // namespace

std::string fatal_error_report(int number, const Where& where) {
  std::string line = error_text(number);
  line += " in ";
  line += "module ";
  line += module_field;
  line += " at address ";
  line += location_text(where);
  return line;
}

// The report starts at the cursor: on a terminal through the screen model,
// with its wrapping and scrolling; otherwise as bytes on standard output.
// The diagnostic line is made after it: when memory has run out, what is
// left goes to the report first, and a line that finds none is not told.
void fatal_error(int number, const Where& where) {
  if (console().output() != nullptr) console().output()->keep_cursor_in_view();
  put_line("");
  put_line(fatal_error_report(number, where));
  refresh_console();
  std::string diagnostic;
  try {
    diagnostic = diagnostic_line(number);
    keep_for_standard_error(diagnostic);
  } catch (const std::bad_alloc&) {
  }
  close_all_quietly();
  end_on_signal();
  if (interactive()) prompt_for_key(diagnostic);
  end_process(255);
}

}  // namespace osplotm
