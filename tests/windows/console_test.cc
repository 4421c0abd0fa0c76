// The Windows console layer under Wine on a pseudo-terminal, beside the
// Linux program on one of its own: the same panel cell for cell, the final
// wait that a key ends, the report's prompt that waits for a key, and the
// terminal given back (cursor shown, modes as found). Wine runs a console of
// its own on the terminal (its conhost) and draws that console's cells with
// sequences of its own choosing, so the cells are compared, not the bytes.
//
// Run by the windows test preset, as the comparison of the runs is (see
// differential_test.cc for the environment it needs).
#include <gtest/gtest.h>
#include <termios.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "cases/failing_runs.h"
#include "cases/successful_runs.h"
#include "cases/texts.h"
#include "support/file_tree.h"
#include "support/pty_process.h"
#include "support/scratch_dir.h"
#include "support/vterm_screen.h"

namespace osplotm::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string required_environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') {
    throw std::runtime_error(std::string(name) + " is not set: run through the windows preset");
  }
  return value;
}

// The Windows program under Wine, standard input and output the terminal.
std::unique_ptr<PtyProcess> start_windows(const fs::path& directory,
                                          const std::vector<std::string>& arguments = {}) {
  required_environment("OSPLOTM_WINEPREFIX");
  std::vector<std::string> command = {required_environment("OSPLOTM_WINE_RUN"),
                                      required_environment("OSPLOTM_WINDOWS_BINARY")};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return std::make_unique<PtyProcess>(command, PtyOptions{directory, false});
}

std::unique_ptr<PtyProcess> start_linux(const fs::path& directory,
                                        const std::vector<std::string>& arguments = {}) {
  std::vector<std::string> command = {OSPLOTM_BINARY};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return std::make_unique<PtyProcess>(command, PtyOptions{directory, false});
}

std::unique_ptr<VTermScreen> screen_of(const std::string& output) {
  auto screen = std::make_unique<VTermScreen>();
  screen->feed(output);
  return screen;
}

// Wine's console draws light grey on black as the terminal's own colours.
int foreground(const VTermScreen& screen, int row, int column) {
  const int colour = screen.foreground(row, column);
  return colour == -1 ? 7 : colour;
}

// One line per cell that differs: its glyph, and the colour of every glyph
// that is not a blank. Backgrounds are not compared: Wine's console resets
// all colours when it draws light grey text and then leaves the background
// out, and it erases the blanks at a row's end in the colours before them;
// nor is blinking, which the console's cells cannot do.
std::vector<std::string> cell_differences(const VTermScreen& wanted, const VTermScreen& shown) {
  std::vector<std::string> differences;
  for (int row = 1; row <= VTermScreen::rows; ++row) {
    for (int column = 1; column <= VTermScreen::columns; ++column) {
      const std::string where = "row " + std::to_string(row) + " column " + std::to_string(column);
      if (wanted.glyph(row, column) != shown.glyph(row, column)) {
        differences.push_back(where + ": '" + wanted.glyph_utf8(row, column) + "' shown as '" +
                              shown.glyph_utf8(row, column) + "'");
      } else if (wanted.glyph(row, column) != U' ' &&
                 foreground(wanted, row, column) != foreground(shown, row, column)) {
        differences.push_back(where + ": colours " +
                              std::to_string(wanted.foreground(row, column)) + " on " +
                              std::to_string(wanted.background(row, column)) +
                              (wanted.blink(row, column) ? " blinking" : "") + " shown as " +
                              std::to_string(shown.foreground(row, column)) + " on " +
                              std::to_string(shown.background(row, column)) +
                              (shown.blink(row, column) ? " blinking" : ""));
      }
    }
  }
  return differences;
}

::testing::AssertionResult same_cells(const VTermScreen& wanted, const VTermScreen& shown) {
  const std::vector<std::string> differences = cell_differences(wanted, shown);
  if (differences.empty()) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure() << differences.size() << " cells differ:";
  for (std::size_t i = 0; i < differences.size() && i < 40; ++i) failure << "\n" << differences[i];
  return failure;
}

bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag;
}

