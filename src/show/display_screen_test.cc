// A display file as the caller's terminal shows it: a table of files, each
// with the cells that must hold given glyphs and colours.
#include "show/display_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace osplotm {
namespace {

// One cell to check, its row and column counted from 1 as the caller counts them; the test takes 1
// off each before it indexes the cells.
struct Expected {
  int row;
  int column;
  std::uint8_t code;
  std::uint8_t attribute;
};

// One row of the table. The number of screens must match exactly, but of the cells just those
// listed are compared, and just on the last screen, so a case about an earlier screen needs a test
// of its own.
struct ScreenCase {
  const char* name;
  // A std::string rather than a char pointer, so that a file can hold a NUL: NulDrawsNothing gives
  // its length, 3, because a plain literal would end at the NUL.
  std::string bytes;
  std::size_t screens;
  std::vector<Expected> last_screen;  // cells of the last screen
  // GoogleTest finds this by argument-dependent lookup and prints the case's name for a parameter,
  // where it would otherwise dump the bytes of the struct.
  friend void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.name; }
};

// Lines L01, L02 and so on, the number padded so that its digits stay in columns 2 and 3 (for
// counts up to 99). With 26 lines the screen scrolls once: L02 is then in row 1, L25 in row 24 and
// L26 in row 25.
std::string numbered_lines(int count) {
  std::string bytes;
  for (int i = 1; i <= count; ++i) {
    // The break goes between lines and not after the last: 25 lines then fill the screen without
    // scrolling it, and a caller that wants the scroll adds the break itself.
    if (i > 1) bytes += "\r\n";
    bytes += "L" + std::string(i < 10 ? "0" : "") + std::to_string(i);
  }
  return bytes;
}

// Some literals are cut in two after a hex escape because the escape takes every hex digit that
// follows: "\x07" and "d" written as one would be read as \x07d.
std::vector<ScreenCase> cases() {
  // CursorMoves, traced: X at row 3, column 5 leaves the cursor in column 6; up one puts Y at 2,6;
  // two right of column 7 puts Z at 2,9; five left of column 10 puts W at 2,5; down one from
  // column 6 puts V at 3,6. In SgrColours, red is 1 in SGR but 4 in the PC's order, and blue 4 but
  // 1, so bright red on blue is 0x1C.
  return {
      {"ColourCodes", "@1F@A@9E@B", 1, {{1, 1, 'A', 0x1F}, {1, 2, 'B', 0x9E}, {1, 3, ' ', 0x07}}},
      {"SmallHexIsText", "@1f@", 1, {{1, 1, '@', 0x07}, {1, 2, '1', 0x07}, {1, 4, '@', 0x07}}},
      {"Cp437Glyphs",
       "\x01\x03\xDB\x7F",
       1,
       {{1, 1, 0x01, 7}, {1, 2, 0x03, 7}, {1, 3, 0xDB, 7}, {1, 4, 0x7F, 7}}},
      {"LfOnlyStaircase",
       "ab\ncd",
       1,
       {{1, 2, 'b', 7}, {2, 1, ' ', 7}, {2, 3, 'c', 7}, {2, 4, 'd', 7}}},
      {"CrLf", "ab\r\ncd", 1, {{2, 1, 'c', 7}, {2, 2, 'd', 7}}},
      {"WrapsAfterColumn80",
       std::string(81, 'x'),
       1,
       {{1, 80, 'x', 7}, {2, 1, 'x', 7}, {2, 2, ' ', 7}}},
      {"EightyThenCrLfNoBlankRow",
       std::string(80, 'x') + "\r\ny",
       1,
       {{1, 80, 'x', 7}, {2, 1, 'y', 7}}},
      {"ScrollsPastRow25",
       numbered_lines(26),
       1,
       {{1, 3, '2', 7}, {24, 2, '2', 7}, {24, 3, '5', 7}, {25, 3, '6', 7}}},
      {"ScrollBlanksInTheColour", numbered_lines(25) + "@40@\r\n", 1, {{25, 1, ' ', 0x40}}},
      {"EndMarkAndSauce",
       "A\x1a"
       "SAUCE00 title",
       1,
       {{1, 1, 'A', 7}, {1, 2, ' ', 7}, {1, 3, ' ', 7}}},
      {"Macro",
       "@1F@@USER@x",
       1,
       {{1, 1, '@', macro_attribute},
        {1, 2, 'U', macro_attribute},
        {1, 6, '@', macro_attribute},
        {1, 7, 'x', 0x1F}}},
      {"AtSignAlone", "a@b c@", 1, {{1, 2, '@', 7}, {1, 6, '@', 7}}},
      {"ClearScreen", "@1F@abc@CLS@d", 1, {{1, 1, 'd', 0x07}, {1, 2, ' ', 0x07}}},
      {"TwoPauses", "a@PAUSE@\r\n@CLS@b@PAUSE@\r\n", 2, {{1, 1, 'b', 7}, {2, 1, ' ', 7}}},
      {"NoPause", "a\r\nb", 1, {{2, 1, 'b', 7}}},
      {"TextAfterTheLastPause", "a@PAUSE@\r\nb", 2, {{1, 1, 'a', 7}, {2, 1, 'b', 7}}},
      {"Tab", "a\tb\t\t\t\t\t\t\t\t\tc", 1, {{1, 9, 'b', 7}, {1, 80, 'c', 7}}},
      {"BackspaceAndBell",
       "ab\bc\x07"
       "d",
       1,
       {{1, 2, 'c', 7}, {1, 3, 'd', 7}}},
      {"FormFeedClearsInTheColour",
       "@1F@ab\x0c"
       "c",
       1,
       {{1, 1, 'c', 0x1F}, {1, 2, ' ', 0x1F}, {25, 80, ' ', 0x1F}}},
      {"NulDrawsNothing", std::string("a\0b", 3), 1, {{1, 2, 'b', 7}}},
      {"SgrColours",
       "\x1b[1;31;44mR\x1b[0mN\x1b[5;32mG\x1b[mP",
       1,
       {{1, 1, 'R', 0x1C}, {1, 2, 'N', 0x07}, {1, 3, 'G', 0x82}, {1, 4, 'P', 0x07}}},
      {"SgrBrightAndDefault",
       "\x1b[93;45mY\x1b[22;39;49mD\x1b[7mR",
       1,
       {{1, 1, 'Y', 0x5E}, {1, 2, 'D', 0x07}, {1, 3, 'R', 0x70}}},
      {"CursorMoves",
       "\x1b[3;5HX\x1b[AY\x1b[2CZ\x1b[5DW\x1b[BV",
       1,
       {{3, 5, 'X', 7}, {2, 6, 'Y', 7}, {2, 9, 'Z', 7}, {2, 5, 'W', 7}, {3, 6, 'V', 7}}},
      {"CursorPlaceClamped", "\x1b[99;99HX\x1b[HY", 1, {{25, 80, 'X', 7}, {1, 1, 'Y', 7}}},
      {"SaveAndRestore", "ab\x1b[s\x1b[10;10Hc\x1b[ud", 1, {{10, 10, 'c', 7}, {1, 3, 'd', 7}}},
      {"EraseLine", "abcdef\x1b[3D\x1b[K", 1, {{1, 3, 'c', 7}, {1, 4, ' ', 7}, {1, 6, ' ', 7}}},
      {"EraseLineLeftAndWhole",
       "abcdef\x1b[3D\x1b[1K\r\nxyz\x1b[2K",
       1,
       {{1, 3, ' ', 7}, {1, 4, ' ', 7}, {1, 5, 'e', 7}, {2, 1, ' ', 7}}},
      {"EraseDisplayHomes",
       "abc\r\ndef\x1b[2Jg",
       1,
       {{1, 1, 'g', 7}, {1, 2, ' ', 7}, {2, 1, ' ', 7}}},
      {"EraseBelow",
       "abc\r\ndef\x1b[1;2H\x1b[J",
       1,
       {{1, 1, 'a', 7}, {1, 2, ' ', 7}, {2, 1, ' ', 7}}},
      {"PrivateAndOtherSequencesIgnored",
       "\x1b[?7h\x1b(Ba\x1b[5nb",
       1,
       {{1, 1, 'a', 7}, {1, 2, 'b', 7}}},
  };
}

