#include "console/console_renderer.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/pc_colours.h"

namespace osplotm {
namespace {

using platform::pc_to_ansi;

constexpr std::string_view hide_cursor = "\x1b[?25l";
constexpr std::string_view show_cursor = "\x1b[?25h";
constexpr std::string_view reset_colours = "\x1b[0m";
constexpr std::string_view wrap_off = "\x1b[?7l";
constexpr std::string_view wrap_on = "\x1b[?7h";
constexpr std::string_view erase_to_line_end = "\x1b[K";
constexpr std::string_view erase_below = "\x1b[J";

// A cell shows nothing when it holds a blank on black: what the clearing
// left, or the blank glyphs of codes 0 and 255.
bool shows_something(const Cell& cell) {
  const bool blank = cell.code == ' ' || cell.code == 0x00 || cell.code == 0xFF;
  return !blank || (cell.attribute & 0x70) != 0;
}

void append_number(int number, std::string& out) {
  if (number >= 10) append_number(number / 10, out);
  out += static_cast<char>('0' + number % 10);
}

std::uint32_t packed(const Cell& cell) {
  return cell.code | static_cast<std::uint32_t>(cell.attribute) << 8;
}

}  // namespace

std::string sgr_of_attribute(std::uint8_t attribute) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  std::string sgr = "\x1b[0;";
  if (attribute & 0x80) sgr += "5;";
  append_number(foreground < 8 ? 30 + pc_to_ansi[foreground] : 90 + pc_to_ansi[foreground - 8],
                sgr);
  sgr += ';';
  append_number(40 + pc_to_ansi[background], sgr);
  sgr += 'm';
  return sgr;
}

void ConsoleRenderer::move_to(int row, int column, std::string& out) {
  if (row == terminal_row_ && column == terminal_column_) return;
  out += "\x1b[";
  append_number(row, out);
  out += ';';
  append_number(column, out);
  out += 'H';
  terminal_row_ = row;
  terminal_column_ = column;
}

void ConsoleRenderer::use_attribute(std::uint8_t attribute, std::string& out) {
  if (shown_attribute_ == attribute) return;
  out += sgr_of_attribute(attribute);
  shown_attribute_ = attribute;
}

// A few unchanged cells between two changed ones, in the colours already
// set, cost fewer bytes written again than a cursor placement.
bool ConsoleRenderer::cheaper_to_rewrite(const Console& model, int row, int column) const {
  constexpr int longest_gap = 4;
  if (row - top_row_ + 1 != terminal_row_ || column != terminal_column_) return false;
  const auto& shown_row = shown_[row - 1];
  for (int next = column; next <= columns_shown_ && next < column + longest_gap + 1; ++next) {
    const Cell& cell = model.cell(row, next);
    if (cell.attribute != shown_attribute_ || platform::cp437_utf8(cell.code).size() > 1) {
      return false;
    }
    if (shown_row[next - 1] != packed(cell)) return true;
  }
  return false;
}

void ConsoleRenderer::set_terminal_size(int rows, int columns) {
  terminal_rows_ = rows > 0 ? rows : Console::rows;
  terminal_columns_ = columns > 0 ? columns : Console::columns;
  rows_shown_ = std::min(terminal_rows_, Console::rows);
  columns_shown_ = std::min(terminal_columns_, Console::columns);
  top_row_ = std::min(top_row_, Console::rows - rows_shown_ + 1);
}

void ConsoleRenderer::show_from_row(int top) {
  top = std::clamp(top, 1, Console::rows - rows_shown_ + 1);
  if (top == top_row_) return;
  top_row_ = top;
  forget_terminal();
}

void ConsoleRenderer::forget_terminal() {
  for (auto& row : shown_) row.fill(unknown);
  shown_attribute_ = unknown;
  terminal_row_ = 0;
  terminal_column_ = 0;
  cursor_shown_ = -1;
  rows_to_send_ = all_rows;
  wrap_off_ = false;
  outside_unknown_ = true;
}

