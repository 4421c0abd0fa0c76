/*
 * Compares the console model with an emulated terminal and puts each difference into words, row by
 * row from the left, the cursor last. screen_differences picks the area both have and hands its
 * cells to compare_cell, then the cursor to compare_cursor; both append to one list and carry on
 * after a mismatch, so a single cell can give several lines. screens_match turns that list into a
 * gtest result.
 */
#include "support/screen_compare.h"

#include <algorithm>
#include <sstream>

#include "platform/cp437.h"

namespace osplotm::test {
namespace {

// Limits only what is printed: with 25 differences the message still says 25, lists 20 and ends in
// "...".
constexpr std::size_t differences_shown = 20;

std::string where(int row, int column) {
  return "row " + std::to_string(row) + " column " + std::to_string(column) + ": ";
}

void compare_cell(const Cell& cell, const VTermScreen& screen, int row, int column,
                  std::vector<std::string>& out) {
  const char32_t expected = platform::cp437_glyph(cell.code);
  if (screen.glyph(row, column) != expected) {
    out.push_back(where(row, column) + "code " + std::to_string(cell.code) + " '" + utf8(expected) +
                  "' shown as '" + screen.glyph_utf8(row, column) + "'");
  }
  // Bits 0 to 3 are the foreground, 4 to 6 the background, 7 the blink: 0x9E is foreground 14 on
  // background 1, blinking.
  const int foreground = cell.attribute & 0x0F;
  const int background = (cell.attribute >> 4) & 0x07;
  const bool blink = (cell.attribute & 0x80) != 0;
  // A cell left in the terminal's default colour reads as -1, which no attribute gives, so it is
  // reported even where it would look the same.
  if (screen.foreground(row, column) != foreground) {
    out.push_back(where(row, column) + "foreground " + std::to_string(foreground) + " shown as " +
                  std::to_string(screen.foreground(row, column)));
  }
  if (screen.background(row, column) != background) {
    out.push_back(where(row, column) + "background " + std::to_string(background) + " shown as " +
                  std::to_string(screen.background(row, column)));
  }
  if (screen.blink(row, column) != blink) {
    out.push_back(where(row, column) + (blink ? "blinks, shown steady" : "steady, shown blinking"));
  }
  if (screen.other_attributes(row, column)) {
    out.push_back(where(row, column) + "shown with bold, underline, reverse or another attribute");
  }
}

void compare_cursor(const Console& model, const VTermScreen& screen,
                    std::vector<std::string>& out) {
  if (model.cursor_visible() != screen.cursor_visible()) {
    out.push_back(std::string("cursor ") + (model.cursor_visible() ? "visible" : "hidden") +
                  ", shown " + (screen.cursor_visible() ? "visible" : "hidden"));
  }
  const int column =
      model.cursor_column() > Console::columns ? Console::columns : model.cursor_column();
  if (screen.cursor_row() != model.cursor_row() || screen.cursor_column() != column) {
    out.push_back("cursor at row " + std::to_string(model.cursor_row()) + " column " +
                  std::to_string(column) + ", shown at row " + std::to_string(screen.cursor_row()) +
                  " column " + std::to_string(screen.cursor_column()));
  }
}

}  // namespace

std::vector<std::string> screen_differences(const Console& model, const VTermScreen& screen,
                                            CursorCheck cursor) {
  std::vector<std::string> out;
  // The smaller size on each axis keeps the loops inside both screens, as the terminal's readers
  // throw std::out_of_range beyond its edge.
  const int rows = std::min(Console::rows, screen.height());
  const int columns = std::min(Console::columns, screen.width());
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      compare_cell(model.cell(row, column), screen, row, column, out);
    }
  }
  // A cursor outside the compared area is skipped altogether, its visibility too. The column is
  // capped first, so that a model cursor just past the last column is still compared on a terminal
  // of full width.
  if (cursor == CursorCheck::compare && model.cursor_row() <= rows &&
      std::min(model.cursor_column(), Console::columns) <= columns) {
    compare_cursor(model, screen, out);
  }
  return out;
}

::testing::AssertionResult screens_match(const Console& model, const VTermScreen& screen,
                                         CursorCheck cursor) {
  const std::vector<std::string> differences = screen_differences(model, screen, cursor);
  if (differences.empty()) return ::testing::AssertionSuccess();
  std::ostringstream text;
  text << differences.size() << " difference(s) between the model and the terminal:";
  for (std::size_t i = 0; i < differences.size() && i < differences_shown; ++i) {
    text << "\n  " << differences[i];
  }
  if (differences.size() > differences_shown) text << "\n  ...";
  return ::testing::AssertionFailure() << text.str();
}

}  // namespace osplotm::test
