// What the console sends to a terminal, read back through a real terminal
// emulator and compared with the model cell by cell.
#include "runtime/console_renderer.h"

#include <gtest/gtest.h>

#include <string>

#include "doubles/manual_clock.h"
#include "doubles/recording_streams.h"
#include "runtime/console.h"
#include "runtime/console_output.h"
#include "screen_compare.h"
#include "vterm_screen.h"

namespace osplotm {
namespace {

using testing::screens_match;
using testing::VTermScreen;

// Members are built in the order declared, so streams stands ready before output is given it. The
// model in screen and the emulator in terminal meet only through the bytes that output writes to
// streams. The clock stands still unless a test moves it or puts in another.
class TerminalOutputTest : public ::testing::Test {
 protected:
  TerminalOutputTest() {
    platform::set_clock(&clock_);
    // The colour is set before the clear, so that the blank cells become light grey (7) on black
    // (0); tests that set no colour rely on this.
    screen.attach_output(&output);
    screen.set_colour(7, 0);
    screen.clear_screen();
  }
  ~TerminalOutputTest() override { platform::set_clock(nullptr); }

  // Refreshes and feeds what was sent into the emulator; gives the bytes.
  std::string show() {
    output.refresh(screen);
    std::string sent = streams.take_new();
    terminal.feed(sent);
    return sent;
  }

