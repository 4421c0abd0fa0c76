#include "run/show_screens.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "common/process_end.h"
#include "console/console.h"
#include "console/console_output.h"
#include "failure/run_guard.h"
#include "platform/host.h"
#include "platform/host_errors.h"
#include "platform/keyboard.h"
#include "platform/plain_output.h"
#include "platform/signals.h"
#include "show/host_file.h"
#include "show/screen_text.h"

namespace osplotm {
namespace {

constexpr std::uint8_t prompt_attribute = 0x70;  // black on light grey
constexpr int escape_key = 0x1B;
// The longest look at the keyboard before the signals are looked at again.
constexpr int look_ms = 50;

// The screens being shown on the terminal, for the body of the run, and the
// row of the prompt: the bottom row of the screen, or of a terminal with
// fewer rows, so that it stays in sight.
const std::vector<FileScreens>* shown_files = nullptr;
int prompt_row = screen_rows;
int prompt_columns = screen_columns;

void draw_screen(const DisplayScreen& screen) {
  for (int row = 1; row <= screen_rows; ++row) {
    const auto& cells = screen.cells[row - 1];
    for (int column = 1; column <= screen_columns;) {
      const std::uint8_t attribute = cells[column - 1].attribute;
      int end = column;
      std::string run;
      while (end <= screen_columns && cells[end - 1].attribute == attribute) {
        run += static_cast<char>(cells[end - 1].code);
        ++end;
      }
      set_colour((attribute & 0x0F) + ((attribute & 0x80) != 0 ? 16 : 0), (attribute >> 4) & 7);
      place_cursor(row, column, 0);
      put_text(run);
      column = end;
    }
  }
  place_cursor(screen.cursor_row, screen.cursor_column, 0);
}

void draw_prompt(const std::string& name, std::size_t number, std::size_t count, bool last) {
  std::string prompt = " " + name + ", screen " + std::to_string(number) + " of " +
                       std::to_string(count) +
                       (last ? ": a key ends " : ": a key shows the next screen, q or Esc ends ");
  prompt.resize(std::min<std::size_t>(prompt.size(), prompt_columns));
  set_colour(prompt_attribute & 0x0F, prompt_attribute >> 4);
  place_cursor(prompt_row, 1, 0);
  put_text(prompt);
}

void end_on_signal() {
  if (platform::caught_signal() != 0) end_process(status_for_signal(platform::caught_signal()));
}

// The next key; meanwhile the screen is painted again when the job went on
// after a stop or the window was resized, as the run's waits do. -1
// without a keyboard.
int next_key() {
  platform::Keyboard& keys = platform::keyboard();
  if (!keys.present()) return -1;
  while (keys.waiting() == 0) {
    keys.wait_for_more_than(0, look_ms);
    end_on_signal();
    if (platform::repaint_requested()) console().output()->repaint(console());
  }
  const int key = keys.read_key();
  end_on_signal();
  return key;
}

// Whether the caller goes on to the next screen.
bool wait_at(const std::string& name, std::size_t number, std::size_t count, bool last) {
  draw_prompt(name, number, count, last);
  console().show_now();
  const int key = next_key();
  return key >= 0 && key != 'q' && key != 'Q' && key != escape_key;
}

void show_on_the_terminal() {
  const std::vector<FileScreens>& files = *shown_files;
  for (std::size_t f = 0; f < files.size(); ++f) {
    const FileScreens& file = files[f];
    for (std::size_t s = 0; s < file.screens.size(); ++s) {
      const DisplayScreen& screen = file.screens[s];
      const bool last = f + 1 == files.size() && s + 1 == file.screens.size();
      draw_screen(screen);
      if (!last || screen.paused) {
        const bool next = wait_at(file.name, s + 1, file.screens.size(), last);
        draw_screen(screen);  // the prompt gone again
        if (!next) return;
      }
    }
  }
}

// Whether standard output is a terminal; if so, where the prompt goes on it.
bool output_is_terminal() {
  const auto streams = platform::open_standard_streams();
  if (!streams->output_is_terminal()) return false;
  const platform::TerminalSize size = streams->output_terminal_size();
  prompt_row = size.rows > 0 ? std::min(size.rows, screen_rows) : screen_rows;
  prompt_columns = size.columns > 0 ? std::min(size.columns, screen_columns) : screen_columns;
  return true;
}

int write_out(const std::string& bytes) {
  if (platform::write_to_standard_output(bytes)) return 0;
  platform::write_to_standard_error("osplotm: cannot write to standard output\n");
  return 1;
}

}  // namespace

int show_screens(ScreensWanted wanted, std::span<const std::string> arguments) {
  std::vector<std::string> expanded;
  for (const std::string& argument : arguments) {
    const std::vector<std::string> matching = names_matching(argument);
    if (matching.empty()) {
      platform::write_to_standard_error("osplotm: no file matches '" + argument + "'\n");
      return 1;
    }
    expanded.insert(expanded.end(), matching.begin(), matching.end());
  }
  std::vector<FileScreens> files;
  for (const std::string& name : expanded) {
    std::string bytes;
    platform::HostError failure = 0;
    if (!read_host_file(name, bytes, failure)) {
      platform::write_to_standard_error("osplotm: cannot read '" + name +
                                        "': " + platform::host_error_text(failure) + "\n");
      return 1;
    }
    files.push_back({name, display_screens(bytes)});
  }
  if (wanted == ScreensWanted::html) return write_out(screens_as_html(files));
  if (!output_is_terminal()) return write_out(screens_as_text(files));
  shown_files = &files;
  const int status = guarded_run(show_on_the_terminal);
  shown_files = nullptr;
  return status;
}

}  // namespace osplotm
