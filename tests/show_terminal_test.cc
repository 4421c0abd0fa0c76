// osplotm --show on a real terminal: a pseudo-terminal read back by a
// terminal emulator. For a table of display files every cell of every
// screen, glyph and colours and blink, is compared with the screen a
// caller's terminal shows; a key at each pause shows the next screen, q
// and Esc end, Ctrl-C ends as it ends a run, a smaller terminal shows the
// top-left part, and the terminal's modes are as before afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/cp437.h"
#include "show/display_screen.h"
#include "support/panel_picture.h"
#include "support/panel_test_support.h"
#include "support/pty_process.h"
#include "support/scratch_dir.h"
#include "support/screen_compare.h"
#include "support/vterm_screen.h"

namespace osplotm::test {
namespace {

using namespace std::chrono_literals;

// A shell on the terminal: runs osplotm --show with `files` in its own
// process group's foreground, waits, and writes "[status S modes kept]"
// (or "changed") where the cursor stands.
int show_shell(const std::vector<std::string>& files) {
  ::signal(SIGINT, SIG_IGN);
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY);
  termios before{};
  if (tty < 0 || ::tcgetattr(tty, &before) != 0) return 120;
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGINT, SIG_DFL);
    std::vector<char*> argv = {const_cast<char*>(OSPLOTM_BINARY), const_cast<char*>("--show")};
    for (const std::string& file : files) argv.push_back(const_cast<char*>(file.c_str()));
    argv.push_back(nullptr);
    ::execv(OSPLOTM_BINARY, argv.data());
    ::_exit(127);
  }
  int raw = 0;
  while (::waitpid(child, &raw, 0) < 0) {
  }
  const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  termios after{};
  ::tcgetattr(tty, &after);
  const bool kept = after.c_lflag == before.c_lflag && after.c_iflag == before.c_iflag &&
                    after.c_oflag == before.c_oflag && after.c_cc[VMIN] == before.c_cc[VMIN] &&
                    after.c_cc[VTIME] == before.c_cc[VTIME];
  const std::string report =
      "[status " + std::to_string(status) + " modes " + (kept ? "kept" : "changed") + "]";
  if (::write(STDOUT_FILENO, report.data(), report.size()) < 0) return 121;
  return 0;
}

// The console as the screen should show it, with the prompt black on light
// grey on the bottom row of the screen or of a smaller terminal, when one
// is asked for.
Console expected_console(const DisplayScreen& screen, const std::string& prompt, int prompt_row) {
  Console model;
  for (int row = 1; row <= screen_rows; ++row) {
    for (int column = 1; column <= screen_columns; ++column) {
      const Cell& cell = screen.cells[row - 1][column - 1];
      model.set_colour((cell.attribute & 15) + ((cell.attribute & 0x80) != 0 ? 16 : 0),
                       (cell.attribute >> 4) & 7);
      model.place_cursor(row, column, 0);
      model.put_text(std::string(1, static_cast<char>(cell.code)));
    }
  }
  if (!prompt.empty()) {
    model.set_colour(0, 7);
    model.place_cursor(prompt_row, 1, 0);
    model.put_text(prompt);
  }
  return model;
}

// A cell the terminal must show, written out by hand.
struct ShownCell {
  int row;
  int column;
  char32_t glyph;
  int foreground;
  int background;
  bool blink = false;
};

struct ShowCase {
  const char* name;
  std::string bytes;
  std::vector<ShownCell> first_screen;  // besides the whole comparison
  std::vector<std::string> keys;        // one at each prompt
  std::size_t screens_shown;
  int status = 0;
  int rows = 25;
  int columns = 80;
  friend void PrintTo(const ShowCase& c, std::ostream* out) { *out << c.name; }
};

std::string lines(int count) {
  std::string bytes;
  for (int i = 1; i <= count; ++i)
    bytes +=
        "@0" + std::string(1, "123456789ABCDEF"[i % 15]) + "@Row " + std::to_string(i) + "\r\n";
  return bytes;
}

