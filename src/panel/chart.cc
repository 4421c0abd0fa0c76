#include "panel/chart.h"

#include <array>
#include <cstdint>

#include "console/console.h"
#include "panel/colours.h"
#include "panel/panel_fields.h"
#include "state/program_state.h"

namespace osplotm {
namespace {

constexpr int bar_count = 11;
using BarTops = std::array<std::int16_t, bar_count>;

// The top row of each bar, five presets shown in a cycle. Each is the one
// before moved one bar to the left; after the fifth the picture jumps back.
constexpr std::array<BarTops, 5> bar_top_presets = {{
    {19, 14, 15, 21, 13, 20, 17, 15, 18, 16, 13},
    {14, 15, 21, 13, 20, 17, 15, 18, 16, 13, 19},
    {15, 21, 13, 20, 17, 15, 18, 16, 13, 19, 14},
    {21, 13, 20, 17, 15, 18, 16, 13, 19, 14, 15},
    {13, 20, 17, 15, 18, 16, 13, 19, 14, 15, 21},
}};

// Three cells wide each, on black.
struct Bar {
  int column;  // the first of its three columns
  int colour;
};
constexpr std::array<Bar, bar_count> bars = {{
    {9, colour::light_green},
    {15, colour::light_cyan},
    {21, colour::light_red},
    {27, colour::yellow},
    {33, colour::white},
    {39, colour::light_green},
    {45, colour::light_cyan},
    {51, colour::light_red},
    {57, colour::yellow},
    {63, colour::white},
    {69, colour::light_green},
}};
constexpr int bar_width = 3;

// Row r stands for 10 x (22 - r) percent: row 12 is 100 %, row 22 the base
// line at 0 %.
constexpr int top_row = chart_area.row;
constexpr int base_row = chart_area.last_row;
constexpr int axis_column = 8;
constexpr int plot_column = axis_column + 1;
constexpr int plot_width = chart_area.last_column - plot_column + 1;  // columns 9 to 73
static_assert(bars.back().column + bar_width - 1 < chart_area.last_column);

constexpr int axis_top = 0xC2;     // ┬
constexpr int axis_cross = 0xC5;   // ┼
constexpr int axis_corner = 0xC0;  // └
constexpr int base_line = 0xC4;    // ─
constexpr int light_shade = 0xB0;  // ░

int percent_of_row(int row) {
  return 10 * (base_row - row);
}

// "100%" from column 3, "90%" to "10%" from column 4, "0%" from column 5: all
// end in column 6.
void draw_scale_labels() {
  set_colour(colour::white, colour::black);
  place_cursor(top_row, chart_area.column, 0);
  put_text("100%");
  // The texts of a frame are made once, here and below: a frame is drawn
  // after every copied line.
  static const std::array<Text, base_row - top_row - 1> labels = [] {
    std::array<Text, base_row - top_row - 1> texts;
    for (int row = top_row + 1; row < base_row; ++row) {
      texts[row - top_row - 1] =
          concat(trim_left(number_text(static_cast<std::int16_t>(percent_of_row(row)))), "%");
    }
    return texts;
  }();
  for (int row = top_row + 1; row < base_row; ++row) {
    place_cursor(row, chart_area.column + 1, 0);
    put_line(labels[row - top_row - 1]);
  }
  place_cursor(base_row, chart_area.column + 2, 0);
  put_text("0%");
}

void draw_axis() {
  static const Text top = char_from_code(axis_top);
  static const Text cross = char_from_code(axis_cross);
  static const Text corner = char_from_code(axis_corner);
  set_colour(colour::light_blue, colour::black);
  place_cursor(top_row, axis_column, 0);
  put_text(top);
  for (int row = top_row + 1; row < base_row; ++row) {
    place_cursor(row, axis_column, 0);
    put_text(cross);
  }
  place_cursor(base_row, axis_column, 0);
  put_text(corner);
}

// Repaints the plot with dashes, which wipes the bars of the frame before.
void draw_grid_and_base_line() {
  static const Text grid = repeat_char(plot_width, "-");
  static const Text base = repeat_char(plot_width, char_from_code(base_line));
  for (int row = top_row; row < base_row; ++row) {
    place_cursor(row, plot_column, 0);
    put_text(grid);
  }
  place_cursor(base_row, plot_column, 0);
  put_text(base);
}

void draw_bars() {
  static const Text shades = repeat_char(bar_width, char_from_code(light_shade));
  for (int k = 0; k < bar_count; ++k) {
    set_colour(bars[k].colour, colour::black);
    for (int row = base_row - 1; row >= state.bar_tops[k]; --row) {
      place_cursor(row, bars[k].column, 0);
      put_text(shades);
    }
  }
}

}  // namespace

void chart_step() {
  state.bar_tops = bar_top_presets[state.chart_preset - 1];
  draw_chart_frame();
  state.chart_preset = state.chart_preset + 1;
  if (state.chart_preset == 6) state.chart_preset = 1;
}

void draw_chart_frame() {
  draw_scale_labels();
  draw_axis();
  draw_grid_and_base_line();
  draw_bars();
}

}  // namespace osplotm
