/*
 * Checks the screen model without an output: where the cursor and the cells end up after texts,
 * line ends, scrolls and clears, how colours pack into the attribute byte, and which arguments
 * raise an error. Most model tests place the cursor, write, then read cells and cursor back.
 * Parameterised tests cover the colour and argument ranges on a console of their own, and the last
 * test works on the program-wide console, which it sets back by assignment.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>

namespace osplotm {
namespace {

// Google Test makes a new fixture for each test, so screen starts blank, in attribute 0x07, with
// the cursor at row 1, column 1, and nothing carries over between tests.
class ConsoleModelTest : public ::testing::Test {
 protected:
  // The codes of `count` cells from (row, column) as a string.
  std::string row_text(int row, int column, int count) const {
    // The range must stay within the row, column + count - 1 at most 80, since cell() checks no
    // bounds.
    std::string text;
    for (int c = column; c < column + count; ++c)
      text += static_cast<char>(screen.cell(row, c).code);
    return text;
  }

  // Writes the row number's letter into every cell of every row.
  void fill_rows() {
    // Rows 1 to 25 get 'A' to 'Y', so a letter tells which row a line came from after a scroll.
    // Each full row leaves the cursor in column 81; placing it anew avoids a line end, and so row
    // 25 is filled without scrolling.
    for (int row = 1; row <= Console::rows; ++row) {
      screen.place_cursor(row, 1, 0);
      screen.put_text(std::string(Console::columns, static_cast<char>('A' + row - 1)));
    }
  }

  Console screen;
};

// From column 71 the room is 81 - 71 = 10, just the length of the text, so the inline path stores
// it and no line end happens.
TEST_F(ConsoleModelTest, TextEndingInColumn80LeavesTheCursorInColumn81OnTheSameRow) {
  screen.place_cursor(3, 71, 0);
  screen.put_text("0123456789");
  EXPECT_EQ(screen.cursor_row(), 3);
  EXPECT_EQ(screen.cursor_column(), 81);
  EXPECT_EQ(row_text(3, 71, 10), "0123456789");
  EXPECT_EQ(row_text(4, 1, 1), " ");
}

// With the cursor in column 81 the room is 0, so even one character goes through
// put_text_across_rows, which ends the line first.
TEST_F(ConsoleModelTest, CharacterAfterColumn81GoesToTheStartOfTheNextRow) {
  screen.place_cursor(3, 80, 0);
  screen.put_text("x");
  screen.put_text("y");
  EXPECT_EQ(row_text(3, 80, 1), "x");
  EXPECT_EQ(row_text(4, 1, 1), "y");
  EXPECT_EQ(screen.cursor_row(), 4);
  EXPECT_EQ(screen.cursor_column(), 2);
}

// The text fills columns 79 and 80. The line end then owed to column 81 and the one put_line makes
// must be the same one, not two.
TEST_F(ConsoleModelTest, LineEndAtColumn81MovesOneRowOnly) {
  screen.place_cursor(3, 79, 0);
  screen.put_line("ab");
  EXPECT_EQ(screen.cursor_row(), 4);
  EXPECT_EQ(screen.cursor_column(), 1);
}

// Room from column 60 is 21, less than 30, so columns 60 to 80 stay blank and the text starts on
// row 6.
TEST_F(ConsoleModelTest, TextThatDoesNotFitIsMovedWholeToTheNextRow) {
  screen.place_cursor(5, 60, 0);
  const std::string thirty(30, '#');
  screen.put_text(thirty);
  EXPECT_EQ(row_text(5, 60, 21), std::string(21, ' '));
  EXPECT_EQ(row_text(6, 1, 30), thirty);
  EXPECT_EQ(screen.cursor_row(), 6);
  EXPECT_EQ(screen.cursor_column(), 31);
}

// 82 characters fit in no single row, but in column 1 the first move is skipped: 80 go on row 2
// and 2 on row 3.
TEST_F(ConsoleModelTest, TextLongerThanARowFromColumn1WrapsWithoutAMove) {
  screen.place_cursor(2, 1, 0);
  screen.put_text(std::string(80, 'a') + "bc");
  EXPECT_EQ(row_text(2, 1, 80), std::string(80, 'a'));
  EXPECT_EQ(row_text(3, 1, 2), "bc");
  EXPECT_EQ(row_text(1, 1, 80), std::string(80, ' '));
}

// The 34 characters from column 46 end in column 79, one short of the edge. The 20 from column 61
// end in column 80 and meet the limit exactly, where a comparison with >= in place of > would move
// them.
TEST_F(ConsoleModelTest, TextFillingTheRestOfTheRowExactlyIsNotMoved) {
  screen.place_cursor(7, 46, 0);
  screen.put_text("Check OSPLOTM.ERR for information.");
  EXPECT_EQ(row_text(7, 46, 34), "Check OSPLOTM.ERR for information.");
  EXPECT_EQ(screen.cursor_column(), 80);
  screen.place_cursor(8, 61, 0);
  screen.put_text(std::string(20, 'z'));
  EXPECT_EQ(screen.cursor_row(), 8);
  EXPECT_EQ(screen.cursor_column(), 81);
}

// "new" is written on row 24 before the scroll, so it ends on row 23, above it the 'W' of the old
// row 23. The blank row 24 takes attribute 0x17, from background 1 and foreground 7.
TEST_F(ConsoleModelTest, LineEndOnRow24ScrollsRows1To24AndKeepsRow25) {
  fill_rows();
  screen.set_colour(7, 1);
  screen.place_cursor(24, 1, 0);
  screen.put_line("new");
  EXPECT_EQ(row_text(1, 1, 1), "B");
  EXPECT_EQ(row_text(22, 1, 1), "W");
  EXPECT_EQ(row_text(23, 1, 3), "new");
  EXPECT_EQ(row_text(24, 1, 80), std::string(80, ' '));
  EXPECT_EQ(screen.cell(24, 1).attribute, 0x17) << "the new row takes the current colours";
  EXPECT_EQ(row_text(25, 1, 80), std::string(80, 'Y'));
  EXPECT_EQ(screen.cursor_row(), 24);
  EXPECT_EQ(screen.cursor_column(), 1);
}

// The text stays on row 25, which the scroll leaves out, while the untouched 'X' row 24 moves up
// to row 23.
TEST_F(ConsoleModelTest, LineEndOnRow25ScrollsTheTextAreaAndLeavesTheCursorOnRow24) {
  fill_rows();
  screen.place_cursor(25, 1, 0);
  screen.put_line("last");
  EXPECT_EQ(row_text(25, 1, 4), "last");
  EXPECT_EQ(row_text(25, 5, 76), std::string(76, 'Y'));
  EXPECT_EQ(row_text(1, 1, 1), "B");
  EXPECT_EQ(row_text(23, 1, 1), "X");
  EXPECT_EQ(row_text(24, 1, 80), std::string(80, ' '));
  EXPECT_EQ(screen.cursor_row(), 24);
  EXPECT_EQ(screen.cursor_column(), 1);
}

// Two ways past the corner: a text of two with room for one moves whole, leaving the corner's 'Y',
// while a single character fills the corner and only the next one scrolls. The second fill_rows
// restores the letters, so each part sees exactly one scroll.
TEST_F(ConsoleModelTest, WrapPastColumn80OnRow25Scrolls) {
  fill_rows();
  screen.place_cursor(25, 80, 0);
  screen.put_text("ab");  // does not fit: moved whole to row 24 after a scroll
  EXPECT_EQ(row_text(24, 1, 3), "ab ");
  EXPECT_EQ(row_text(23, 1, 1), "X");
  EXPECT_EQ(row_text(25, 80, 1), "Y");
  fill_rows();
  screen.place_cursor(25, 80, 0);
  screen.put_text("!");
  screen.put_text("?");
  EXPECT_EQ(row_text(25, 80, 1), "!");
  EXPECT_EQ(row_text(24, 1, 2), "? ");
  EXPECT_EQ(row_text(23, 1, 1), "X");
}

// Colours 14 on 4 give 4 * 16 + 14 = 0x4E, which differs from the default 0x07, so a clear that
// ignored the current colours would fail here.
TEST_F(ConsoleModelTest, ClearScreenBlanksEveryRowInTheCurrentColoursAndHomesTheCursor) {
  fill_rows();
  screen.set_colour(14, 4);
  screen.clear_screen();
  for (int row = 1; row <= Console::rows; ++row) {
    for (int column = 1; column <= Console::columns; ++column) {
      ASSERT_EQ(screen.cell(row, column), (Cell{' ', 0x4E})) << row << "," << column;
    }
  }
  EXPECT_EQ(screen.cursor_row(), 1);
  EXPECT_EQ(screen.cursor_column(), 1);
}

// Colours as given to set_colour, with the attribute byte they must make.
struct ColourCase {
  int foreground;
  int background;
  std::uint8_t attribute;
};

class ConsoleColourTest : public ::testing::TestWithParam<ColourCase> {};

// Writes a blank so that the byte is checked in the stored cell as well as in the console's
// current attribute.
TEST_P(ConsoleColourTest, ColoursMakeThePcAttributeByte) {
  Console screen;
  screen.set_colour(GetParam().foreground, GetParam().background);
  screen.place_cursor(1, 1, 0);
  screen.put_text(" ");
  EXPECT_EQ(screen.cell(1, 1).attribute, GetParam().attribute);
  EXPECT_EQ(screen.attribute(), GetParam().attribute);
}

// Foreground 16 and up sets the blink bit: 25 is 0x80 + 9 = 0x89. Backgrounds keep three bits: 12
// on 9 gives background 1 and 0x1C, and 0 on 15 gives 0x70.
INSTANTIATE_TEST_SUITE_P(Palette, ConsoleColourTest,
                         ::testing::Values(ColourCase{7, 0, 0x07}, ColourCase{7, 1, 0x17},
                                           ColourCase{25, 0, 0x89}, ColourCase{16, 7, 0xF0},
                                           ColourCase{31, 7, 0xFF}, ColourCase{15, 0, 0x0F},
                                           ColourCase{0, 15, 0x70}, ColourCase{12, 9, 0x1C}));

// The cell keeps 0x2A, from 10 on 2, because the later colours go only into texts written after
// them.
TEST_F(ConsoleModelTest, ChangingColoursLeavesWrittenCellsAlone) {
  screen.set_colour(10, 2);
  screen.place_cursor(1, 1, 0);
  screen.put_text("a");
  screen.set_colour(4, 6);
  EXPECT_EQ(screen.cell(1, 1).attribute, 0x2A);
}

TEST_F(ConsoleModelTest, CursorStaysHiddenWhenPlacedWithoutTheFlag) {
  EXPECT_FALSE(screen.cursor_visible());
  screen.place_cursor(3, 3, 1);
  EXPECT_TRUE(screen.cursor_visible());
  screen.place_cursor(4, 4, 0);
  // The overload without the flag moves the cursor and leaves the visibility as the call before it
  // set it.
  screen.place_cursor(22, 1);
  EXPECT_FALSE(screen.cursor_visible());
  EXPECT_EQ(screen.cursor_row(), 22);
  EXPECT_EQ(screen.cursor_column(), 1);
}

// Each call must raise error 5 and leave the console as it was.
struct BadCall {
  const char* name;
  // A plain function pointer, so the lambdas in the list below can capture nothing and get the
  // console as their argument.
  void (*call)(Console&);
};

class ConsoleArgumentTest : public ::testing::TestWithParam<BadCall> {};

TEST_P(ConsoleArgumentTest, OutOfRangeArgumentIsIllegalFunctionCall) {
  Console screen;
  // Colours, place and visibility all differ from a new console's, so both a partial change and a
  // reset would show in the checks after the call.
  screen.set_colour(3, 2);
  screen.place_cursor(5, 6, 1);
  try {
    GetParam().call(screen);
    FAIL() << "no error raised";
  } catch (const RunTimeError& raised) {
    EXPECT_EQ(raised.number, error::illegal_function_call);
  }
  EXPECT_EQ(screen.attribute(), 0x23);
  EXPECT_EQ(screen.cursor_row(), 5);
  EXPECT_EQ(screen.cursor_column(), 6);
  EXPECT_TRUE(screen.cursor_visible());
}

// Most values lie one step outside a limit: colours 0 to 31 and 0 to 15, rows 1 to 25, columns 1
// to 80, flag 0 or 1. Both place_cursor overloads appear, as each has its own check. Column 81 is
// refused although writing can leave the cursor there. The names become parts of test names, so
// they hold letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Ranges, ConsoleArgumentTest,
    ::testing::Values(BadCall{"Foreground32", [](Console& c) { c.set_colour(32, 0); }},
                      BadCall{"ForegroundNegative", [](Console& c) { c.set_colour(-1, 0); }},
                      BadCall{"Background16", [](Console& c) { c.set_colour(7, 16); }},
                      BadCall{"BackgroundNegative", [](Console& c) { c.set_colour(7, -1); }},
                      BadCall{"Row0", [](Console& c) { c.place_cursor(0, 1); }},
                      BadCall{"Row26", [](Console& c) { c.place_cursor(26, 1, 0); }},
                      BadCall{"Column0", [](Console& c) { c.place_cursor(1, 0, 0); }},
                      BadCall{"Column81", [](Console& c) { c.place_cursor(1, 81); }},
                      BadCall{"Visible2", [](Console& c) { c.place_cursor(1, 1, 2); }},
                      BadCall{"VisibleNegative", [](Console& c) { c.place_cursor(1, 1, -1); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConsoleBackgroundTest, Background8To15ShowsAsThatValueMinus8) {
  Console screen;
  screen.set_colour(7, 9);
  EXPECT_EQ(screen.attribute(), 0x17);
}

TEST(ConsoleTextTest, RepeatCharUsesTheFirstCharacterOnly) {
  EXPECT_EQ(repeat_char(0, " "), "");
  EXPECT_EQ(repeat_char(41, " "), std::string(41, ' '));
  EXPECT_EQ(repeat_char(3, "xyz"), "xxx");
}

// An empty text is refused even for count 0, where no character would be needed.
TEST(ConsoleTextTest, RepeatCharRefusesAnEmptyTextOrANegativeCount) {
  EXPECT_THROW(repeat_char(3, ""), RunTimeError);
  EXPECT_THROW(repeat_char(0, ""), RunTimeError);
  EXPECT_THROW(repeat_char(-1, "x"), RunTimeError);
}

TEST(ConsoleTextTest, CharFromCodeCoversAllBytes) {
  EXPECT_EQ(char_from_code(34), "\"");
  // The expected string is built with a length, since a literal "\0" converted to a string would
  // come out empty.
  EXPECT_EQ(char_from_code(0), std::string(1, '\0'));
  EXPECT_EQ(char_from_code(255), "\xFF");
  EXPECT_THROW(char_from_code(256), RunTimeError);
  EXPECT_THROW(char_from_code(-1), RunTimeError);
}

TEST(ConsoleTextTest, RaisedErrorNamesTheCallersLine) {
  // The 2 is the distance from this line to the repeat_char call; a line added or taken out
  // between them breaks the test. The default Where argument is made at the call, so it holds the
  // caller's line.
  const unsigned line = __LINE__ + 2;
  try {
    repeat_char(-1, "x");
  } catch (const RunTimeError& raised) {
    EXPECT_EQ(raised.where.line(), line);
    return;
  }
  FAIL();
}

TEST(ConsoleResetTest, ResetGivesAFreshProgramConsole) {
  console().set_colour(14, 1);
  console().place_cursor(9, 9, 1);
  console().put_text("x");
  // The console is global and would carry these settings into later tests in the same process.
  // Assigning a new one sets every member back, the attached output included.
  console() = Console{};
  EXPECT_EQ(console().cell(9, 9), Cell{});
  EXPECT_EQ(console().attribute(), 0x07);
  EXPECT_FALSE(console().cursor_visible());
  EXPECT_EQ(console().cursor_row(), 1);
}

}  // namespace
}  // namespace osplotm
