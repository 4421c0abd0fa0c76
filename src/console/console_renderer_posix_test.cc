// What the console sends to a terminal, read back through a real terminal
// emulator and compared with the model cell by cell.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/console_output.h"
#include "console/console_renderer.h"
#include "doubles/manual_clock.h"
#include "doubles/recording_streams.h"
#include "support/installed.h"
#include "support/screen_compare.h"
#include "support/vterm_screen.h"

namespace osplotm {
namespace {

using test::screens_match;
using test::VTermScreen;

// Drives a Console through a ConsoleOutput into recorded bytes and feeds those to an emulator, so
// that a test can compare the model with what a terminal would show. The clock stands still unless
// a test moves clock_ or installs another.
class TerminalOutputTest : public ::testing::Test {
 protected:
  TerminalOutputTest() {
    screen.attach_output(&output);
    // The colour comes before the clearing because clear_screen() fills the cells with the current
    // attribute. The clearing also marks all 25 rows, so the first refresh considers the whole
    // screen.
    screen.set_colour(7, 0);
    screen.clear_screen();
  }

  // Refreshes and feeds what was sent into the emulator; gives the bytes.
  std::string show() {
    // refresh() looks neither at the 16 ms interval nor at output_waiting(), so show() works with
    // the clock standing still. It also starts a new interval.
    output.refresh(screen);
    std::string sent = streams.take_new();
    terminal.feed(sent);
    return sent;
  }

