#include "run/completion.h"

#include "console/console.h"
#include "panel/colours.h"
#include "panel/panel.h"
#include "panel/panel_fields.h"
#include "state/product.h"

namespace osplotm {
namespace {

// Covers the whole of "One Moment Please ......".
constexpr std::string_view success_text = "Successful ......        ";
// Every file the run wrote.
constexpr std::string_view written_files = "*.BBS";

constexpr int wait_for_key_seconds = 5;

// Where the cursor is left for whatever comes next: the first column of the
// chart's last row.
constexpr int final_cursor_row = chart_area.last_row;
constexpr int final_cursor_column = 1;

}  // namespace

void show_completion() {
  set_colour(colour::blinking(colour::light_cyan), colour::black);
  place_cursor(message_line.row, message_line.column, 0);
  put_text(success_text);

  show_in_file_field(written_files);

  // The spinner's cells back to the title box's blue.
  set_colour(colour::light_grey, colour::blue);
  for (int row = spinner_area.row; row <= spinner_area.last_row; ++row) {
    place_cursor(row, spinner_area.column, 0);
    put_text(repeat_char(spinner_area.width(), " "));
  }
  set_colour(colour::light_grey, colour::black);

  for (int beep_count = 0; beep_count < beeps; ++beep_count) beep();
  wait_seconds(wait_for_key_seconds);

  // Without the third argument: the cursor stays hidden until the end.
  place_cursor(final_cursor_row, final_cursor_column);
}

}  // namespace osplotm