std::vector<ShowCase> cases() {
  const std::string three = "@CLS@one@PAUSE@\r\n@CLS@@1E@two@PAUSE@\r\n@CLS@three@PAUSE@\r\n";
  return {
      {"ColoursAndBlink",
       "@CLS@@1F@Blue@9E@Blink@07@ plain@PAUSE@\r\n",
       {{1, 1, U'B', 15, 1}, {1, 5, U'B', 14, 1, true}, {1, 11, U'p', 7, 0}},
       {" "},
       1},
      {"Cp437Glyphs",
       "@CLS@\x01\x03\xC9\xCD\xBB\xB0\xDB\x7F\xE1\x10@PAUSE@",
       {{1, 1, U'☺', 7, 0},
        {1, 3, U'╔', 7, 0},
        {1, 6, U'░', 7, 0},
        {1, 8, U'⌂', 7, 0},
        {1, 10, U'►', 7, 0}},
       {"x"},
       1},
      {"LfOnlyStaircase",
       "@CLS@ab\ncd\nef@PAUSE@",
       {{1, 1, U'a', 7, 0}, {2, 3, U'c', 7, 0}, {3, 5, U'e', 7, 0}, {2, 1, U' ', 7, 0}},
       {" "},
       1},
      {"WrapsAtColumn80",
       "@CLS@" + std::string(79, '-') + "@4F@AB@PAUSE@",
       {{1, 80, U'A', 15, 4}, {2, 1, U'B', 15, 4}},
       {" "},
       1},
      {"ScrollsPast25",
       "@CLS@" + lines(30) + "@PAUSE@",
       {{1, 1, U'R', 8, 0}, {1, 5, U'7', 8, 0}, {24, 5, U'3', 1, 0}},
       {" "},
       1},
      {"EndMarkAndSauce",
       "@CLS@@0A@kept\r\n\x1a"
       "SAUCE00 not drawn",
       {{1, 1, U'k', 10, 0}, {1, 5, U' ', 7, 0}, {2, 1, U' ', 7, 0}},
       {},
       1},
      {"Macros",
       "@CLS@Hello @USER@!@PAUSE@",
       {{1, 7, U'@', 14, 5}, {1, 8, U'U', 14, 5}, {1, 13, U'!', 7, 0}},
       {" "},
       1},
      {"AKeyAtEachPause", three, {{1, 1, U'o', 7, 0}}, {" ", "x", "\r"}, 3},
      {"QEnds", three, {}, {"q"}, 1},
      {"EscEnds", three, {}, {"\x1b"}, 1},
      {"CtrlCEnds", three, {}, {"\x03"}, 1, 128 + SIGINT},
      {"SmallTerminal",
       "@CLS@" + lines(22) + "@1F@" + std::string(70, '#') + "@PAUSE@",
       {{1, 1, U'R', 2, 0}, {20, 1, U' ', 0, 7}, {19, 1, U'R', 5, 0}},
       {" "},
       1,
       0,
       20,
       60},
  };
}

std::string prompt_of(const std::string& name, std::size_t number, std::size_t count, bool last) {
  return " " + name + ", screen " + std::to_string(number) + " of " + std::to_string(count) +
         (last ? ": a key ends " : ": a key shows the next screen, q or Esc ends ");
}

class ShowOnTerminalTest : public ::testing::TestWithParam<ShowCase> {};

