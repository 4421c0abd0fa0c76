#include "panel/panel.h"

#include <array>
#include <string_view>

#include "console/console.h"
#include "panel/colours.h"
#include "panel/panel_fields.h"
#include "state/program_state.h"

namespace osplotm {
namespace {

constexpr int double_quote = 34;
constexpr int light_shade = 0xB0;  // ░

constexpr std::string_view banner_words = "Another Fine Wildcat Utility";
// The banner is centred on the 80 columns: (80 - 30) / 2 = 25.
static_assert((Console::columns - (banner_words.size() + 2)) / 2 == banner_line.column);
static_assert(banner_line.width() == banner_words.size() + 2);

// Grey on the box's blue, from column 5 of the three inner rows.
constexpr int title_column = 5;
constexpr std::array<std::string_view, 3> title_lines = {
    "Ostraplot (Multi-File)",
    "Version 1.0  Revision A",
    "Kestrune Programming, Inc.",
};

constexpr std::string_view label_text = "Processing Graph: ";
constexpr std::string_view wait_text = "One Moment Please ......";

// The double frame stands one column inside the box: columns 3 and 41 of
// rows 4 and 8.
constexpr int frame_top = title_box.row;
constexpr int frame_bottom = title_box.last_row;
constexpr int frame_left = title_box.column + 1;
constexpr int frame_right = title_box.last_column - 1;

// Indexes into box_glyphs.
enum BoxGlyph { top_left, top_right, bottom_left, bottom_right, horizontal, vertical };

struct Corner {
  BoxGlyph glyph;
  int row;
  int column;
};
constexpr std::array<Corner, 4> corners = {{
    {top_left, frame_top, frame_left},
    {top_right, frame_top, frame_right},
    {bottom_left, frame_bottom, frame_left},
    {bottom_right, frame_bottom, frame_right},
}};

// The shadow falls one row below and two columns right of the box.
constexpr int shadow_column = title_box.last_column + 1;  // columns 43 and 44
constexpr int shadow_width = 2;
constexpr int shadow_row = title_box.last_row + 1;  // row 9, columns 4 to 44
constexpr int shadow_row_column = title_box.column + shadow_width;

void draw_banner() {
  set_colour(colour::light_green, colour::black);
  const Text quote = char_from_code(double_quote);
  place_cursor(banner_line.row, banner_line.column, 0);
  put_text(quote + Text(banner_words) + quote);
}

void draw_box_background() {
  set_colour(colour::light_grey, colour::blue);
  for (int row = title_box.row; row <= title_box.last_row; ++row) {
    place_cursor(row, title_box.column, 0);
    put_line(repeat_char(title_box.width(), " "));
  }
}

void draw_title_lines() {
  int row = title_box.row + 1;
  for (std::string_view line : title_lines) {
    place_cursor(row++, title_column, 0);
    put_line(line);
  }
}

void draw_frame() {
  set_colour(colour::light_blue, colour::blue);
  const auto& glyphs = state.box_glyphs;
  for (const Corner& corner : corners) {
    place_cursor(corner.row, corner.column, 0);
    put_text(glyphs[corner.glyph]);
  }
  const int inner_width = frame_right - frame_left - 1;
  for (int row : {frame_top, frame_bottom}) {
    place_cursor(row, frame_left + 1, 0);
    put_text(repeat_char(inner_width, glyphs[horizontal]));
  }
  for (int row = frame_top + 1; row < frame_bottom; ++row) {
    place_cursor(row, frame_left, 0);
    put_text(glyphs[vertical]);
    place_cursor(row, frame_right, 0);
    put_text(glyphs[vertical]);
  }
}

void draw_shadow() {
  set_colour(colour::blue, colour::black);
  const Text shade = char_from_code(light_shade);
  for (int row = title_box.row + 1; row <= title_box.last_row; ++row) {
    place_cursor(row, shadow_column, 0);
    put_line(repeat_char(shadow_width, shade));
  }
  place_cursor(shadow_row, shadow_row_column, 0);
  put_text(repeat_char(shadow_column + shadow_width - shadow_row_column, shade));
}

}  // namespace

void draw_panel() {
  set_colour(colour::light_grey, colour::black);
  clear_screen();
  draw_banner();
  draw_box_background();
  draw_title_lines();
  draw_frame();
  draw_shadow();

  set_colour(colour::light_magenta, colour::black);
  place_cursor(label_line.row, label_line.column, 0);
  put_text(label_text);

  set_colour(colour::blinking(colour::light_blue), colour::black);
  place_cursor(message_line.row, message_line.column, 0);
  put_line(wait_text);

  set_colour(colour::light_grey, colour::black);

  // The panel is whole: the terminal shows it now, not at the next refresh,
  // which comes only when the copy pass draws, after the source has been
  // read through once.
  console().show_now();
}

void show_in_file_field(std::string_view name) {
  set_colour(colour::white, colour::black);
  place_cursor(file_field.row, file_field.column, 0);
  put_text(repeat_char(file_field.width(), " "));
  place_cursor(file_field.row, file_field.column, 0);
  put_text(name);
}

}  // namespace osplotm
