// The colour text screen of 80 columns by 25 rows, rows and columns counted
// from 1, with the bell and a timed wait that a key ends early.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "runtime/run_time_error.h"
#include "runtime/text.h"

namespace osplotm {

class ConsoleOutput;

struct Cell {
  std::uint8_t code = ' ';
  std::uint8_t attribute = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The screen model: cells, cursor, cursor_visible and the current colours.
// It knows nothing of the terminal; what it shows goes out through the
// console's output (see console_output.h). Without an output it works
// off-screen: the model only, no bell, and waits on platform::keyboard()
// and platform::clock() (no keyboard until the top of the run sets one).
class Console {
 public:
  static constexpr int rows = 25;
  static constexpr int columns = 80;

  void clear_screen();
  void set_colour(int foreground, int background, const Where& where = Where::current());
  void place_cursor(int row, int column, const Where& where = Where::current());
  void place_cursor(int row, int column, int cursor_visible, const Where& where = Where::current());
  void put_text(std::string_view text);
  void put_line(std::string_view text);
  void beep();
  void wait_seconds(std::int32_t seconds);

  const Cell& cell(int row, int column) const { return cells_[row - 1][column - 1]; }
  int cursor_row() const { return cursor_row_; }
  int cursor_column() const { return cursor_column_; }  // 1 to 81
  bool cursor_visible() const { return cursor_visible_; }
  std::uint8_t attribute() const { return attribute_; }

  // The top of the run attaches the output for the real standard output;
  // nullptr detaches it.
  void attach_output(ConsoleOutput* output) { output_ = output; }
  ConsoleOutput* output() const { return output_; }

  // Bit r - 1 is set when row r changed since the last clear_changed_rows().
  std::uint32_t changed_rows() const { return changed_rows_; }
  void clear_changed_rows() { changed_rows_ = 0; }

 private:
  void line_end();
  void scroll_text_area();
  void after_operation();

  std::array<std::array<Cell, columns>, rows> cells_{};
  std::uint32_t changed_rows_ = 0;
  ConsoleOutput* output_ = nullptr;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  bool cursor_visible_ = false;
  std::uint8_t attribute_ = 0x07;
};

// The program-wide console.
Console& console();
// Makes the program-wide console a fresh one, as at the start of a run.
void reset_console();

// The console operations as the drawing code calls them, on console().
inline void clear_screen() {
  console().clear_screen();
}
inline void set_colour(int foreground, int background, const Where& where = Where::current()) {
  console().set_colour(foreground, background, where);
}
inline void place_cursor(int row, int column, const Where& where = Where::current()) {
  console().place_cursor(row, column, where);
}
inline void place_cursor(int row, int column, int cursor_visible,
                         const Where& where = Where::current()) {
  console().place_cursor(row, column, cursor_visible, where);
}
inline void put_text(std::string_view text) {
  console().put_text(text);
}
inline void put_line(std::string_view text) {
  console().put_line(text);
}
inline void beep() {
  console().beep();
}
inline void wait_seconds(std::int32_t seconds) {
  console().wait_seconds(seconds);
}

// count copies of the first character of text; empty for count 0. An empty
// text or a negative count is error 5.
Text repeat_char(int count, std::string_view text, const Where& where = Where::current());
// The one character whose code is given (0 to 255, else error 5).
Text char_from_code(int code, const Where& where = Where::current());

}  // namespace osplotm
