/*
 * Puts texts, line ends and scrolling into the cell model, marks the rows that changed and passes
 * bytes, refreshes and bells to an output when one is attached. The inline put_text handles a text
 * that fits; the others reach put_text_across_rows, which splits them into rows and lets line_end
 * step down or scroll. Writing operations finish with after_operation, so a long run of writes
 * still gets the output polled.
 */
#include "console/console.h"

#include <algorithm>
#include <cstddef>

#include "console/console_output.h"
#include "console/console_wait.h"

namespace osplotm {
namespace {

constexpr int text_area_last_row = 24;
constexpr std::uint32_t all_rows = (1u << Console::rows) - 1;

constexpr std::uint32_t row_bit(int row) {
  return 1u << (row - 1);
}

}  // namespace

constinit Console program_console;

void Console::clear_screen() {
  for (auto& row : cells_) row.fill(Cell{' ', attribute_});
  changed_rows_ = all_rows;
  cursor_row_ = 1;
  cursor_column_ = 1;
  after_operation();
}

void Console::attach_output(ConsoleOutput* output) {
  output_ = output;
  // A plain stream needs the bytes of each text, so this flag keeps put_text off its inline path,
  // which stores cells only.
  texts_to_output_ = output != nullptr && !output->to_terminal();
  operations_until_poll_ = operations_per_poll;
}

// A text that does not fit in the rest of the row starts on the next one,
// unless it already starts in column 1; column 81 means the next character
// goes to the next row.
void Console::put_text_across_rows(std::string_view text) {
  if (text.size() > static_cast<std::size_t>(columns + 1 - cursor_column_) && cursor_column_ != 1) {
    line_end();
  }
  while (!text.empty()) {
    // Column 81 leaves no room: without this step count would be 0 and the loop would not end. It
    // is reached when a row has been filled and text is left.
    if (cursor_column_ == columns + 1) line_end();
    const auto room = static_cast<std::size_t>(columns + 1 - cursor_column_);
    const std::size_t count = std::min(room, text.size());
    store_cells(&cells_[cursor_row_ - 1][cursor_column_ - 1], text.substr(0, count), attribute_);
    changed_rows_ |= row_bit(cursor_row_);
    if (output_ != nullptr) output_->text(text.substr(0, count));
    cursor_column_ += static_cast<int>(count);
    text.remove_prefix(count);
  }
  after_operation();
}

void Console::put_line(std::string_view text) {
  put_text(text);
  line_end();
  after_operation();
}

void Console::show_now() {
  if (output_ != nullptr) output_->refresh(*this);
}

void Console::beep() {
  if (output_ != nullptr) output_->bell(*this);
}

void Console::wait_seconds(std::int32_t seconds) {
  if (output_ != nullptr) output_->refresh(*this);
  wait_for_key_or_time(seconds);
}

void Console::poll_output() {
  // Set again before the poll, because after_operation acts only on exactly 0 and would otherwise
  // count on below it.
  operations_until_poll_ = operations_per_poll;
  output_->poll(*this);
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
  // The bit of row 25 minus 1 sets bits 0 to 23, so rows 1 to 24 are marked and row 25 is not.
  changed_rows_ |= row_bit(text_area_last_row + 1) - 1;
}

Text repeat_char(int count, std::string_view text, const Where& where) {
  if (text.empty() || count < 0) raise_error(error::illegal_function_call, where);
  return Text(static_cast<std::size_t>(count), text.front());
}

Text char_from_code(int code, const Where& where) {
  if (code < 0 || code > 255) raise_error(error::illegal_function_call, where);
  return Text(1, static_cast<char>(code));
}

}  // namespace osplotm