TEST_P(ShowOnTerminalTest, ShowsEveryCellOfEachScreen) {
  const ShowCase& c = GetParam();
  ScratchDir scratch;
  scratch.write("SCREEN.BBS", c.bytes);
  const std::vector<DisplayScreen> screens = display_screens(c.bytes);
  PtyProcess shell([] { return show_shell({"SCREEN.BBS"}); },
                   {scratch.path(), false, c.rows, c.columns});

  for (std::size_t shown = 0; shown < c.screens_shown; ++shown) {
    const DisplayScreen& screen = screens[shown];
    const bool last = shown + 1 == screens.size();
    const bool waits = !last || screen.paused;
    const std::string prompt =
        waits ? prompt_of("SCREEN.BBS", shown + 1, screens.size(), last) : "";
    const std::string seen = prompt.substr(0, static_cast<std::size_t>(c.columns));
    if (waits) {
      ASSERT_TRUE(shell.read_until(
          [&](const std::string& output) { return screen_shows(output, seen.substr(0, 40)); }, 20s))
          << "screen " << shown + 1 << " never came";
    } else {
      ASSERT_TRUE(shell.read_until_contains("[status ", 20s));
    }
    // Without a prompt the program has ended: what the shell wrote after it
    // is left out.
    VTermScreen terminal(c.rows, c.columns);
    terminal.feed(waits ? shell.output()
                        : shell.output().substr(0, shell.output().rfind("[status ")));
    EXPECT_TRUE(screens_match(expected_console(screen, seen, std::min(c.rows, screen_rows)),
                              terminal, CursorCheck::ignore))
        << "screen " << shown + 1;
    if (shown == 0) {
      for (const ShownCell& cell : c.first_screen) {
        const std::string where =
            "row " + std::to_string(cell.row) + " column " + std::to_string(cell.column);
        EXPECT_EQ(terminal.glyph(cell.row, cell.column), cell.glyph) << where;
        EXPECT_EQ(terminal.foreground(cell.row, cell.column), cell.foreground) << where;
        EXPECT_EQ(terminal.background(cell.row, cell.column), cell.background) << where;
        EXPECT_EQ(terminal.blink(cell.row, cell.column), cell.blink) << where;
      }
    }
    EXPECT_TRUE(terminal.scrollback().empty() || shown > 0) << "the terminal scrolled";
    if (shown < c.keys.size()) shell.send(c.keys[shown]);
  }
  ASSERT_TRUE(shell.read_until_contains("]", 20s));
  EXPECT_EQ(shell.wait(5s), 0);
  const std::string& output = shell.output();
  const std::string report = output.substr(output.rfind("[status "));
  EXPECT_EQ(report, "[status " + std::to_string(c.status) + " modes kept]");
  VTermScreen at_end(c.rows, c.columns);
  at_end.feed(output);
  EXPECT_TRUE(at_end.cursor_visible());
  EXPECT_EQ(at_end.row_text(at_end.cursor_row()).find("[status "), 0u)
      << "the shell's prompt starts a fresh line";
  // The screens after the one that ended were never drawn.
  if (c.screens_shown < screens.size()) {
    EXPECT_FALSE(screen_shows(output, "two"));
  }
}

