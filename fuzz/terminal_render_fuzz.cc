// What the terminal shows against what the console holds. Arbitrary texts
// (control characters and all of code page 437 among them), colours, cursor
// placements, line ends and clearing are drawn on the screen model; now and
// then the renderer's sequences go to a real terminal emulator (libvterm),
// and every cell must show the model's glyph, colours and blink, with the
// cursor where the model has it, shown or hidden as it says. At the end the
// cursor is on the fresh line below everything shown, and the last bytes
// show the cursor and reset the colours.
//
// The input is a list of operations: a byte choosing the operation, then its
// arguments.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/run_time_error.h"
#include "console/console.h"
#include "console/console_renderer.h"
#include "fuzz_input.h"
#include "platform/compiler.h"
#include "platform/cp437.h"
#include "support/vterm_screen.h"

namespace {

using osplotm::Console;

[[noreturn]] void fail(const char* what, int row, int column) {
  std::fprintf(stderr, "terminal_render_fuzz: %s at row %d column %d\n", what, row, column);
  std::abort();
}

OSPLOTM_NOT_COVERED void compare(const Console& model, const osplotm::test::VTermScreen& terminal) {
  for (int row = 1; row <= Console::rows; ++row) {
    for (int column = 1; column <= Console::columns; ++column) {
      const osplotm::Cell& cell = model.cell(row, column);
      if (terminal.glyph(row, column) != osplotm::platform::cp437_glyph(cell.code)) {
        fail("another glyph", row, column);
      }
      if (terminal.foreground(row, column) != (cell.attribute & 0x0F)) {
        fail("another foreground", row, column);
      }
      if (terminal.background(row, column) != ((cell.attribute >> 4) & 0x07)) {
        fail("another background", row, column);
      }
      if (terminal.blink(row, column) != ((cell.attribute & 0x80) != 0)) fail("blink", row, column);
      if (terminal.other_attributes(row, column)) fail("bold, underline or the like", row, column);
    }
  }
  const int column = std::min(model.cursor_column(), Console::columns);
  if (terminal.cursor_row() != model.cursor_row() || terminal.cursor_column() != column) {
    fail("the cursor elsewhere", terminal.cursor_row(), terminal.cursor_column());
  }
  if (terminal.cursor_visible() != model.cursor_visible()) fail("the cursor shown wrongly", 0, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Console model;
  model = Console{};
  osplotm::ConsoleRenderer renderer;
  osplotm::test::VTermScreen terminal;
  std::string out;
  osplotm::fuzzing::Input input(data, size);

  // The run's first operations: every cell is drawn once.
  model.set_colour(7, 0);
  model.clear_screen();
  for (int step = 0; !input.bytes.empty(); ++step) {
    const int operation = input.next() % 6;
    try {
      switch (operation) {
        case 0:
          model.place_cursor(input.next() % 25 + 1, input.next() % 80 + 1, input.next() % 2);
          break;
        case 1:
          model.set_colour(input.next() % 32, input.next() % 8);
          break;
        case 2:
          model.put_text(input.text(static_cast<std::size_t>(input.next())));
          break;
        case 3:
          model.put_line(input.text(static_cast<std::size_t>(input.next() % 100)));
          break;
        case 4:
          model.clear_screen();
          break;
        case 5:
          model.place_cursor(input.next() % 25 + 1, input.next() % 80 + 1);
          break;
      }
    } catch (const osplotm::RunTimeError&) {
      fail("a run-time error for arguments in range", 0, 0);
    }
    // A refresh now and then, as the run makes them.
    if (step % 3 == 2 || input.bytes.empty()) {
      out.clear();
      renderer.render(model, model.changed_rows(), out);
      model.clear_changed_rows();
      terminal.feed(out);
      compare(model, terminal);
    }
  }
  out.clear();
  renderer.render_end(model, out);
  terminal.feed(out);
  if (!terminal.cursor_visible()) fail("the cursor hidden at the end", 0, 0);
  const int fresh_row = std::min(osplotm::ConsoleRenderer::fresh_line_row(model), Console::rows);
  if (terminal.cursor_row() != fresh_row || terminal.cursor_column() != 1) {
    fail("the cursor not on the fresh line at the end", terminal.cursor_row(),
         terminal.cursor_column());
  }
  if (!std::string_view(out).ends_with("\x1b[0m")) fail("the colours not reset at the end", 0, 0);
  return 0;
}