  platform::ManualClock clock_;
  // Members are made in the order declared: the clock has to be installed before output, whose
  // constructor reads platform::clock(), and streams has to exist before output takes its
  // reference.
  test::InstalledClock clock_installed_{clock_};
  platform::RecordingStreams streams{true};
  ConsoleOutput output{streams};
  Console screen;
  VTermScreen terminal;
};

TEST_F(TerminalOutputTest, AllCodesInManyColoursShowAsTheirGlyphs) {
  for (int code = 0; code < 256; ++code) {
    const int foreground = code % 32;
    // Adding code / 32 shifts the background by one in each block of 32 codes, so no colour pair
    // comes twice: code 0 gives 0 on 0, code 32 gives 0 on 1.
    const int background = (code / 32 + code) % 8;
    screen.set_colour(foreground, background);
    // Sixteen codes to a row, five columns apart. Code 255 lands on row 1 + 15 * 3 / 2 = 23,
    // column 76, and code 1 on row 1, column 6, where its glyph is checked below.
    screen.place_cursor(1 + code / 16 * 3 / 2, 1 + code % 16 * 5, 0);
    screen.put_text(char_from_code(code));
  }
  show();
  EXPECT_TRUE(screens_match(screen, terminal));
  EXPECT_EQ(terminal.glyph(1, 6), U'☺');
  // Code 7 was among those written; it has to arrive as a glyph and not as a BEL byte.
  EXPECT_EQ(terminal.bells(), 0);
}

TEST_F(TerminalOutputTest, EveryForegroundOnEveryBackground) {
  for (int background = 0; background < 8; ++background) {
    for (int foreground = 0; foreground < 32; ++foreground) {
      // Foregrounds 16 to 31 are 0 to 15 with the blink bit, so the two loops go through all 256
      // attribute bytes.
      screen.set_colour(foreground, background);
      screen.place_cursor(1 + background * 3, 1 + foreground * 2, 0);
      // Code 0xDB is the full block, which fills the cell with the foreground colour.
      screen.put_text("\xDB");
    }
  }
  show();
  EXPECT_TRUE(screens_match(screen, terminal));
}

TEST_F(TerminalOutputTest, PcColoursMapToTheirAnsiNumbers) {
  EXPECT_EQ(sgr_of_attribute(0x01), "\x1b[0;34;40m") << "PC blue is ANSI 4";
  EXPECT_EQ(sgr_of_attribute(0x04), "\x1b[0;31;40m") << "PC red is ANSI 1";
  EXPECT_EQ(sgr_of_attribute(0x06), "\x1b[0;33;40m") << "PC brown is ANSI 3";
  EXPECT_EQ(sgr_of_attribute(0x03), "\x1b[0;36;40m") << "PC cyan is ANSI 6";
  EXPECT_EQ(sgr_of_attribute(0x0E), "\x1b[0;93;40m") << "yellow is bright brown";
  // 0x80 gives the 5 for blinking. Foreground 9 is the bright form of PC colour 1, which is ANSI
  // 4, so the number is 90 + 4 = 94.
  EXPECT_EQ(sgr_of_attribute(0x89), "\x1b[0;5;94;40m") << "blinking light blue";
  EXPECT_EQ(sgr_of_attribute(0x17), "\x1b[0;37;44m");
  // The background is in bits 4 to 6: 0x60 >> 4 is 6, ANSI 3, hence 40 + 3 = 43. Foreground 0 is
  // sent as 30.
  EXPECT_EQ(sgr_of_attribute(0x60), "\x1b[0;30;43m");
}

TEST_F(TerminalOutputTest, BlackBackgroundIsSentNotLeftToTheTerminalsDefault) {
  screen.place_cursor(2, 2, 0);
  screen.put_text("x");
  show();
  EXPECT_EQ(terminal.background(2, 2), 0);
  EXPECT_EQ(terminal.foreground(2, 2), 7);
  // Nothing was written here; the cell holds what the fixture's clear_screen() left, a blank with
  // attribute 0x07.
  EXPECT_EQ(terminal.background(25, 80), 0) << "the cleared screen is black, not default";
}

TEST_F(TerminalOutputTest, ControlCodesInCellsLeaveTheTerminalAlone) {
  show();  // the first refresh, whose line feeds scroll the earlier lines away
  screen.set_colour(14, 1);
  screen.place_cursor(3, 10, 0);
  // The length is given because the text holds a zero byte, at which a plain C string would end.
  // The 0x07 is the fifth character, so it stands in column 14.
  screen.put_text(std::string("\x1b[2J\x07\x08\x0A\x0D\x09\x00\x7F", 11));
  screen.place_cursor(25, 75, 0);
  screen.put_text("\x1b\x07\x0A\x1b\x07\x0A");  // up to column 80 of the last row
  const std::string sent = show();
  EXPECT_TRUE(screens_match(screen, terminal));
  EXPECT_EQ(terminal.bells(), 0);
  EXPECT_EQ(terminal.glyph(3, 10), U'←');
  EXPECT_EQ(terminal.glyph(3, 14), U'•');
  // The renderer moves the cursor only with CSI row;column H once the first render is done, so a
  // raw BEL, LF or CR here could come only from a cell.
  EXPECT_EQ(sent.find('\a'), std::string::npos);
  EXPECT_EQ(sent.find('\n'), std::string::npos);
  EXPECT_EQ(sent.find('\r'), std::string::npos);
}

TEST_F(TerminalOutputTest, LastColumnOfTheLastRowDoesNotScrollTheTerminal) {
  screen.place_cursor(1, 1, 0);
  screen.put_text("top");
  screen.place_cursor(25, 71, 0);
  // Ten characters from column 71 end in column 80 of row 25, the place where a terminal with
  // auto-wrap on could scroll at the next character.
  screen.put_text("0123456789");
  screen.place_cursor(24, 1, 0);
  // Written last but sent before row 25, as render() goes from the top row down. The cursor then
  // has to be placed back on row 24 after the last cell.
  screen.put_text("after");
  show();
  EXPECT_TRUE(screens_match(screen, terminal));
}

TEST_F(TerminalOutputTest, ScrollingAndWrappingAsTheModelDoes) {
  for (int line = 0; line < 30; ++line) {
    screen.set_colour(line % 16, line % 8);
    screen.put_line(std::string(static_cast<std::size_t>(line * 3 % 100), 'a' + line % 26));
  }
  screen.place_cursor(25, 1, 0);
  screen.put_text("row 25 stays");
  // A line end on row 25 puts the cursor on row 24 and scrolls rows 1 to 24 only.
  screen.put_line("");
  show();
  EXPECT_TRUE(screens_match(screen, terminal));
}

TEST_F(TerminalOutputTest, CursorHiddenAndShownWithTheFlag) {
  screen.place_cursor(5, 7, 0);
  show();
  EXPECT_FALSE(terminal.cursor_visible());
  EXPECT_TRUE(screens_match(screen, terminal));
  screen.place_cursor(9, 80, 1);
  screen.put_text("z");  // column 81 shows in 80
  show();
  EXPECT_TRUE(terminal.cursor_visible());
  EXPECT_EQ(terminal.cursor_row(), 9);
  EXPECT_EQ(terminal.cursor_column(), 80);
  EXPECT_TRUE(screens_match(screen, terminal));
}

TEST_F(TerminalOutputTest, OnlyTheFinalStateOfManyChangesIsSent) {
  show();
  for (int code = 0x80; code < 0xB0; ++code) {
    screen.place_cursor(12, 40, 0);
    // Each pass overwrites the same cell, and since the clock stands still no refresh comes in
    // between.
    screen.put_text(char_from_code(code));
  }
  const std::string sent = show();
  EXPECT_TRUE(screens_match(screen, terminal));
  EXPECT_NE(sent.find("»"), std::string::npos);  // 0xAF, the last one
  EXPECT_EQ(sent.find("Ç"), std::string::npos);  // 0x80, the first
  // By the renderer's rules it is 10 bytes: 8 for the placement at 12;40 and 2 for the glyph in
  // UTF-8. The colours are already set and the cursor already ends where the model has it.
  EXPECT_LT(sent.size(), 30u);
}

TEST_F(TerminalOutputTest, UnchangedCellsAreNotSentAgain) {
  screen.place_cursor(4, 1, 0);
  screen.put_text("status: working");
  show();
  screen.place_cursor(4, 1, 0);
  screen.put_text("status: working");
  // The row is marked as changed again, but its cells equal those in shown_ and the cursor ends in
  // the same column 16, so not even a placement is needed.
  EXPECT_EQ(show(), "");
  screen.place_cursor(4, 9, 0);
  // Starts at the "w" of "working"; the three blanks make it just as long, so nothing of the old
  // word remains.
  screen.put_text("done   ");
  const std::string sent = show();
  EXPECT_EQ(sent.find("status"), std::string::npos);
  EXPECT_TRUE(screens_match(screen, terminal));
}

TEST_F(TerminalOutputTest, WorkIsShownAtMostEvery16Milliseconds) {
  show();
  for (int i = 0; i < 1000; ++i) {
    screen.place_cursor(1, 1, 0);
    screen.put_text(i % 2 ? "ab" : "cd");
  }
  EXPECT_EQ(streams.writes, 1) << "the clock stood still: no refresh during the work";
  // Exactly 16 is enough, as refresh_if_due() turns back only when less than 16 ms have passed.
  clock_.now += 16;
  // An empty text changes no cell but counts as an operation, so 64 of them bring exactly one poll
  // wherever the count stood.
  for (int i = 0; i < 64; ++i) screen.put_text("");
  EXPECT_EQ(streams.writes, 2) << "16 ms later the next look at the clock refreshes";
  terminal.feed(streams.take_new());
  EXPECT_TRUE(screens_match(screen, terminal));
}

// A terminal that has not taken the last refresh yet gets none while the
// work goes on; the refresh after it draws the latest state, and the end,
// a beep and a refresh before a wait are whole however slow it is.
TEST_F(TerminalOutputTest, NoRefreshWhileTheTerminalHasNotTakenTheLastOne) {
  show();
  streams.waiting = true;
  for (int frame = 0; frame < 50; ++frame) {
    // Every frame makes a refresh due and then polls at least once. With output_waiting() true,
    // refresh_if_due() only restarts the interval and leaves the changes marked in the model.
    clock_.now += 16;
    screen.place_cursor(5, 10, 0);
    screen.put_text("frame " + std::to_string(frame));
    for (int i = 0; i < 64; ++i) screen.put_text("");
  }
  EXPECT_EQ(streams.writes, 1) << "a refresh was sent to a terminal still taking the last one";
  streams.waiting = false;
  clock_.now += 16;
  for (int i = 0; i < 64; ++i) screen.put_text("");
  EXPECT_EQ(streams.writes, 2) << "once it has taken it, the next look at the clock refreshes";
  terminal.feed(streams.take_new());
  EXPECT_TRUE(screens_match(screen, terminal));
  // "frame 49" starts in column 10, so its "4" is in column 16: the latest frame was drawn and the
  // earlier ones were skipped.
  EXPECT_EQ(terminal.glyph(5, 16), U'4');

  streams.waiting = true;
  screen.place_cursor(7, 1, 0);
  screen.put_text("the bell");
  // bell() goes through refresh() and write_pending(), which do not ask whether the terminal is
  // still busy.
  screen.beep();
  terminal.feed(streams.take_new());
  EXPECT_EQ(terminal.bells(), 1);
  EXPECT_TRUE(screens_match(screen, terminal));
  screen.place_cursor(9, 1, 0);
  screen.put_text("the end");
  output.finish(screen);
  terminal.feed(streams.take_new());
  EXPECT_EQ(terminal.glyph(9, 5), U'e');
  EXPECT_EQ(terminal.glyph(9, 7), U'd');
  EXPECT_TRUE(terminal.cursor_visible());
}

TEST_F(TerminalOutputTest, BytesSentStayBoundedOverManyOperations) {
  platform::ManualClock ticking(1);  // 1 ms passes at every look at the clock
  test::InstalledClock ticking_installed(ticking);
  // Takes the first full drawing out of the byte count below, and sets last_refresh_ms_ from the
  // clock just installed.
  show();
  // 200,000 operations make about 3,125 polls. At one millisecond for each look at the clock,
  // about one poll in 16 refreshes, which is some 195 refreshes.
  for (int i = 0; i < 100000; ++i) {
    screen.place_cursor(10, 20, 0);
    screen.put_text(i % 2 ? "OSPLOT1.BBS" : "OSPLOT2.BBS");
  }
  output.refresh(screen);
  const std::string sent = streams.take_new();
  EXPECT_LT(sent.size(), 5000u);
  terminal.feed(sent);
  EXPECT_TRUE(screens_match(screen, terminal));
}

// The shell's prompt starts on a fresh line below the picture, not where
// the model's cursor stands after "bye".
TEST_F(TerminalOutputTest, TheEndShowsTheCursorOnAFreshLineBelowAndResetsColoursLast) {
  // 28 is 16 + 12: blinking, with foreground 12, as the last two checks expect.
  screen.set_colour(28, 3);
  screen.place_cursor(18, 33, 0);
  screen.put_text("bye");
  output.finish(screen);
  const std::string sent = streams.take_new();
  terminal.feed(sent);
  EXPECT_TRUE(terminal.cursor_visible());
  EXPECT_EQ(terminal.cursor_row(), 19);
  EXPECT_EQ(terminal.cursor_column(), 1);
  EXPECT_EQ(screen.cursor_row(), 18) << "the model's cursor stays";
  EXPECT_EQ(screen.cursor_column(), 36);
  ASSERT_GE(sent.size(), 10u);
  // The show-cursor sequence is 6 bytes and the colour reset 4, which makes the 10 compared.
  EXPECT_EQ(sent.substr(sent.size() - 10), "\x1b[?25h\x1b[0m");
  EXPECT_LT(sent.rfind("\x1b[?7l"), sent.rfind("\x1b[?7h")) << "auto-wrap off, then on again";
  EXPECT_EQ(terminal.foreground(18, 33), 12);
  EXPECT_TRUE(terminal.blink(18, 33));
}

TEST_F(TerminalOutputTest, BeepRefreshesFirstAndSendsOneBell) {
  screen.place_cursor(2, 2, 0);
  screen.put_text("ding");
  screen.beep();
  const std::string sent = streams.take_new();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back(), '\a');
  terminal.feed(sent);
  EXPECT_EQ(terminal.bells(), 1);
  EXPECT_TRUE(screens_match(screen, terminal));
}

// After the job was stopped the terminal may show anything (a shell's
// lines, other colours, the cursor shown): a repaint alone must bring a
// blank terminal to the whole model, every cell, not only the changed ones.
TEST_F(TerminalOutputTest, ARepaintSendsTheWholeScreenWithoutKnowingWhatIsShown) {
  screen.set_colour(14, 1);
  screen.place_cursor(3, 5, 0);
  screen.put_text("panel text");
  screen.set_colour(16 + 10, 4);
  screen.place_cursor(25, 70, 0);
  screen.put_text("end of row");
  show();
  EXPECT_EQ(show(), "") << "nothing changed, nothing sent";

  output.repaint(screen);
  // A new emulator gets only the repaint's bytes, so a cell that was left out because the renderer
  // believed it shown would be missing here.
  VTermScreen blank;
  blank.feed("\x1b[?25h\x1b[0m");  // as a stop leaves it
  blank.feed(streams.take_new());
  EXPECT_TRUE(screens_match(screen, blank));
  // forget_terminal() sets the cursor's state to not known, so render() hides it again although it
  // had done so before.
  EXPECT_FALSE(blank.cursor_visible());
  EXPECT_EQ(show(), "") << "the repaint leaves the renderer knowing the screen again";
}

}  // namespace
}  // namespace osplotm