  platform::ManualClock clock_;
  platform::RecordingStreams streams{true};
  ConsoleOutput output{streams};
  Console screen;
  VTermScreen terminal;
};

TEST_F(TerminalOutputTest, AllCodesInManyColoursShowAsTheirGlyphs) {
  for (int code = 0; code < 256; ++code) {
    const int foreground = code % 32;
    // Codes 32 apart share a foreground but differ in code / 32, so the 256 codes meet each of the
    // 256 colour pairs once: code 0 is 0 on 0, code 32 is 0 on 1, code 64 is 0 on 2.
    const int background = (code / 32 + code) % 8;
    screen.set_colour(foreground, background);
    // Code 1 goes to row 1, column 6, where its glyph is looked for below, and code 255 to row 23,
    // column 76, so nothing wraps or scrolls.
    screen.place_cursor(1 + code / 16 * 3 / 2, 1 + code % 16 * 5, 0);
    screen.put_text(char_from_code(code));
  }
  show();
  EXPECT_TRUE(screens_match(screen, terminal));
  EXPECT_EQ(terminal.glyph(1, 6), U'☺');
  EXPECT_EQ(terminal.bells(), 0);
}

TEST_F(TerminalOutputTest, EveryForegroundOnEveryBackground) {
  for (int background = 0; background < 8; ++background) {
    for (int foreground = 0; foreground < 32; ++foreground) {
      screen.set_colour(foreground, background);
      screen.place_cursor(1 + background * 3, 1 + foreground * 2, 0);
      screen.put_text("\xDB");
    }
  }
  show();
  EXPECT_TRUE(screens_match(screen, terminal));
}

// Blue is bit 0 and red bit 2 on the PC, the reverse in ANSI, so 1 and 4 change places, as do 3
// and 6, while 0, 2, 5 and 7 keep their numbers.
TEST_F(TerminalOutputTest, PcColoursMapToTheirAnsiNumbers) {
  EXPECT_EQ(sgr_of_attribute(0x01), "\x1b[0;34;40m") << "PC blue is ANSI 4";
  EXPECT_EQ(sgr_of_attribute(0x04), "\x1b[0;31;40m") << "PC red is ANSI 1";
  EXPECT_EQ(sgr_of_attribute(0x06), "\x1b[0;33;40m") << "PC brown is ANSI 3";
  EXPECT_EQ(sgr_of_attribute(0x03), "\x1b[0;36;40m") << "PC cyan is ANSI 6";
  EXPECT_EQ(sgr_of_attribute(0x0E), "\x1b[0;93;40m") << "yellow is bright brown";
  // 0x89 splits into the blink bit 0x80, giving 5, background 0, giving 40, and foreground 9, the
  // bright form of 1, giving 90 + 4. The leading 0 clears a blink left by the cell before.
  EXPECT_EQ(sgr_of_attribute(0x89), "\x1b[0;5;94;40m") << "blinking light blue";
  EXPECT_EQ(sgr_of_attribute(0x17), "\x1b[0;37;44m");
  EXPECT_EQ(sgr_of_attribute(0x60), "\x1b[0;30;43m");
}

TEST_F(TerminalOutputTest, BlackBackgroundIsSentNotLeftToTheTerminalsDefault) {
  screen.place_cursor(2, 2, 0);
  screen.put_text("x");
  show();
  EXPECT_EQ(terminal.background(2, 2), 0);
  EXPECT_EQ(terminal.foreground(2, 2), 7);
  EXPECT_EQ(terminal.background(25, 80), 0) << "the cleared screen is black, not default";
}

TEST_F(TerminalOutputTest, ControlCodesInCellsLeaveTheTerminalAlone) {
  screen.set_colour(14, 1);
  screen.place_cursor(3, 10, 0);
  // The length is given because the NUL would end a plain literal early. The eleven bytes fill
  // columns 10 to 20, which puts the ESC at column 10 and the BEL at column 14.
  screen.put_text(std::string("\x1b[2J\x07\x08\x0A\x0D\x09\x00\x7F", 11));
  screen.place_cursor(25, 75, 0);
  screen.put_text("\x1b\x07\x0A\x1b\x07\x0A");  // up to column 80 of the last row
  const std::string sent = show();
  EXPECT_TRUE(screens_match(screen, terminal));
  EXPECT_EQ(terminal.bells(), 0);
  EXPECT_EQ(terminal.glyph(3, 10), U'←');
  EXPECT_EQ(terminal.glyph(3, 14), U'•');
  EXPECT_EQ(sent.find('\a'), std::string::npos);
  EXPECT_EQ(sent.find('\n'), std::string::npos);
  EXPECT_EQ(sent.find('\r'), std::string::npos);
}

TEST_F(TerminalOutputTest, LastColumnOfTheLastRowDoesNotScrollTheTerminal) {
  screen.place_cursor(1, 1, 0);
  screen.put_text("top");
  // Ten characters from column 71 end exactly at column 80 of row 25. A terminal that wrapped
  // there would scroll and lose "top" from row 1.
  screen.place_cursor(25, 71, 0);
  screen.put_text("0123456789");
  screen.place_cursor(24, 1, 0);
  screen.put_text("after");
  show();
  EXPECT_TRUE(screens_match(screen, terminal));
}

TEST_F(TerminalOutputTest, ScrollingAndWrappingAsTheModelDoes) {
  for (int line = 0; line < 30; ++line) {
    screen.set_colour(line % 16, line % 8);
    // Lengths run from 0 to 87 in steps of 3, so the last three lines (81, 84 and 87) are wider
    // than the 80 columns and wrap, and 30 lines on 25 rows force scrolling.
    screen.put_line(std::string(static_cast<std::size_t>(line * 3 % 100), 'a' + line % 26));
  }
  screen.place_cursor(25, 1, 0);
  screen.put_text("row 25 stays");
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
    screen.put_text(char_from_code(code));
  }
  const std::string sent = show();
  EXPECT_TRUE(screens_match(screen, terminal));
  EXPECT_NE(sent.find("»"), std::string::npos);  // 0xAF, the last one
  EXPECT_EQ(sent.find("Ç"), std::string::npos);  // 0x80, the first
  // The 48 glyphs put in the cell take at least two bytes each in UTF-8, 96 or more together, so
  // sending them all would exceed this limit.
  EXPECT_LT(sent.size(), 30u);
}

TEST_F(TerminalOutputTest, UnchangedCellsAreNotSentAgain) {
  screen.place_cursor(4, 1, 0);
  screen.put_text("status: working");
  show();
  screen.place_cursor(4, 1, 0);
  screen.put_text("status: working");
  EXPECT_EQ(show(), "");
  screen.place_cursor(4, 9, 0);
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
  clock_.now += 16;
  // An empty print changes no cell but still counts as work. The clock need not be read at each
  // print, hence 64 of them to reach the next reading.
  for (int i = 0; i < 64; ++i) screen.put_text("");
  EXPECT_EQ(streams.writes, 2) << "16 ms later the next look at the clock refreshes";
  terminal.feed(streams.take_new());
  EXPECT_TRUE(screens_match(screen, terminal));
}

TEST_F(TerminalOutputTest, BytesSentStayBoundedOverManyOperations) {
  platform::ManualClock ticking(1);  // 1 ms passes at every look at the clock
  platform::set_clock(&ticking);
  show();
  for (int i = 0; i < 100000; ++i) {
    screen.place_cursor(10, 20, 0);
    // One digit differs between the two names, so a refresh has little to send. The limit of 5000
    // bytes allows one byte for every 20 prints.
    screen.put_text(i % 2 ? "OSPLOT1.BBS" : "OSPLOT2.BBS");
  }
  output.refresh(screen);
  const std::string sent = streams.take_new();
  EXPECT_LT(sent.size(), 5000u);
  terminal.feed(sent);
  EXPECT_TRUE(screens_match(screen, terminal));
}

TEST_F(TerminalOutputTest, TheEndShowsTheCursorWhereTheModelHasItAndResetsColoursLast) {
  screen.set_colour(28, 3);
  screen.place_cursor(18, 33, 0);
  screen.put_text("bye");
  // finish shows the cursor although the flag was 0, at column 36, just after the three letters
  // put from column 33.
  output.finish(screen);
  const std::string sent = streams.take_new();
  terminal.feed(sent);
  EXPECT_TRUE(terminal.cursor_visible());
  EXPECT_EQ(terminal.cursor_row(), 18);
  EXPECT_EQ(terminal.cursor_column(), 36);
  ASSERT_GE(sent.size(), 10u);
  EXPECT_EQ(sent.substr(sent.size() - 10), "\x1b[?25h\x1b[0m");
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
  // A fresh emulator is used, since the fixture's own already shows the screen and would hide a
  // cell that the repaint left out.
  VTermScreen blank;
  blank.feed("\x1b[?25h\x1b[0m");  // as a stop leaves it
  blank.feed(streams.take_new());
  EXPECT_TRUE(screens_match(screen, blank));
  EXPECT_FALSE(blank.cursor_visible());
  EXPECT_EQ(show(), "") << "the repaint leaves the renderer knowing the screen again";
}

}  // namespace
}  // namespace osplotm
