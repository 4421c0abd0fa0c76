// The console's screen model under arbitrary texts and cursor positions.
// After the operations the model must agree, cell for cell, with a second
// model kept here (a flat array of 2,000 cells): the cursor on rows 1 to 25
// and columns 1 to 81, no cell written outside the 80 x 25 screen, row 25
// never scrolled; and out-of-range arguments are error 5 with nothing
// changed.
//
// The input is a list of operations: a byte choosing the operation, then
// its arguments (two bytes, or a length byte and that many text bytes).
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "common/run_time_error.h"
#include "console/console.h"
#include "fuzz_input.h"
#include "platform/compiler.h"

namespace {

using osplotm::Console;
using osplotm::RunTimeError;

// The checking code (OSPLOTM_NOT_COVERED) takes no part in the coverage
// that guides the fuzzer, and does not slow it down with it.
constexpr int rows = 25;
constexpr int columns = 80;

[[noreturn]] void fail(const char* what, int step) {
  std::fprintf(stderr, "console_text_fuzz: %s (operation %d)\n", what, step);
  std::abort();
}

// The screen as the text rules describe it, kept apart from the console's.
struct ScreenRules {
  std::array<std::uint16_t, rows * columns> cells;  // code | attribute << 8
  int row = 1;
  int column = 1;  // 81: the next character goes to the next row
  bool cursor_visible = false;
  std::uint8_t attribute = 0x07;

  ScreenRules() { cells.fill(' ' | 0x07 << 8); }

  std::uint16_t blank() const { return static_cast<std::uint16_t>(' ' | attribute << 8); }

  OSPLOTM_NOT_COVERED void line_end() {
    column = 1;
    if (row < 24) {
      ++row;
      return;
    }
    row = 24;
    for (int at = 0; at < 23 * columns; ++at) cells[at] = cells[at + columns];
    for (int at = 23 * columns; at < 24 * columns; ++at) cells[at] = blank();
  }

  OSPLOTM_NOT_COVERED void text(std::string_view bytes) {
    if (column != 1 && static_cast<int>(bytes.size()) > columns + 1 - column) line_end();
    for (const char byte : bytes) {
      if (column == columns + 1) line_end();
      cells[(row - 1) * columns + (column - 1)] =
          static_cast<std::uint16_t>(static_cast<unsigned char>(byte) | attribute << 8);
      ++column;
    }
  }

  OSPLOTM_NOT_COVERED void clear() {
    cells.fill(blank());
    row = 1;
    column = 1;
  }
};

OSPLOTM_NOT_COVERED void compare(const Console& console, const ScreenRules& rules, int step,
                                 bool cells) {
  if (console.cursor_row() < 1 || console.cursor_row() > rows) fail("cursor row outside", step);
  if (console.cursor_column() < 1 || console.cursor_column() > columns + 1) {
    fail("cursor column outside", step);
  }
  if (console.cursor_row() != rules.row || console.cursor_column() != rules.column) {
    fail("cursor elsewhere", step);
  }
  if (console.cursor_visible() != rules.cursor_visible) fail("cursor shown wrongly", step);
  if (console.attribute() != rules.attribute) fail("other colours", step);
  if (!cells) return;
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const osplotm::Cell& cell = console.cell(row, column);
      const std::uint16_t wanted = rules.cells[(row - 1) * columns + (column - 1)];
      if (cell.code != (wanted & 0xFF) || cell.attribute != wanted >> 8) {
        fail("a cell differs", step);
      }
    }
  }
}

// Whether the operation raised error 5; any other error fails.
template <typename Operation>
bool refused(Operation&& operation, int step) {
  try {
    operation();
  } catch (const RunTimeError& raised) {
    if (raised.number != osplotm::error::illegal_function_call) fail("not error 5", step);
    return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Console console;
  console = Console{};
  ScreenRules rules;
  osplotm::fuzzing::Input input(data, size);

  for (int step = 0; !input.bytes.empty(); ++step) {
    const int operation = input.next() % 6;
    switch (operation) {
      case 0:
      case 1: {
        // Rows 0 to 26 and columns 0 to 82: the edges and just past them.
        const int row = input.next() % 27;
        const int column = input.next() % 83;
        const int visible = operation == 1 ? input.next() % 3 : -1;
        const bool fits = row >= 1 && row <= rows && column >= 1 && column <= columns &&
                          (visible == -1 || visible <= 1);
        const bool raised = refused(
            [&] {
              if (visible == -1) {
                console.place_cursor(row, column);
              } else {
                console.place_cursor(row, column, visible);
              }
            },
            step);
        if (raised == fits) fail("place_cursor refused wrongly", step);
        if (fits) {
          rules.row = row;
          rules.column = column;
          if (visible != -1) rules.cursor_visible = visible == 1;
        }
        break;
      }
      case 2: {
        const int foreground = input.next() % 34 - 1;
        const int background = input.next() % 18 - 1;
        const bool fits =
            foreground >= 0 && foreground <= 31 && background >= 0 && background <= 15;
        if (refused([&] { console.set_colour(foreground, background); }, step) == fits) {
          fail("set_colour refused wrongly", step);
        }
        if (fits) {
          rules.attribute = static_cast<std::uint8_t>((foreground >= 16 ? 0x80 : 0) |
                                                      (background & 7) << 4 | (foreground & 15));
        }
        break;
      }
      case 3:
      case 4: {
        // Up to 255 bytes, or up to 2,550 when the length byte is odd.
        const int length_byte = input.next();
        const std::string_view text =
            input.text(static_cast<std::size_t>(length_byte) * (length_byte % 2 == 1 ? 10 : 1));
        if (operation == 3) {
          console.put_text(text);
          rules.text(text);
        } else {
          console.put_line(text);
          rules.text(text);
          rules.line_end();
        }
        break;
      }
      case 5:
        console.clear_screen();
        rules.clear();
        break;
    }
    // The cells after every fourth operation and at the end, the rest after
    // each one.
    compare(console, rules, step, step % 4 == 3 || input.bytes.empty());
  }
  return 0;
}
