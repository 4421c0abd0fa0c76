/*
 * Keeps the screen as a grid of cells in memory and tells an attached output about each change.
 * Text goes into cells_ in the current colours, marks its row in changed_rows_ and is handed on
 * piece by piece; most operations then finish with after_operation(), which lets the output act on
 * the new state. Arguments are checked before the model changes, so a raised error leaves it as it
 * was. All drawing code shares the one object that console() returns.
 */
#include "runtime/console.h"

#include <algorithm>

#include "runtime/console_output.h"
#include "runtime/console_wait.h"

namespace osplotm {
namespace {

constexpr int text_area_last_row = 24;
constexpr std::uint32_t all_rows = (1u << Console::rows) - 1;

constexpr std::uint32_t row_bit(int row) {
  return 1u << (row - 1);
}

}  // namespace

Console& console() {
  static Console program_console;
  return program_console;
}

// The fresh object has no output, so one attached earlier is dropped and has to be attached again.
void reset_console() {
  console() = Console{};
}

// Blanks take the current attribute, so the screen fills with the current background. The colours
// and the cursor's visibility are kept.
void Console::clear_screen() {
  for (auto& row : cells_) row.fill(Cell{' ', attribute_});
  changed_rows_ = all_rows;
  cursor_row_ = 1;
  cursor_column_ = 1;
  after_operation();
}

// A background of 8 to 15 is taken as that value - 8.
void Console::set_colour(int foreground, int background, const Where& where) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
    raise_error(error::illegal_function_call, where);
  }
  // Foregrounds 16 to 31 are 0 to 15 blinking. Foreground 27 on background 1 gives 0x80 | 0x10 |
  // 0x0B = 0x9B; background 9 gives the same, as 9 & 7 is 1.
  const int blink = foreground >= 16 ? 0x80 : 0;
  attribute_ = static_cast<std::uint8_t>(blink | ((background & 7) << 4) | (foreground & 15));
  after_operation();
}

void Console::place_cursor(int row, int column, const Where& where) {
  if (row < 1 || row > rows || column < 1 || column > columns) {
    raise_error(error::illegal_function_call, where);
  }
  cursor_row_ = row;
  cursor_column_ = column;
  after_operation();
}

// Every argument is checked before anything changes.
void Console::place_cursor(int row, int column, int cursor_visible, const Where& where) {
  if (row < 1 || row > rows || column < 1 || column > columns ||
      (cursor_visible != 0 && cursor_visible != 1)) {
    raise_error(error::illegal_function_call, where);
  }
  // Set before the call below, so that the output sees the new visibility and position together in
  // one after_operation().
  cursor_visible_ = cursor_visible == 1;
  place_cursor(row, column, where);
}

// A text that does not fit in the rest of the row starts on the next one,
// unless it already starts in column 1; column 81 means the next character
// goes to the next row.
void Console::put_text(std::string_view text) {
  // From column 75 six cells remain: six characters stay on the row and leave the cursor at 81,
  // while seven start on the next row.
  if (text.size() > static_cast<std::size_t>(columns + 1 - cursor_column_) && cursor_column_ != 1) {
    line_end();
  }
  // Each pass fills at most the rest of one row. 100 characters from column 1 become 80 and then
  // 20, ending at column 21.
  while (!text.empty()) {
    if (cursor_column_ == columns + 1) line_end();
    const auto room = static_cast<std::size_t>(columns + 1 - cursor_column_);
    const std::size_t count = std::min(room, text.size());
    Cell* cell = &cells_[cursor_row_ - 1][cursor_column_ - 1];
    for (std::size_t i = 0; i < count; ++i) {
      cell[i] = Cell{static_cast<std::uint8_t>(text[i]), attribute_};
    }
    changed_rows_ |= row_bit(cursor_row_);
    // Sent before the cursor advances, so the model's cursor still stands where this piece starts.
    if (output_ != nullptr) output_->text(text.substr(0, count));
    cursor_column_ += static_cast<int>(count);
    text.remove_prefix(count);
  }
  after_operation();
}

void Console::put_line(std::string_view text) {
  put_text(text);
  // After exactly 80 characters from column 1 the cursor is at 81 and this is the only row change,
  // so no blank row follows.
  line_end();
  after_operation();
}

void Console::beep() {
  if (output_ != nullptr) output_->bell(*this);
}

void Console::wait_seconds(std::int32_t seconds) {
  if (output_ != nullptr) output_->refresh(*this);
  wait_for_key_or_time(seconds);
}

void Console::after_operation() {
  if (output_ != nullptr) output_->after_operation(*this);
}

// Rows 24 and 25 both end on row 24 with the text area scrolled; row 25 is
// never moved.
void Console::line_end() {
  if (output_ != nullptr) output_->line_end();
  cursor_column_ = 1;
  if (cursor_row_ >= text_area_last_row) {
    cursor_row_ = text_area_last_row;
    scroll_text_area();
  } else {
    ++cursor_row_;
  }
}

void Console::scroll_text_area() {
  std::move(cells_.begin() + 1, cells_.begin() + text_area_last_row, cells_.begin());
  cells_[text_area_last_row - 1].fill(Cell{' ', attribute_});
  // The bit of row 25 less one sets the 24 bits below it, which marks rows 1 to 24 and leaves row
  // 25 out.
  changed_rows_ |= row_bit(text_area_last_row + 1) - 1;
}

Text repeat_char(int count, std::string_view text, const Where& where) {
  if (text.empty() || count < 0) raise_error(error::illegal_function_call, where);
  return Text(static_cast<std::size_t>(count), text.front());
}

Text char_from_code(int code, const Where& where) {
  if (code < 0 || code > 255) raise_error(error::illegal_function_call, where);
  // Codes above 127 may be negative as char; put_text() casts them back to the same 0 to 255.
  return Text(1, static_cast<char>(code));
}

}  // namespace osplotm
