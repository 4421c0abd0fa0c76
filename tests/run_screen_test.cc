// What a sysop sees on the terminal: the panel during the final wait and
// after it, and the panel after a reported failure, read back through a
// terminal emulator.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "cases/expected_panel.h"
#include "cases/texts.h"
#include "console/console.h"
#include "support/file_tree.h"
#include "support/pty_process.h"
#include "support/scratch_dir.h"
#include "support/screen_compare.h"
#include "support/standard_error_on_terminal.h"
#include "support/terminal_run.h"
#include "support/vterm_screen.h"

namespace osplotm::test {
namespace {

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
  expect_text(during_wait, 7, 46, texts::success_message, {11, 0, true});
  expect_text(during_wait, 6, 46, texts::processing_label, {13, 0, false});
  expect_text(during_wait, 6, 64, "*.BBS", {15, 0, false});
  for (int row = 5; row <= 7; ++row) expect_text(during_wait, row, 33, "       ", {7, 1, false});

  VTermScreen at_end;
  at_end.feed(run.output);
  EXPECT_TRUE(screens_match(expected, at_end, CursorCheck::ignore));
  EXPECT_TRUE(at_end.cursor_visible());
  EXPECT_EQ(at_end.cursor_row(), 23);
  EXPECT_EQ(at_end.cursor_column(), 1);
}

// A terminal that stops taking what it is sent (a slow link, a reader that
// falls behind) holds up no screen: the run copies every line while nothing
// is read, skipping the refreshes the terminal has no room for. Once it reads
// again it gets the whole last picture, cell for cell.
TEST(RunScreenTest, ATerminalThatStopsReadingHoldsUpNoScreenAndGetsTheWholeLastPicture) {
  constexpr int screens = 12;
  std::string source;
  std::string last_screen;
  for (int screen = 1; screen <= screens; ++screen) {
    last_screen = "@CLS@screen " + std::to_string(screen) + "\r\n";
    for (int line = 0; line < 25000; ++line) last_screen += "a line of the graph\r\n";
    last_screen += "@PAUSE@\r\n";
    source += last_screen;
  }
  ScratchDir scratch;
  write_tree(scratch.path(),
             {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\n"}, {"GRAPHS.BBS", source}, {"OUT/", ""}});
  const std::string last = "OSPLOT" + std::to_string(screens) + ".BBS";
  const std::size_t last_size = last_screen.size();

  PtyProcess program({OSPLOTM_BINARY}, {scratch.path(), true});
  ASSERT_TRUE(program.read_until_contains("OSPLOT1.BBS")) << program.output();
  // Nothing read now: with every refresh written whole the run would wait on
  // the terminal from here on.
  namespace fs = std::filesystem;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  const fs::path last_file = scratch.path() / "OUT" / last;
  std::error_code ignored;
  while (fs::file_size(last_file, ignored) != last_size &&
         std::chrono::steady_clock::now() < deadline) {
    ::usleep(10000);
  }
  EXPECT_EQ(fs::file_size(last_file, ignored), last_size)
      << "the run waited on a terminal that read nothing";

  ASSERT_TRUE(program.read_until([](const std::string& output) { return bells_in(output) >= 4; },
                                 std::chrono::seconds(60)));
  VTermScreen during_wait;
  during_wait.feed(program.output());
  EXPECT_TRUE(screens_match(completed(panel_after_splitting(source)), during_wait));
  EXPECT_EQ(during_wait.bells(), 4);
  program.send("x");
  EXPECT_EQ(program.wait(), 0);
}

TEST(RunScreenTest, ShowsTheFailureNoticeAndLeavesTheCursorAtRow20) {
  ScratchDir scratch;

  const TerminalRun run = run_on_terminal(scratch.path(), false);
  EXPECT_EQ(run.status, 1);

  const TerminalOutput output = split_at_standard_error(run.output);
  VTermScreen screen;
  screen.feed(output.screen);
  EXPECT_TRUE(screens_match(with_failure_notice(), screen, CursorCheck::ignore));
  EXPECT_EQ(screen.bells(), 4);
  expect_text(screen, 6, 46, texts::error_label, {12, 0, true});
  expect_text(screen, 7, 46, texts::log_pointer, {14, 0, false});
  EXPECT_TRUE(screen.cursor_visible());
  EXPECT_EQ(screen.cursor_row(), 20);
  EXPECT_EQ(screen.cursor_column(), 1);
  EXPECT_FALSE(scratch.exists("OSPLOTM.CFG"));
  // From row 20 on, below the notice: the line that says what to fix.
  EXPECT_TRUE(output.standard_error.starts_with(texts::no_configuration_diagnostic))
      << output.standard_error;
  EXPECT_TRUE(standard_error_below(run.output));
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
      [](const std::string& output) { return shows(output, texts::return_prompt); }));
  EXPECT_TRUE(shows(program.output(), texts::input_past_end + texts::in_module_at_address));
  const auto never = [](const std::string&) { return false; };
  for (int attempt = 0; attempt < 100 && !has_ended(program.pid()); ++attempt) {
    program.send("x");
    program.read_until(never, std::chrono::milliseconds(100));
  }
  EXPECT_EQ(program.wait(), 255);
}

// On the terminal that is its screen, its keyboard and its standard error,
// a run tells its lines after the last key: below the report and the
// prompt, from column 1 of a fresh line, on any size and after a resize. A
// clean run tells nothing.
struct TellingCase {
  const char* name;
  FileTree tree;
  int status;
  std::string standard_error;  // how its lines begin, "" for none
  int rows = 25;
  int columns = 80;
  int resized_rows = 0;  // resized to this while it waits for the key, when not 0
  int resized_columns = 0;
};

void PrintTo(const TellingCase& wanted, std::ostream* out) {
  *out << wanted.name;
}

class TellingTest : public ::testing::TestWithParam<TellingCase> {};

const FileTree run_time_error_tree = {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\nGRAPHS.BBS\r\n"},
                                      {"GRAPHS.BBS", three_screens},
                                      {"OUT/", ""}};
const FileTree clean_tree = {
    {"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\n"}, {"GRAPHS.BBS", three_screens}, {"OUT/", ""}};

TEST_P(TellingTest, TellsItsLinesBelowEverythingShownAfterTheKey) {
  const TellingCase& wanted = GetParam();
  ScratchDir scratch;
  write_tree(scratch.path(), wanted.tree);
  PtyProcess program({OSPLOTM_BINARY}, {scratch.path(), false, wanted.rows, wanted.columns});
  const auto waits_for_a_key = [&](const std::string& output) {
    if (bells_in(output) >= 4) return true;
    VTermScreen screen(wanted.rows, wanted.columns);
    screen.feed(output);
    for (int row = 1; row <= wanted.rows; ++row) {
      if (screen.row_text(row).starts_with(texts::return_prompt)) return true;
    }
    return false;
  };
  ASSERT_TRUE(program.read_until(waits_for_a_key, std::chrono::seconds(20))) << program.output();
  std::size_t resized_at = std::string::npos;
  if (wanted.resized_rows != 0) {
    resized_at = program.output().size();
    program.resize(wanted.resized_rows, wanted.resized_columns);
  }
  EXPECT_EQ(program.output().find(texts::diagnostic_start), std::string::npos)
      << "standard error before the key";
  const auto never = [](const std::string&) { return false; };
  for (int attempt = 0; attempt < 100 && !has_ended(program.pid()); ++attempt) {
    program.send("x");
    program.read_until(never, std::chrono::milliseconds(100));
  }
  EXPECT_EQ(program.wait(), wanted.status);

  const std::string& output = program.output();
  const TerminalOutput parts = split_at_standard_error(output);
  if (wanted.standard_error.empty()) {
    EXPECT_EQ(parts.standard_error, "");
    EXPECT_EQ(output.find("osplotm"), std::string::npos) << "nothing but the screen";
    return;
  }
  EXPECT_TRUE(parts.standard_error.starts_with(wanted.standard_error)) << parts.standard_error;
  // Both terminals see the resize where the real one did.
  const auto shown = [&](VTermScreen& screen, std::string_view bytes) {
    if (resized_at == std::string::npos || resized_at > bytes.size()) {
      screen.feed(bytes);
      return;
    }
    screen.feed(bytes.substr(0, resized_at));
    screen.resize(wanted.resized_rows, wanted.resized_columns);
    screen.feed(bytes.substr(resized_at));
  };
  VTermScreen before(wanted.rows, wanted.columns);
  shown(before, parts.screen);
  VTermScreen after(wanted.rows, wanted.columns);
  shown(after, output);
  EXPECT_TRUE(standard_error_below(before, after, parts.standard_error));
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, TellingTest,
    ::testing::Values(TellingCase{"CleanRun", clean_tree, 0, ""},
                      TellingCase{"RunTimeError", run_time_error_tree, 255,
                                  texts::diagnostic_start + texts::input_past_end},
                      TellingCase{"RunTimeErrorOnAShortTerminal", run_time_error_tree, 255,
                                  texts::diagnostic_start + texts::input_past_end, 20, 80},
                      TellingCase{"RunTimeErrorResizedAtThePrompt", run_time_error_tree, 255,
                                  texts::diagnostic_start + texts::input_past_end, 25, 80, 30, 100},
                      TellingCase{"RunTimeErrorShrunkAtThePrompt", run_time_error_tree, 255,
                                  texts::diagnostic_start + texts::input_past_end, 25, 80, 20, 70},
                      TellingCase{"CleanRunResizedInTheWait", clean_tree, 0, "", 25, 80, 20, 70}),
    [](const ::testing::TestParamInfo<TellingCase>& info) { return info.param.name; });

}  // namespace
}  // namespace osplotm::test