INSTANTIATE_TEST_SUITE_P(Files, ShowOnTerminalTest, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A file that ends without a pause, before another: a key between the two.
TEST(ShowOnTerminal, WaitsBetweenTwoFiles) {
  ScratchDir scratch;
  scratch.write("A.BBS", "@CLS@first file");
  scratch.write("B.BBS", "@CLS@@0E@second file");
  PtyProcess shell([] { return show_shell({"A.BBS", "B.BBS"}); }, {scratch.path(), false});
  ASSERT_TRUE(shell.read_until(
      [](const std::string& output) {
        return screen_shows(output, " A.BBS, screen 1 of 1: a key");
      },
      20s));
  EXPECT_TRUE(screen_shows(shell.output(), "first file"));
  shell.send(" ");
  ASSERT_TRUE(shell.read_until_contains("[status ", 20s));
  ASSERT_TRUE(shell.read_until_contains("]", 5s));
  EXPECT_EQ(shell.wait(5s), 0);
  VTermScreen terminal;
  terminal.feed(shell.output());
  EXPECT_EQ(terminal.row_text(1).substr(0, 11), "second file");
  EXPECT_EQ(terminal.foreground(1, 1), 14);
}

// A window resized during the pause: the screen is sent again whole, and
// what is sent then alone shows every cell the smaller terminal has.
TEST(ShowOnTerminal, PaintsTheScreenAgainWhenTheWindowIsResized) {
  ScratchDir scratch;
  const std::string bytes = "@CLS@@1F@top left@0E@\x1b[10;30Hmiddle@PAUSE@";
  scratch.write("A.BBS", bytes);
  PtyProcess shell([] { return show_shell({"A.BBS"}); }, {scratch.path(), false});
  ASSERT_TRUE(shell.read_until(
      [](const std::string& output) { return screen_shows(output, " A.BBS, screen 1 of 1"); },
      20s));
  const std::size_t before = shell.output().size();
  shell.resize(20, 60);
  ASSERT_TRUE(shell.read_until(
      [&](const std::string& output) {
        VTermScreen repainted(20, 60);
        repainted.feed(output.substr(before));
        return repainted.row_text(10).find("middle") != std::string::npos;
      },
      20s))
      << "the screen was not sent again";
  VTermScreen repainted(20, 60);
  repainted.feed(shell.output().substr(before));
  EXPECT_TRUE(screens_match(
      expected_console(display_screens(bytes).front(), " A.BBS, screen 1 of 1: a key ends ", 25),
      repainted, CursorCheck::ignore));
  shell.send("q");
  ASSERT_TRUE(shell.read_until_contains("]", 20s));
  EXPECT_EQ(shell.wait(5s), 0);
  EXPECT_NE(shell.output().find("[status 0 modes kept]"), std::string::npos);
}

// An unreadable file: one line that names it, status 1, nothing drawn.
TEST(ShowOnTerminal, AMissingFileIsOneLineAndStatus1) {
  ScratchDir scratch;
  PtyProcess shell([] { return show_shell({"NONE.BBS"}); }, {scratch.path(), false});
  ASSERT_TRUE(shell.read_until_contains("]", 20s));
  EXPECT_EQ(shell.wait(5s), 0);
  const std::string& output = shell.output();
  EXPECT_EQ(output,
            "osplotm: cannot read 'NONE.BBS': No such file or directory\r\n[status 1 modes kept]");
}

// What the terminal shows, read back into the console's cells.
Console console_of(const VTermScreen& terminal) {
  Console model;
  for (int row = 1; row <= terminal.height(); ++row) {
    for (int column = 1; column <= terminal.width(); ++column) {
      const int foreground = terminal.foreground(row, column);
      const int background = terminal.background(row, column);
      model.set_colour((foreground < 0 ? 7 : foreground) + (terminal.blink(row, column) ? 16 : 0),
                       background < 0 ? 0 : background);
      model.place_cursor(row, column, 0);
      const auto code = platform::cp437_code(terminal.glyph(row, column));
      model.put_text(std::string(1, static_cast<char>(code.value_or('?'))));
    }
  }
  return model;
}

// The picture in the docs: the bundled sample's first screen as the
// terminal shows it, with the prompt.
TEST(ShowOnTerminal, MatchesThePictureInTheDocs) {
  ScratchDir scratch;
  scratch.write("GRAPHS.BBS",
                read_file(std::filesystem::path(OSPLOTM_SOURCE_DIR) / "examples" / "GRAPHS.BBS"));
  PtyProcess shell([] { return show_shell({"GRAPHS.BBS"}); }, {scratch.path(), false});
  ASSERT_TRUE(shell.read_until(
      [](const std::string& output) { return screen_shows(output, " GRAPHS.BBS, screen 1 of"); },
      20s));
  VTermScreen terminal;
  terminal.feed(shell.output());
  shell.send("q");
  ASSERT_TRUE(shell.read_until_contains("]", 20s));
  EXPECT_EQ(shell.wait(5s), 0);
  expect_golden(panel_picture_svg(console_of(terminal)), "docs/show.svg");
}

}  // namespace
}  // namespace osplotm::test
