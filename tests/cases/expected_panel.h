// The screens a run should leave, built with the program's own drawing code
// on the console's model: the panel after a split, the completion over it,
// the failure notice.
#pragma once

#include <string>

#include "cases/display_file_model.h"
#include "cases/texts.h"
#include "console/console.h"
#include "panel/chart.h"
#include "panel/panel.h"
#include "panel/spinner.h"
#include "state/program_state.h"

namespace osplotm::test {

// The panel as the run leaves it after splitting `source`: one spinner step
// per copied line, one chart frame per line without a pause, each file's
// name in file_field.
inline Console panel_after_splitting(const std::string& source) {
  console() = Console{};
  set_start_state();
  draw_panel();
  state.chart_preset = 1;
  const ExpectedSplit split = expected_split(source);
  for (std::size_t n = 1; n <= split.files.size(); ++n) {
    show_in_file_field("OSPLOT" + std::to_string(n) + ".BBS");
    for (const std::string& line : text_lines(split.files[n - 1])) {
      spinner_step();
      if (line.find("@PAUSE@") == std::string::npos) chart_step();
    }
  }
  return console();
}

// The completion state over it: the blinking success message, "*.BBS" in
// file_field, the spinner's cells blue again.
inline Console completed(Console screen) {
  screen.set_colour(16 + 11, 0);
  screen.place_cursor(7, 46, 0);
  screen.put_text(texts::success_message);
  screen.set_colour(15, 0);
  screen.place_cursor(6, 64, 0);
  screen.put_text("            ");
  screen.place_cursor(6, 64, 0);
  screen.put_text("*.BBS");
  screen.set_colour(7, 1);
  for (int row = 5; row <= 7; ++row) {
    screen.place_cursor(row, 33, 0);
    screen.put_text("       ");
  }
  return screen;
}

// The failure notice over the panel as it was drawn.
inline Console with_failure_notice() {
  console() = Console{};
  set_start_state();
  draw_panel();
  Console screen = console();
  screen.set_colour(16 + 12, 0);
  screen.place_cursor(6, 46, 0);
  screen.put_line(texts::error_label);
  screen.set_colour(14, 0);
  screen.place_cursor(7, 46, 0);
  screen.put_text(texts::log_pointer);
  return screen;
}

}  // namespace osplotm::test