// Wine's console ends after the program, and gives the terminal back (its
// modes as found) as it ends: the terminal is looked at once all have let
// it go.
constexpr const char* wine_console_left = "the terminal was never let go";

const auto shows = [](std::string text) {
  return [text](const std::string& output) { return screen_shows(output, text); };
};

// Types a key every 100 ms until the program has ended: a key prompt first
// empties the keyboard, so a key typed before it does not count.
bool keys_until_exit(PtyProcess& program, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    program.send("x");
    if (program.wait_for_exit(100ms)) return true;
  }
  return false;
}

class WineConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const fs::path& tree : {linux_tree(), windows_tree()}) {
      fs::create_directories(tree);
    }
  }
  fs::path linux_tree() const { return scratch_ / "linux"; }
  fs::path windows_tree() const { return scratch_ / "windows"; }
  void write_both(const FileTree& tree) {
    write_tree(linux_tree(), tree);
    write_tree(windows_tree(), tree);
  }

  ScratchDir scratch_;
};

// The panel during the final wait, and the key that ends the wait.
TEST_F(WineConsole, TheFinalWaitShowsTheLinuxPanelAndAKeyEndsIt) {
  const auto run = successful::runs().front();
  write_both(run.setup);

  auto on_linux = start_linux(linux_tree());
  ASSERT_TRUE(on_linux->read_until(
      [](const std::string& output) { return screen_of(output)->bells() >= 4; }, 20s));
  const auto wanted = screen_of(on_linux->output());
  EXPECT_TRUE(keys_until_exit(*on_linux, 3s));
  EXPECT_EQ(on_linux->wait(), 0);

  auto on_windows = start_windows(windows_tree());
  const termios found = on_windows->modes();
  ASSERT_TRUE(on_windows->read_until(shows(texts::success_message), 20s)) << on_windows->output();
  // Every cell of the panel, once Wine has drawn them all.
  on_windows->read_until(
      [&](const std::string& output) {
        return cell_differences(*wanted, *screen_of(output)).empty();
      },
      2s);
  EXPECT_TRUE(same_cells(*wanted, *screen_of(on_windows->output())));
  EXPECT_FALSE(screen_of(on_windows->output())->cursor_visible());
  EXPECT_TRUE(on_windows->running()) << "the wait lasts 5 seconds";

  EXPECT_TRUE(keys_until_exit(*on_windows, 3s)) << "a key ends the wait";
  EXPECT_EQ(on_windows->wait(), 0);
  EXPECT_TRUE(on_windows->wait_for_close(20s)) << wine_console_left;
  EXPECT_TRUE(screen_of(on_windows->output())->cursor_visible());
  EXPECT_TRUE(same_modes(on_windows->modes(), found));
  EXPECT_EQ(read_tree(windows_tree()), read_tree(linux_tree()));
}

// A run-time error's report waits for a key, then the run ends with 255 and
// tells its line below.
TEST_F(WineConsole, TheReportWaitsForAKey) {
  write_both({{"OSPLOTM.CFG", "\r\n"}});

  auto on_linux = start_linux(linux_tree());
  ASSERT_TRUE(on_linux->read_until(shows(texts::return_prompt), 20s));
  const auto wanted = screen_of(on_linux->output());
  EXPECT_TRUE(keys_until_exit(*on_linux, 5s));
  EXPECT_EQ(on_linux->wait(), 255);

  auto on_windows = start_windows(windows_tree());
  const termios found = on_windows->modes();
  ASSERT_TRUE(on_windows->read_until(shows(texts::return_prompt), 20s)) << on_windows->output();
  on_windows->read_until(
      [&](const std::string& output) {
        return cell_differences(*wanted, *screen_of(output)).empty();
      },
      2s);
  EXPECT_TRUE(same_cells(*wanted, *screen_of(on_windows->output())));
  EXPECT_FALSE(on_windows->wait_for_exit(1s)) << "the prompt waits for a key";
  EXPECT_TRUE(keys_until_exit(*on_windows, 5s));
  EXPECT_EQ(on_windows->wait(), 255);
  EXPECT_TRUE(on_windows->wait_for_close(20s)) << wine_console_left;
  EXPECT_TRUE(screen_of(on_windows->output())->cursor_visible());
  EXPECT_TRUE(same_modes(on_windows->modes(), found));
  // After the key, with the console given back: the diagnostic line, from
  // column 1 of the row below the prompt, as on Linux.
  for (PtyProcess* program : {on_linux.get(), on_windows.get()}) {
    const auto shown = screen_of(program->output());
    int prompt_row = 0;
    for (int row = 1; row <= VTermScreen::rows; ++row) {
      if (shown->row_text(row).starts_with(texts::return_prompt)) prompt_row = row;
    }
    ASSERT_GT(prompt_row, 0) << program->output();
    ASSERT_LT(prompt_row, VTermScreen::rows);
    EXPECT_TRUE(shown->row_text(prompt_row + 1)
                    .starts_with(texts::diagnostic_start + texts::input_past_end))
        << shown->row_text(prompt_row + 1);
    EXPECT_EQ(shown->cursor_column(), 1);
    EXPECT_GT(shown->cursor_row(), prompt_row + 1);
  }
}

