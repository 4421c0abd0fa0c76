/*
 * Turns the console model into terminal escape sequences and UTF-8 text, appended to a string the
 * caller passes in. It remembers which cells, colours and cursor state the terminal was last
 * given, and render() sends only what differs from that. Each written cell goes through move_to()
 * and use_attribute(), which stay silent when the terminal is already right, so this memory must
 * be updated with everything sent. forget_terminal() drops it, and the next render() then goes
 * through the whole screen.
 */
#include "runtime/console_renderer.h"

#include "platform/cp437.h"

namespace osplotm {
namespace {

// PC colour n is ANSI colour pc_to_ansi[n]: red and blue, brown and cyan
// trade places.
constexpr int pc_to_ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::string_view hide_cursor = "\x1b[?25l";
constexpr std::string_view show_cursor = "\x1b[?25h";
constexpr std::string_view reset_colours = "\x1b[0m";

// The recursion writes the higher digits first, so 97 gives '9' then '7'. The number must not be
// negative.
void append_number(int number, std::string& out) {
  if (number >= 10) append_number(number / 10, out);
  out += static_cast<char>('0' + number % 10);
}

// The code fills bits 0 to 7 and the attribute bits 8 to 15, so one comparison covers both.
std::uint32_t packed(const Cell& cell) {
  return cell.code | static_cast<std::uint32_t>(cell.attribute) << 8;
}

}  // namespace

// Attribute 0x9B is blinking, foreground 11 on background 1, and gives "\x1b[0;5;96;44m": 90 +
// pc_to_ansi[3] and 40 + pc_to_ansi[1]. The leading 0 clears a blink left by the colours before.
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
  // Rows start at 1, so a terminal_row_ of 0 never matches and forces a placement.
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
  if (row != terminal_row_ || column != terminal_column_) return false;
  const auto& shown_row = shown_[row - 1];
  // Looks at up to five cells, four unchanged and the changed one after them. With the terminal at
  // row 5, column 10 and the next change in column 13, three characters are rewritten instead of
  // the seven bytes of "\x1b[5;13H".
  for (int next = column; next <= Console::columns && next < column + longest_gap + 1; ++next) {
    const Cell& cell = model.cell(row, next);
    // A colour change or a character of several UTF-8 bytes would use up the saving.
    if (cell.attribute != shown_attribute_ || platform::cp437_utf8(cell.code).size() > 1) {
      return false;
    }
    if (shown_row[next - 1] != packed(cell)) return true;
  }
  return false;
}

void ConsoleRenderer::forget_terminal() {
  for (auto& row : shown_) row.fill(unknown);
  shown_attribute_ = unknown;
  terminal_row_ = 0;
  terminal_column_ = 0;
  // Neither 0 nor 1, so the next render() sends the cursor's state whichever it is.
  cursor_shown_ = -1;
  rows_to_send_ = all_rows;
}

void ConsoleRenderer::render(const Console& model, std::uint32_t changed_rows, std::string& out) {
  // Rows held over from forget_terminal() are added once, even if the model reports no change.
  changed_rows |= rows_to_send_;
  rows_to_send_ = 0;
  // Hiding comes before the cells and showing after the final placement, so a cursor changing
  // state is not seen jumping about during the drawing.
  if (cursor_shown_ != 0 && !model.cursor_visible()) {
    out += hide_cursor;
    cursor_shown_ = 0;
  }
  for (int row = 1; row <= Console::rows; ++row) {
    if ((changed_rows & (1u << (row - 1))) == 0) continue;
    auto& shown_row = shown_[row - 1];
    for (int column = 1; column <= Console::columns; ++column) {
      const Cell& cell = model.cell(row, column);
      const std::uint32_t wanted = packed(cell);
      if (shown_row[column - 1] == wanted && !cheaper_to_rewrite(model, row, column)) continue;
      move_to(row, column, out);
      use_attribute(cell.attribute, out);
      out += platform::cp437_utf8(cell.code);
      shown_row[column - 1] = wanted;
      // After column 80 the terminal waits to wrap: only a placement
      // tells it where to go next.
      if (column == Console::columns) {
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

void ConsoleRenderer::place_cursor(const Console& model, std::string& out) {
  // The model's column 81 means a full row; the terminal has no such column, so the cursor is put
  // on column 80.
  const int column =
      model.cursor_column() > Console::columns ? Console::columns : model.cursor_column();
  move_to(model.cursor_row(), column, out);
}

void ConsoleRenderer::render_end(const Console& model, std::string& out) {
  render(model, model.changed_rows(), out);
  terminal_row_ = 0;  // placed again, in case the terminal moved it meanwhile
  place_cursor(model, out);
  // Sent whatever the model's visibility, so the terminal is left with a cursor and default
  // colours. The colours are then marked unknown, so a later render() sets them again.
  out += show_cursor;
  out += reset_colours;
  cursor_shown_ = 1;
  shown_attribute_ = unknown;
}

}  // namespace osplotm