class DisplayScreenTable : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(DisplayScreenTable, ShowsTheCells) {
  const ScreenCase& c = GetParam();
  const std::vector<DisplayScreen> screens = display_screens(c.bytes);
  // ASSERT rather than EXPECT: with a wrong number of screens the cells below would be compared
  // with the wrong screen.
  ASSERT_EQ(screens.size(), c.screens);
  const DisplayScreen& last = screens.back();
  for (const Expected& cell : c.last_screen) {
    const Cell& shown = last.cells[cell.row - 1][cell.column - 1];
    EXPECT_EQ(shown.code, cell.code) << "row " << cell.row << " column " << cell.column;
    EXPECT_EQ(shown.attribute, cell.attribute) << "row " << cell.row << " column " << cell.column;
  }
}

// The case's name becomes the end of the test's name, so it must be unique in the table and hold
// no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Files, DisplayScreenTable, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The file ends right at its second pause, so no third screen follows. The second screen starts
// from the cells of the first, since nothing clears them between the two.
TEST(DisplayScreen, ScreensEndAtEachPauseAndKeepWhatWasDrawn) {
  const auto screens = display_screens("@CLS@one@PAUSE@\r\ntwo@PAUSE@");
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_TRUE(screens[0].paused);
  EXPECT_TRUE(screens[1].paused);
  EXPECT_EQ(screens[0].cells[1][0].code, ' ');
  EXPECT_EQ(screens[1].cells[0][0].code, 'o');  // not cleared: the caller still sees it
  EXPECT_EQ(screens[1].cells[1][0].code, 't');
}

TEST(DisplayScreen, AnEmptyFileIsOneBlankScreen) {
  const auto screens = display_screens("");
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_FALSE(screens[0].paused);
  EXPECT_EQ(screens[0].rows, 0);
  // Row 25, column 80: the far corner shows that the blank reaches the whole screen.
  EXPECT_EQ(screens[0].cells[24][79], (Cell{' ', 0x07}));
}

TEST(DisplayScreen, RowsCountTheLowestRowAndTheRowsScrolledAway) {
  EXPECT_EQ(display_screens(numbered_lines(24) + "@PAUSE@").front().rows, 24);
  // The last CR LF moves the cursor to row 25 but writes nothing there, so the count stays at 24.
  EXPECT_EQ(display_screens(numbered_lines(24) + "\r\n@PAUSE@").front().rows, 24);
  EXPECT_EQ(display_screens(numbered_lines(25) + "@PAUSE@").front().rows, 25);
  // 25 rows on the screen and 5 scrolled off the top.
  EXPECT_EQ(display_screens(numbered_lines(30) + "@PAUSE@").front().rows, 30);
  // The lowest row counts, not the number of rows that hold text: two glyphs, but 25 rows.
  EXPECT_EQ(display_screens("x\x1b[25;1Hy").front().rows, 25);
  // @CLS@ starts the count again, so the 30 lines before it no longer matter.
  EXPECT_EQ(display_screens(numbered_lines(30) + "@CLS@a").front().rows, 1);
}

}  // namespace
}  // namespace osplotm