// Without a key the final wait ends by itself, as on Linux.
TEST_F(WineConsole, TheFinalWaitEndsWithoutAKey) {
  const auto run = successful::runs().front();
  write_both(run.setup);
  auto on_windows = start_windows(windows_tree());
  ASSERT_TRUE(on_windows->read_until(shows(texts::success_message), 20s));
  EXPECT_TRUE(on_windows->wait_for_exit(15s));
  EXPECT_EQ(on_windows->wait(), 0);
  EXPECT_TRUE(on_windows->wait_for_close(20s)) << wine_console_left;
  EXPECT_TRUE(screen_of(on_windows->output())->cursor_visible());
}

// During the final wait Ctrl-C is a key like any other, as on Linux.
TEST_F(WineConsole, CtrlCEndsTheFinalWaitLikeAnyKey) {
  const auto run = successful::runs().front();
  write_both(run.setup);
  std::unique_ptr<VTermScreen> completion;
  for (const bool windows : {false, true}) {
    SCOPED_TRACE(windows ? "Windows" : "Linux");
    auto program = windows ? start_windows(windows_tree()) : start_linux(linux_tree());
    // The wait begins after the four beeps, which Linux shows; Wine's
    // console keeps them to itself, so there the key comes once the whole
    // completion is drawn and well after it, for the beeps (the wait lasts
    // 5 seconds).
    if (windows) {
      ASSERT_TRUE(program->read_until(
          [&](const std::string& output) {
            return cell_differences(*completion, *screen_of(output)).empty();
          },
          20s))
          << program->output();
      program->read_until([](const std::string&) { return false; }, 1500ms);
    } else {
      ASSERT_TRUE(program->read_until(
          [](const std::string& output) { return screen_of(output)->bells() >= 4; }, 20s));
      completion = screen_of(program->output());
      // Ctrl-C typed before the wait would still be an interrupt.
      ASSERT_TRUE(program->wait_for_modes(interrupt_is_a_key, 20s)) << "the wait has begun";
    }
    program->send("\x03");
    EXPECT_TRUE(program->wait_for_exit(3s));
    EXPECT_EQ(program->wait(), 0);
    EXPECT_TRUE(program->wait_for_close(20s)) << wine_console_left;
    EXPECT_TRUE(screen_of(program->output())->cursor_visible());
  }
}

