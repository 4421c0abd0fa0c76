// The lines a run writes to standard error, as a terminal that is both its
// screen and its standard error receives them: last, after the terminal was
// given back, each "osplotm: ..." line ending in CR LF (the terminal's own
// line end), from column 1 of the fresh line the run left the cursor on.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "cases/texts.h"
#include "support/vterm_screen.h"

namespace osplotm::test {

// What a terminal received, cut where its standard error begins: no byte of the
// screen, the report or the prompt holds "osplotm: ".
struct TerminalOutput {
  std::string screen;          // the run's own bytes, as before its standard error came
  std::string standard_error;  // its lines, "" when none
};

inline TerminalOutput split_at_standard_error(std::string_view output) {
  const std::size_t at = output.find(texts::diagnostic_start);
  if (at == std::string_view::npos) return {std::string(output), {}};
  return {std::string(output.substr(0, at)), std::string(output.substr(at))};
}

// `lines` is whole lines, each "osplotm: ..." ended by CR LF, with no escape
// sequence: plain text that moves nothing already shown.
inline ::testing::AssertionResult plain_standard_error_lines(std::string_view lines) {
  if (lines.empty()) return ::testing::AssertionFailure() << "no line on standard error";
  for (std::size_t at = 0; at < lines.size();) {
    const std::size_t end = lines.find("\r\n", at);
    if (end == std::string_view::npos) {
      return ::testing::AssertionFailure() << "a line without its CR LF: " << lines.substr(at);
    }
    const std::string_view line = lines.substr(at, end - at);
    if (!line.starts_with(texts::diagnostic_start))
      return ::testing::AssertionFailure() << "line: " << line;
    if (line.find_first_of("\x1b\r\n\a\b") != std::string_view::npos) {
      return ::testing::AssertionFailure() << "a control in: " << line;
    }
    at = end + 2;
  }
  return ::testing::AssertionSuccess();
}

// `before` showed the run's own bytes; `after` the same and then `lines`.
// The lines begin at column 1 of the fresh (blank) line where `before` left
// the cursor, the rows above are those `before` showed (moved up by the rows
// the terminal scrolled to make room), and the lines fill the rows below.
inline ::testing::AssertionResult standard_error_below(const VTermScreen& before,
                                                       const VTermScreen& after,
                                                       std::string_view lines) {
  if (const auto plain = plain_standard_error_lines(lines); !plain) return plain;
  const int width = before.width();
  const int fresh_row = before.cursor_row();
  if (before.cursor_column() != 1) {
    return ::testing::AssertionFailure() << "the cursor stood at column " << before.cursor_column();
  }
  if (before.row_text(fresh_row) != std::string(static_cast<std::size_t>(width), ' ')) {
    return ::testing::AssertionFailure()
           << "row " << fresh_row << " is no fresh line: " << before.row_text(fresh_row);
  }
  const int scrolled = static_cast<int>(after.scrollback().size() - before.scrollback().size());
  const int first_line_row = fresh_row - scrolled;
  if (first_line_row < 1) return ::testing::AssertionFailure() << "the lines scrolled away";
  for (int row = 1; row < first_line_row; ++row) {
    if (after.row_text(row) != before.row_text(row + scrolled)) {
      return ::testing::AssertionFailure() << "row " << row << " now shows " << after.row_text(row)
                                           << " instead of " << before.row_text(row + scrolled);
    }
  }
  int row = first_line_row;
  for (std::size_t at = 0; at < lines.size();) {
    const std::size_t end = lines.find("\r\n", at);
    std::string line(lines.substr(at, end - at));
    const std::size_t rows =
        (line.size() + static_cast<std::size_t>(width) - 1) / static_cast<std::size_t>(width);
    line.resize(rows * static_cast<std::size_t>(width), ' ');
    std::string shown;
    for (std::size_t i = 0; i < rows; ++i) shown += after.row_text(row++);
    if (shown != line) {
      return ::testing::AssertionFailure() << "rows from " << row - static_cast<int>(rows)
                                           << " show " << shown << " instead of " << line;
    }
    at = end + 2;
  }
  if (after.cursor_column() != 1 || after.cursor_row() != std::min(row, after.height())) {
    return ::testing::AssertionFailure()
           << "the cursor ends at " << after.cursor_row() << "," << after.cursor_column();
  }
  return ::testing::AssertionSuccess();
}

// The same for a terminal of `rows` x `columns` that received `output`.
inline ::testing::AssertionResult standard_error_below(std::string_view output, int rows = 25,
                                                       int columns = 80) {
  const TerminalOutput parts = split_at_standard_error(output);
  VTermScreen before(rows, columns);
  before.feed(parts.screen);
  VTermScreen after(rows, columns);
  after.feed(output);
  return standard_error_below(before, after, parts.standard_error);
}

}  // namespace osplotm::test
