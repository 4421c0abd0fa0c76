// Where the console's screen goes. On a terminal the model is shown with
// VT/ANSI sequences, refreshed at most about 60 times a second while the
// run works, and then only when the terminal has taken the last refresh;
// always, and whole, before a wait, a beep, the key prompt and the end;
// otherwise the texts written go to standard output as plain CP437 bytes,
// each line end CR LF. Also where the end signals are noticed, and where the
// screen is painted again after the job was stopped and went on or the
// terminal was resized.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console_renderer.h"
#include "platform/signals.h"
#include "platform/standard_streams.h"

namespace osplotm {

class Console;

class ConsoleOutput {
 public:
  explicit ConsoleOutput(platform::StandardStreams& streams);

  bool to_terminal() const { return to_terminal_; }
  // Standard input and standard output both terminals.
  bool interactive() const { return interactive_; }

  // From the console, as it writes: the bytes of a text and the line ends.
  void text(std::string_view bytes) {
    if (!to_terminal_) add_bytes(bytes);
  }
  void line_end() {
    if (!to_terminal_) add_bytes("\r\n");
  }
  // From the console, after one operation in 64, and from the waits: ends
  // the process on an end signal, else repaints after the job went on, else
  // refreshes when one is due.
  void poll(Console& model) {
    if (platform::caught_signal() != 0) end_for_signal();
    if (platform::repaint_requested()) repaint(model);
    refresh_if_due(model);
  }
  // The whole screen sent again, as if the terminal showed nothing known.
  void repaint(Console& model);

  // Shows everything now: the model's changes on a terminal (the whole
  // screen when the job went on after a stop), the waiting bytes otherwise.
  void refresh(Console& model);
  // From now on the terminal, when it has fewer rows than the screen, shows
  // the rows down to the model's cursor: a run-time error's report and its
  // prompt, written from wherever the cursor stood, stay in sight.
  void keep_cursor_in_view() { keep_cursor_in_view_ = true; }

  // A line shown beside the screen, changing no cell of it (a console
  // window's title), while a wait lasts; cleared, what was there comes back.
  // Nowhere on a host without such a place.
  void show_status(std::string_view line) { streams_.show_status(line); }
  void clear_status() { streams_.clear_status(); }

  // The bell, in order with what came before it.
  void bell(Console& model);
  // The end of the run: everything shown; on a terminal the cursor shown on
  // a fresh line below the screen's contents, auto-wrap on again and the
  // colours reset.
  void finish(Console& model);

 private:
  void add_bytes(std::string_view bytes);
  void refresh_if_due(Console& model);
  void render(Console& model);
  void write_pending();
  void measure_terminal();
  void forget_terminal();
  void update_reset_sequence(int fresh_row);
  void follow_the_cursor(const Console& model);
  [[noreturn]] static void end_for_signal();

  platform::StandardStreams& streams_;
  bool to_terminal_;
  bool interactive_;
  std::string pending_;
  ConsoleRenderer renderer_;
  std::int64_t last_refresh_ms_;
  int kept_fresh_row_ = 0;  // the row the kept reset sequence goes to
  bool keep_cursor_in_view_ = false;
};

}  // namespace osplotm
