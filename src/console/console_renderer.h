// Turns the screen model into VT/ANSI sequences for a terminal, sending only
// the cells that differ from what the terminal already shows. The terminal
// never wraps or scrolls while the run has it: auto-wrap is off, and no
// cell outside the terminal's size is sent, so a smaller terminal shows the
// top-left part of the screen with every cell in its place.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/console.h"

namespace osplotm {

class ConsoleRenderer {
 public:
  // The terminal's rows and columns as they are now; 0 or less for a size
  // not known, taken as 25 and 80. A new size counts from the next render.
  void set_terminal_size(int rows, int columns);

  // The screen's row shown on the terminal's first row: 1 (the top-left
  // part) unless a terminal with fewer rows is to show a lower part, such as
  // the rows of a run-time error's report and its prompt. A change sends
  // the whole terminal again.
  void show_from_row(int top);
  int top_row() const { return top_row_; }
  int rows_shown() const { return rows_shown_; }

  // Appends to out what brings the terminal to the model: the cells of the
  // rows marked in `changed_rows` that differ from what it shows, then the
  // cursor (placed at the model's, column 81 shown in 80; hidden or shown
  // as cursor_visible says). Until a cell has been sent once the terminal
  // keeps what it showed before the run. The first render of all scrolls
  // the terminal's earlier lines into its scrollback first.
  void render(const Console& model, std::uint32_t changed_rows, std::string& out);

  static constexpr std::uint32_t all_rows = (1u << Console::rows) - 1;

  // From now on nothing of what the terminal shows is known (its cells,
  // colours, cursor, modes): the next render sends every cell of every row,
  // and on a terminal larger than the screen blanks what lies outside it.
  void forget_terminal();

  // The last sequences of the run: the cursor shown at column 1 of a fresh
  // line below everything shown (the terminal scrolls one line when there
  // is none left), auto-wrap on again and the colours reset (SGR 0 last).
  // The cells stay as drawn.
  void render_end(const Console& model, std::string& out);

  // The row of that fresh line, a row of the screen: the model's cursor row when the cursor
  // stands in column 1 below everything shown, else the row after both the
  // last row showing anything and the cursor's row (up to 26).
  static int fresh_line_row(const Console& model);
  // What render_end sends after the last cells, for the fresh line on `row`.
  std::string end_sequence(int row) const;

 private:
  static constexpr std::uint32_t unknown = 0xFFFFFFFF;  // no byte pair makes it

  void move_to(int row, int column, std::string& out);
  void use_attribute(std::uint8_t attribute, std::string& out);
  void place_cursor(const Console& model, std::string& out);
  bool cheaper_to_rewrite(const Console& model, int row, int column) const;
  void blank_outside_the_screen(std::string& out);

  // What the terminal shows: code | attribute << 8 per cell, or unknown.
  std::array<std::array<std::uint32_t, Console::columns>, Console::rows> shown_ = [] {
    std::array<std::array<std::uint32_t, Console::columns>, Console::rows> cells;
    for (auto& row : cells) row.fill(unknown);
    return cells;
  }();
  std::uint32_t shown_attribute_ = unknown;
  int terminal_row_ = 0;  // 0: where the terminal's cursor is, is not known
  int terminal_column_ = 0;
  int cursor_shown_ = -1;              // -1 not known, else 0 hidden, 1 shown
  std::uint32_t rows_to_send_ = 0;     // rows the next render sends as if changed
  int terminal_rows_ = Console::rows;  // the terminal's size
  int terminal_columns_ = Console::columns;
  int rows_shown_ = Console::rows;  // of the screen, those the terminal has
  int columns_shown_ = Console::columns;
  int top_row_ = 1;              // the screen's row on the terminal's first row
  bool started_ = false;         // the first render has been made
  bool wrap_off_ = false;        // auto-wrap is known to be off
  bool outside_unknown_ = true;  // what lies outside the screen is not known
};

// The SGR sequence of a PC attribute byte: "\x1b[0;5;94;41m" for blinking
// light blue on red. Black is sent as a colour like any other.
std::string sgr_of_attribute(std::uint8_t attribute);

}  // namespace osplotm
