// The colour text screen of 80 columns by 25 rows, rows and columns counted
// from 1, with the bell and a timed wait that a key ends early.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/run_time_error.h"
#include "common/text.h"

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

  // Shows the model on the output now rather than at the next refresh, for a
  // screen that is to stay while the program does other work for a while.
  void show_now();

  // The top of the run attaches the output for the real standard output;
  // nullptr detaches it.
  void attach_output(ConsoleOutput* output);
  ConsoleOutput* output() const { return output_; }

  // Bit r - 1 is set when row r changed since the last clear_changed_rows().
  std::uint32_t changed_rows() const { return changed_rows_; }
  void clear_changed_rows() { changed_rows_ = 0; }

 private:
  // The output is polled after one operation in 64: it ends the run
  // when an end signal has come, or refreshes when a refresh is due.
  static constexpr int operations_per_poll = 64;

  void put_text_across_rows(std::string_view text);
  void line_end();
  void scroll_text_area();
  void after_operation() {
    if (output_ != nullptr && --operations_until_poll_ == 0) poll_output();
  }
  void poll_output();

  std::array<std::array<Cell, columns>, rows> cells_{};
  std::uint32_t changed_rows_ = 0;
  ConsoleOutput* output_ = nullptr;
  bool texts_to_output_ = false;  // the output takes the texts (not a terminal)
  int operations_until_poll_ = operations_per_poll;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  bool cursor_visible_ = false;
  std::uint8_t attribute_ = 0x07;
};

// The usual operations are done here, inline: the copy pass places the
// cursor, sets the colours and writes a text a few hundred times for every
// copied line.

// A background of 8 to 15 is taken as that value - 8.
inline void Console::set_colour(int foreground, int background, const Where& where) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
    raise_error(error::illegal_function_call, where);
  }
  const int blink = foreground >= 16 ? 0x80 : 0;
  attribute_ = static_cast<std::uint8_t>(blink | ((background & 7) << 4) | (foreground & 15));
  after_operation();
}

inline void Console::place_cursor(int row, int column, const Where& where) {
  if (row < 1 || row > rows || column < 1 || column > columns) {
    raise_error(error::illegal_function_call, where);
  }
  cursor_row_ = row;
  cursor_column_ = column;
  after_operation();
}

// Every argument is checked before anything changes.
inline void Console::place_cursor(int row, int column, int cursor_visible, const Where& where) {
  if (row < 1 || row > rows || column < 1 || column > columns ||
      (cursor_visible != 0 && cursor_visible != 1)) {
    raise_error(error::illegal_function_call, where);
  }
  cursor_visible_ = cursor_visible == 1;
  cursor_row_ = row;
  cursor_column_ = column;
  after_operation();
}

// Stores the characters of `text` with one attribute in consecutive cells.
inline void store_cells(Cell* cells, std::string_view text, std::uint8_t attribute) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    cells[i] = Cell{static_cast<std::uint8_t>(text[i]), attribute};
  }
}

// A text that fits in the rest of the row, and goes to no output of its own,
// is stored here; everything else (a move to the next row first, a text
// across rows, the bytes for a redirected standard output) in
// put_text_across_rows.
inline void Console::put_text(std::string_view text) {
  if (texts_to_output_ || text.size() > static_cast<std::size_t>(columns + 1 - cursor_column_)) {
    put_text_across_rows(text);
    return;
  }
  if (!text.empty()) {
    store_cells(&cells_[cursor_row_ - 1][cursor_column_ - 1], text, attribute_);
    changed_rows_ |= 1u << (cursor_row_ - 1);
    cursor_column_ += static_cast<int>(text.size());
  }
  after_operation();
}

// The program-wide console. It is made before anything runs (it needs no
// code to be made) and is reached without a call.
extern constinit Console program_console;
inline Console& console() {
  return program_console;
}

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