// On a terminal larger than the screen, what lies right of it and below it
// is blanked in the terminal's own colours.
void ConsoleRenderer::blank_outside_the_screen(std::string& out) {
  if (terminal_columns_ <= Console::columns && terminal_rows_ <= Console::rows) return;
  out += reset_colours;
  shown_attribute_ = unknown;
  if (terminal_columns_ > Console::columns) {
    for (int row = 1; row <= rows_shown_; ++row) {
      move_to(row, Console::columns + 1, out);
      out += erase_to_line_end;
    }
  }
  if (terminal_rows_ > Console::rows) {
    move_to(Console::rows + 1, 1, out);
    out += erase_below;
  }
}

void ConsoleRenderer::render(const Console& model, std::uint32_t changed_rows, std::string& out) {
  if (!started_) {
    // Line feeds enough to take the cursor from any row to the bottom and
    // scroll every row above it off the top: what the terminal showed before
    // the run stays in its scrollback, the cursor's own line comes to the top.
    // (Where the cursor is, is not known; nothing is read from the terminal.)
    out.append(static_cast<std::size_t>(terminal_rows_ - 1), '\n');
    started_ = true;
  }
  if (!wrap_off_) {
    out += wrap_off;
    wrap_off_ = true;
  }
  changed_rows |= rows_to_send_;
  rows_to_send_ = 0;
  if (cursor_shown_ != 0 && !model.cursor_visible()) {
    out += hide_cursor;
    cursor_shown_ = 0;
  }
  if (outside_unknown_) {
    blank_outside_the_screen(out);
    outside_unknown_ = false;
  }
  for (int row = top_row_; row < top_row_ + rows_shown_; ++row) {
    if ((changed_rows & (1u << (row - 1))) == 0) continue;
    auto& shown_row = shown_[row - 1];
    for (int column = 1; column <= columns_shown_; ++column) {
      const Cell& cell = model.cell(row, column);
      const std::uint32_t wanted = packed(cell);
      if (shown_row[column - 1] == wanted && !cheaper_to_rewrite(model, row, column)) continue;
      move_to(row - top_row_ + 1, column, out);
      use_attribute(cell.attribute, out);
      out += platform::cp437_utf8(cell.code);
      shown_row[column - 1] = wanted;
      // After its last column a terminal stays there or waits to wrap:
      // only a placement tells it where to go next.
      if (column == Console::columns || column == terminal_columns_) {
        terminal_row_ = 0;
      } else {
        ++terminal_column_;
      }
    }
  }
  place_cursor(model, out);
  if (cursor_shown_ != 1 && model.cursor_visible()) {
    out += show_cursor;
    cursor_shown_ = 1;
  }
}

// Outside the terminal the cursor waits at its edge.
void ConsoleRenderer::place_cursor(const Console& model, std::string& out) {
  move_to(std::clamp(model.cursor_row() - top_row_ + 1, 1, rows_shown_),
          std::min({model.cursor_column(), Console::columns, columns_shown_}), out);
}

int ConsoleRenderer::fresh_line_row(const Console& model) {
  int last_shown = 0;
  for (int row = Console::rows; row >= 1 && last_shown == 0; --row) {
    for (int column = 1; column <= Console::columns; ++column) {
      if (shows_something(model.cell(row, column))) {
        last_shown = row;
        break;
      }
    }
  }
  if (model.cursor_column() == 1 && model.cursor_row() > last_shown) return model.cursor_row();
  return std::max(last_shown, model.cursor_row()) + 1;
}

// The colours are reset before a line feed can scroll, so that the new
// line takes the terminal's own background.
std::string ConsoleRenderer::end_sequence(int row) const {
  row -= top_row_ - 1;
  std::string out(reset_colours);
  out += "\x1b[";
  append_number(std::min(row, terminal_rows_), out);
  out += ";1H";
  if (row > terminal_rows_) out += "\r\n";
  out += wrap_on;
  out += show_cursor;
  out += reset_colours;
  return out;
}

void ConsoleRenderer::render_end(const Console& model, std::string& out) {
  render(model, model.changed_rows(), out);
  out += end_sequence(fresh_line_row(model));
  terminal_row_ = 0;
  wrap_off_ = false;
  cursor_shown_ = 1;
  shown_attribute_ = unknown;
}

}  // namespace osplotm