namespace osplotm {
namespace {

// Where the terminal's cursor ends, for a model ending as each case
// leaves it: on a fresh line below everything shown.
struct FreshLineCase {
  // Becomes part of the test's name, where GoogleTest takes only letters, digits and underscores.
  const char* name;
  void (*draw)(Console&);
  // The expected row of the screen, which can be 26 when row 25 shows something.
  int row;
};

class FreshLineTest : public ::testing::TestWithParam<FreshLineCase> {};

TEST_P(FreshLineTest, IsBelowEverythingShownAndTheCursor) {
  Console model;
  model.set_colour(7, 0);
  model.clear_screen();
  GetParam().draw(model);
  EXPECT_EQ(ConsoleRenderer::fresh_line_row(model), GetParam().row);
}

INSTANTIATE_TEST_SUITE_P(Ends, FreshLineTest,
                         ::testing::Values(FreshLineCase{"CursorInColumn1BelowTheText",
                                                         [](Console& m) {
                                                           m.place_cursor(3, 3, 0);
                                                           m.put_text("x");
                                                           // Row 20 is below the last row shown, 3, and the
                                                           // cursor is in column 1, so its own row is already
                                                           // fresh and nothing is added.
                                                           m.place_cursor(20, 1, 0);
                                                         },
                                                         20},
                                           FreshLineCase{"CursorOnTheLastRowShown",
                                                         [](Console& m) {
                                                           m.place_cursor(22, 5, 0);
                                                           m.put_text("0%");
                                                           // Column 1 alone is not enough: row 22 shows text,
                                                           // so the result is 22 + 1.
                                                           m.place_cursor(22, 1);
                                                         },
                                                         23},
                                           FreshLineCase{"CursorInsideThePicture",
                                                         [](Console& m) {
                                                           m.place_cursor(12, 1, 0);
                                                           m.put_text("chart");
                                                           m.place_cursor(5, 30, 0);
                                                         },
                                                         13},
                                           FreshLineCase{"CursorRightOfTheLastText",
                                                         [](Console& m) {
                                                           m.place_cursor(4, 1, 0);
                                                           m.put_text("report");
                                                         },
                                                         5},
                                           FreshLineCase{"ABlueBlankCounts",
                                                         [](Console& m) {
                                                           // Attribute 0x17 has background bits set, so
                                                           // shows_something() counts even a blank and row 9 is
                                                           // the last one shown.
                                                           m.set_colour(7, 1);
                                                           m.place_cursor(9, 40, 0);
                                                           m.put_text(" ");
                                                           m.place_cursor(2, 1, 0);
                                                         },
                                                         10},
                                           FreshLineCase{"TheLastRowShownLeavesNoRow",
                                                         [](Console& m) {
                                                           m.place_cursor(25, 1, 0);
                                                           m.put_text("bottom");
                                                         },
                                                         26}),
                         [](const auto& info) { return std::string(info.param.name); });

// A panel-like screen with something in every corner.
Console corner_screen() {
  Console model;
  model.set_colour(7, 0);
  model.clear_screen();
  for (int row = 1; row <= Console::rows; ++row) {
    model.set_colour(row % 16, row % 8);
    model.place_cursor(row, 1, 0);
    // Exactly 80 characters leave the cursor at column 81 without a line end, so writing row 25
    // scrolls nothing.
    model.put_text(std::string(80, static_cast<char>('a' + row % 26)));
  }
  model.set_colour(15, 4);
  model.place_cursor(25, 79, 0);
  model.put_text("\xDB\xDB");
  return model;
}

struct SizeCase {
  int rows;
  int columns;
};

class SmallerTerminalTest : public ::testing::TestWithParam<SizeCase> {};

// Nothing wraps or scrolls: every cell the terminal has shows the screen's
// cell of the same place, and the screen's last row and column fall off.
TEST_P(SmallerTerminalTest, ShowsTheTopLeftPartWithEveryCellInPlace) {
  const SizeCase size = GetParam();
  const Console model = corner_screen();
  ConsoleRenderer renderer;
  renderer.set_terminal_size(size.rows, size.columns);
  std::string sent;
  renderer.render(model, ConsoleRenderer::all_rows, sent);
  VTermScreen terminal(size.rows, size.columns);
  terminal.feed(sent);
  EXPECT_TRUE(test::screens_match(model, terminal, test::CursorCheck::ignore));
  // The first render sends one line feed fewer than the terminal has rows. From the top row of a
  // new emulator they just reach the bottom.
  EXPECT_TRUE(terminal.scrollback().empty()) << "the terminal scrolled";
  // Those line feeds come first, so the sequence starts at offset rows - 1: 19 for 20 rows, and 0
  // for the terminal of one row.
  EXPECT_EQ(sent.find("\x1b[?7l"), static_cast<std::size_t>(size.rows - 1))
      << "auto-wrap goes off before any cell";
}

// The sizes cut off one column, one row, several rows, both directions, and all but a single cell.
INSTANTIATE_TEST_SUITE_P(Sizes, SmallerTerminalTest,
                         ::testing::Values(SizeCase{25, 79}, SizeCase{24, 80}, SizeCase{20, 80},
                                           SizeCase{20, 60}, SizeCase{1, 1}),
                         [](const auto& info) {
                           return std::to_string(info.param.columns) + "x" +
                                  std::to_string(info.param.rows);
                         });

TEST(TerminalSizeTest, ALargerTerminalShowsTheScreenTopLeftAndBlankElsewhere) {
  const Console model = corner_screen();
  VTermScreen terminal(30, 100);
  terminal.feed("\x1b[1;1H" + std::string(29, '\n'));
  for (int row = 1; row <= 30; ++row)
    terminal.feed("\x1b[" + std::to_string(row) + ";1H" + std::string(100, '#'));
  ConsoleRenderer renderer;
  renderer.set_terminal_size(30, 100);
  std::string sent;
  // A new renderer takes what lies outside the screen as unknown, so this render resets the
  // colours and then erases from column 81 and from row 26 on.
  renderer.render(model, ConsoleRenderer::all_rows, sent);
  terminal.feed(sent);
  EXPECT_TRUE(test::screens_match(model, terminal, test::CursorCheck::ignore));
  EXPECT_EQ(terminal.glyph(3, 81), U' ');
  EXPECT_EQ(terminal.background(3, 81), -1) << "blanked in the terminal's own colours";
  EXPECT_EQ(terminal.glyph(26, 1), U' ');
  EXPECT_EQ(terminal.glyph(30, 100), U' ');
}

// The first refresh scrolls the rows above the terminal's cursor into its
// scrollback: the user's earlier output is still there to scroll back to.
TEST(TerminalSizeTest, TheEarlierLinesGoIntoTheScrollbackBeforeTheScreenIsDrawn) {
  VTermScreen terminal(25, 80);
  terminal.feed("$ ls\r\nalpha  beta\r\n$ osplotm\r\n");
  ConsoleRenderer renderer;
  renderer.set_terminal_size(25, 80);
  std::string sent;
  const Console model = corner_screen();
  renderer.render(model, ConsoleRenderer::all_rows, sent);
  terminal.feed(sent);
  // The three lines leave the cursor on row 4. Of the 24 line feeds, 21 take it to row 25 and the
  // other 3 scroll exactly these lines away.
  EXPECT_EQ(terminal.scrollback(), (std::vector<std::string>{"$ ls", "alpha  beta", "$ osplotm"}));
  EXPECT_TRUE(test::screens_match(model, terminal, test::CursorCheck::ignore));
  std::string again;
  // Forgetting does not reset started_, so the line feeds are not sent a second time.
  renderer.forget_terminal();
  renderer.render(model, ConsoleRenderer::all_rows, again);
  EXPECT_EQ(again.find('\n'), std::string::npos) << "only the first refresh scrolls";
}

// At the end on a terminal too small for the picture's last row, one line
// feed from its bottom row makes the fresh line.
TEST(TerminalSizeTest, TheEndScrollsOneLineWhenThePictureFillsTheTerminal) {
  Console model;
  model.set_colour(7, 0);
  model.clear_screen();
  model.place_cursor(22, 3, 0);
  model.put_text("0%");
  model.place_cursor(22, 1);
  ConsoleRenderer renderer;
  renderer.set_terminal_size(20, 80);
  std::string sent;
  // The fresh line would be row 23 of the screen. end_sequence() goes to row 20, the terminal's
  // last, and adds one CR LF, which scrolls one line into the scrollback.
  renderer.render_end(model, sent);
  VTermScreen terminal(20, 80);
  terminal.feed(sent);
  EXPECT_EQ(terminal.cursor_row(), 20);
  EXPECT_EQ(terminal.cursor_column(), 1);
  EXPECT_EQ(terminal.row_text(20), std::string(80, ' '));
  EXPECT_EQ(terminal.scrollback().size(), 1u);
}

// A terminal with fewer rows can be asked to show a lower part of the
// screen; the fresh line at the end is counted on its rows.
TEST(TerminalSizeTest, ALowerPartShowsWhenAsked) {
  const Console model = corner_screen();
  ConsoleRenderer renderer;
  renderer.set_terminal_size(20, 80);
  std::string sent;
  renderer.render(model, ConsoleRenderer::all_rows, sent);
  renderer.show_from_row(6);
  // No row is passed as changed; show_from_row() has called forget_terminal(), which puts every
  // row into rows_to_send_.
  renderer.render(model, 0, sent);
  VTermScreen terminal(20, 80);
  terminal.feed(sent);
  for (int row = 1; row <= 20; ++row) {
    EXPECT_EQ(terminal.glyph(row, 1), static_cast<char32_t>('a' + (row + 5) % 26)) << row;
  }
  EXPECT_TRUE(terminal.scrollback().empty());
  // The highest top row is 25 - 20 + 1 = 6, so 9 is clamped to the value already set.
  renderer.show_from_row(9);
  EXPECT_EQ(renderer.top_row(), 6) << "no lower than the screen's last row allows";
  Console ended;
  ended.set_colour(7, 0);
  ended.clear_screen();
  ended.place_cursor(24, 1, 0);
  std::string end = renderer.end_sequence(ConsoleRenderer::fresh_line_row(ended));
  terminal.feed(end);
  // Nothing is shown and the cursor is at row 24, column 1, so the fresh row is 24; with row 6 on
  // top that is terminal row 24 - 5 = 19.
  EXPECT_EQ(terminal.cursor_row(), 19);
  EXPECT_EQ(terminal.cursor_column(), 1);
}

// After a resize the terminal may show anything: the repaint after forget
// brings a blank terminal of the new size to the model, clipped to it.
TEST(TerminalSizeTest, ARepaintAfterAResizeDrawsTheWholeScreenAtTheNewSize) {
  const Console model = corner_screen();
  ConsoleRenderer renderer;
  std::string first;
  renderer.render(model, ConsoleRenderer::all_rows, first);
  renderer.set_terminal_size(18, 70);
  // Setting the size changes only the limits. Without this call shown_ would still match the
  // model, and the render below would send no cells.
  renderer.forget_terminal();
  std::string repaint;
  renderer.render(model, 0, repaint);
  VTermScreen terminal(18, 70);
  terminal.feed(repaint);
  EXPECT_TRUE(test::screens_match(model, terminal, test::CursorCheck::ignore));
  EXPECT_TRUE(terminal.scrollback().empty());
}

}  // namespace
}  // namespace osplotm
