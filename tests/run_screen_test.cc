// What a sysop sees on the terminal: the panel during the final wait and
// after it, and the panel after a reported failure, read back through a
// terminal emulator.
#include <gtest/gtest.h>

#include <string>

#include "display_file_model.h"
#include "file_tree.h"
#include "panel/chart.h"
#include "panel/panel.h"
#include "panel/spinner.h"
#include "run/program_state.h"
#include "runtime/console.h"
#include "scratch_dir.h"
#include "screen_compare.h"
#include "split/file_field.h"
#include "terminal_run.h"
#include "vterm_screen.h"

namespace osplotm::testing {
namespace {

const std::string three_screens =
    "@CLS@@0F@Callers\r\n\xDB\xDB\xDB\r\n@PAUSE@\r\n"
    "@CLS@Uploads\r\n\xB1\xB1\r\n@PAUSE@\r\n"
    "@CLS@Downloads\r\n@PAUSE@\r\n";

// The panel as the run leaves it after splitting `source`: one spinner step
// per copied line, one chart frame per line without a pause, each file's
// name in file_field.
Console panel_after_splitting(const std::string& source) {
  reset_console();
  set_start_state();
  draw_panel();
  state.chart_preset = 1;
  const ExpectedSplit split = expected_split(source);
  for (std::size_t n = 1; n <= split.files.size(); ++n) {
    show_in_file_field("OSPLOT" + std::to_string(n) + ".BBS");
    for (const std::string& line : text_lines(split.files[n - 1])) {
      spinner_step();
      if (line.find("@PAUSE@") == std::string::npos) chart_step();
    }
  }
  return console();
}

// The completion state over it: the blinking success message, "*.BBS" in
// file_field, the spinner's cells blue again.
Console completed(Console screen) {
  screen.set_colour(16 + 11, 0);
  screen.place_cursor(7, 46, 0);
  screen.put_text("Successful ......        ");
  screen.set_colour(15, 0);
  screen.place_cursor(6, 64, 0);
  screen.put_text("            ");
  screen.place_cursor(6, 64, 0);
  screen.put_text("*.BBS");
  screen.set_colour(7, 1);
  for (int row = 5; row <= 7; ++row) {
    screen.place_cursor(row, 33, 0);
    screen.put_text("       ");
  }
  return screen;
}

// The failure notice over the panel as it was drawn.
Console with_failure_notice() {
  reset_console();
  set_start_state();
  draw_panel();
  Console screen = console();
  screen.set_colour(16 + 12, 0);
  screen.place_cursor(6, 46, 0);
  screen.put_line("Error ......          ");
  screen.set_colour(14, 0);
  screen.place_cursor(7, 46, 0);
  screen.put_text("Check OSPLOTM.ERR for information.");
  return screen;
}

struct Style {
  int foreground;
  int background;
  bool blink;
};

// The cells from (row, column) on show `text` in one style.
void expect_text(const VTermScreen& screen, int row, int column, const std::string& text,
                 Style style) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int at = column + static_cast<int>(i);
    EXPECT_EQ(screen.glyph(row, at), static_cast<char32_t>(text[i])) << row << "," << at;
    EXPECT_EQ(screen.foreground(row, at), style.foreground) << row << "," << at;
    EXPECT_EQ(screen.background(row, at), style.background) << row << "," << at;
    EXPECT_EQ(screen.blink(row, at), style.blink) << row << "," << at;
  }
}

// The model's cursor ends at row 22, column 1, on the chart's 0% line; the
// terminal's goes to a fresh line below it for the shell's prompt.
TEST(RunScreenTest, ShowsTheCompletionDuringTheWaitAndLeavesTheCursorBelowTheChart) {
  ScratchDir scratch;
  write_tree(
      scratch.path(),
      {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\n"}, {"GRAPHS.BBS", three_screens}, {"OUT/", ""}});

  const TerminalRun run = run_on_terminal(scratch.path(), true);
  ASSERT_TRUE(run.reached_wait);
  EXPECT_EQ(run.status, 0);

  const Console expected = completed(panel_after_splitting(three_screens));

  VTermScreen during_wait;
  during_wait.feed(run.until_wait);
  EXPECT_TRUE(screens_match(expected, during_wait));  // the cursor hidden
  EXPECT_EQ(during_wait.bells(), 4);
  expect_text(during_wait, 7, 46, "Successful ......        ", {11, 0, true});
  expect_text(during_wait, 6, 46, "Processing Graph: ", {13, 0, false});
  expect_text(during_wait, 6, 64, "*.BBS", {15, 0, false});
  for (int row = 5; row <= 7; ++row) expect_text(during_wait, row, 33, "       ", {7, 1, false});

  VTermScreen at_end;
  at_end.feed(run.output);
  EXPECT_TRUE(screens_match(expected, at_end, CursorCheck::ignore));
  EXPECT_TRUE(at_end.cursor_visible());
  EXPECT_EQ(at_end.cursor_row(), 23);
  EXPECT_EQ(at_end.cursor_column(), 1);
}

TEST(RunScreenTest, ShowsTheFailureNoticeAndLeavesTheCursorAtRow20) {
  ScratchDir scratch;

  const TerminalRun run = run_on_terminal(scratch.path(), false);
  EXPECT_EQ(run.status, 1);

  VTermScreen screen;
  screen.feed(run.output);
  EXPECT_TRUE(screens_match(with_failure_notice(), screen, CursorCheck::ignore));
  EXPECT_EQ(screen.bells(), 4);
  expect_text(screen, 6, 46, "Error ......          ", {12, 0, true});
  expect_text(screen, 7, 46, "Check OSPLOTM.ERR for information.", {14, 0, false});
  EXPECT_TRUE(screen.cursor_visible());
  EXPECT_EQ(screen.cursor_row(), 20);
  EXPECT_EQ(screen.cursor_column(), 1);
  EXPECT_FALSE(scratch.exists("OSPLOTM.CFG"));
}

// Whether some row of the terminal, after `output`, holds `text`.
bool shows(const std::string& output, const std::string& text) {
  VTermScreen screen;
  screen.feed(output);
  for (int row = 1; row <= VTermScreen::rows; ++row) {
    if (screen.row_text(row).find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(RunScreenTest, ARunTimeErrorAtTheConsoleAsksForAKeyAndEndsWith255) {
  ScratchDir scratch;
  write_tree(scratch.path(), {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\nGRAPHS.BBS\r\n"},
                              {"GRAPHS.BBS", three_screens}});

  PtyProcess program({OSPLOTM_BINARY}, {scratch.path(), false});
  ASSERT_TRUE(program.read_until(
      [](const std::string& output) { return shows(output, "Hit any key to return to system"); }));
  EXPECT_TRUE(shows(program.output(), "Input past end of file in module OSPLOTM  at address "));
  const auto never = [](const std::string&) { return false; };
  for (int attempt = 0; attempt < 100 && !has_ended(program.pid()); ++attempt) {
    program.send("x");
    program.read_until(never, std::chrono::milliseconds(100));
  }
  EXPECT_EQ(program.wait(), 255);
}

}  // namespace
}  // namespace osplotm::testing