// Ctrl-C during the copy ends the run as on Linux: status 128 + 2, the
// lines copied so far kept, the cursor shown and the terminal as found.
TEST_F(WineConsole, CtrlCDuringTheCopyEndsTheRunAsOnLinux) {
  std::string screen = "@CLS@Callers\r\n";
  for (int line = 0; line < 200000; ++line) screen += "a line of the screen\r\n";
  screen += "@PAUSE@\r\n";
  write_both({{"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\n"}, {"GRAPHS.BBS", screen}, {"OUT/", ""}});

  for (const bool windows : {false, true}) {
    SCOPED_TRACE(windows ? "Windows" : "Linux");
    auto program = windows ? start_windows(windows_tree()) : start_linux(linux_tree());
    const termios found = program->modes();
    ASSERT_TRUE(program->read_until(shows("OSPLOT1.BBS"), 20s)) << program->output();
    program->send("\x03");
    EXPECT_TRUE(program->wait_for_exit(5s));
    EXPECT_EQ(program->wait(), 128 + 2);
    EXPECT_TRUE(program->wait_for_close(20s)) << wine_console_left;
    EXPECT_TRUE(screen_of(program->output())->cursor_visible());
    EXPECT_TRUE(same_modes(program->modes(), found));
    const std::string written =
        read_file((windows ? windows_tree() : linux_tree()) / "OUT" / "OSPLOT1.BBS");
    EXPECT_LT(written.size(), screen.size()) << "ended before the copy was done";
    EXPECT_TRUE(screen.starts_with(written.substr(0, written.rfind("\r\n") + 2)));
  }
}

// The console pieces' own tests (console_platform_test.cc), which need a
// console: on a terminal, Wine gives them one.
TEST(WineConsolePlatform, TheConsolePiecesPassTheirTestsOnATerminal) {
  PtyProcess tests({required_environment("OSPLOTM_WINE_RUN"),
                    required_environment("OSPLOTM_WINDOWS_CONSOLE_TESTS"), "--gtest_brief=1"},
                   PtyOptions{});
  const int status = tests.wait(60s);
  EXPECT_EQ(status, 0) << tests.output();
  EXPECT_TRUE(screen_shows(tests.output(), "[  PASSED  ]")) << tests.output();
}

// osplotm --show on the console: each screen as on Linux, a key at the
// pause shows the next, q ends; the terminal given back.
TEST_F(WineConsole, ShowDrawsTheScreensAsOnLinuxAndAKeyGoesOn) {
  const std::string sample = read_file(fs::path(OSPLOTM_SOURCE_DIR) / "examples" / "GRAPHS.BBS");
  write_both({{"GRAPHS.BBS", sample}});
  const std::vector<std::string> show = {"--show", "GRAPHS.BBS"};
  const std::string first = " GRAPHS.BBS, screen 1 of 4";
  const std::string second = " GRAPHS.BBS, screen 2 of 4";

  auto on_linux = start_linux(linux_tree(), show);
  ASSERT_TRUE(on_linux->read_until(shows(first), 20s));
  const auto wanted_first = screen_of(on_linux->output());
  on_linux->send(" ");
  ASSERT_TRUE(on_linux->read_until(shows(second), 20s));
  const auto wanted_second = screen_of(on_linux->output());
  on_linux->send("q");
  EXPECT_EQ(on_linux->wait(), 0);

  auto on_windows = start_windows(windows_tree(), show);
  const termios found = on_windows->modes();
  ASSERT_TRUE(on_windows->read_until(shows(first), 20s)) << on_windows->output();
  on_windows->read_until(
      [&](const std::string& output) {
        return cell_differences(*wanted_first, *screen_of(output)).empty();
      },
      2s);
  EXPECT_TRUE(same_cells(*wanted_first, *screen_of(on_windows->output())));
  EXPECT_FALSE(on_windows->wait_for_exit(500ms)) << "the pause waits for a key";
  on_windows->send(" ");
  ASSERT_TRUE(on_windows->read_until(shows(second), 20s)) << on_windows->output();
  on_windows->read_until(
      [&](const std::string& output) {
        return cell_differences(*wanted_second, *screen_of(output)).empty();
      },
      2s);
  EXPECT_TRUE(same_cells(*wanted_second, *screen_of(on_windows->output())));
  on_windows->send("q");
  EXPECT_TRUE(on_windows->wait_for_exit(20s)) << "q ends";
  EXPECT_EQ(on_windows->wait(), 0);
  EXPECT_TRUE(on_windows->wait_for_close(20s)) << wine_console_left;
  EXPECT_TRUE(screen_of(on_windows->output())->cursor_visible());
  EXPECT_TRUE(same_modes(on_windows->modes(), found));
}

}  // namespace
}  // namespace osplotm::test
