/*
 * Checks the drawn panel from several sides: against a stored picture, against a table of
 * rectangular blocks, and by the colour and cursor it leaves behind. The fixture resets the
 * program state and draws the panel on the program-wide console before each test. The block table
 * carries two tests that need each other: one compares each block with the screen, the other
 * proves that the blocks cover the screen without gap or overlap. The last test draws a second
 * time over a spoiled screen.
 */
#include "panel/panel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cases/texts.h"
#include "console/console.h"
#include "state/program_state.h"
#include "support/panel_test_support.h"

namespace osplotm {
namespace {

using test::codes_at;

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_start_state();
    draw_panel();
  }
  // A reference, not a copy: it is bound before SetUp draws, yet shows whatever is drawn later,
  // including a second draw_panel inside a test.
  const Console& screen = console();
};

TEST_F(PanelTest, MatchesTheGoldenPicture) {
  test::expect_golden(test::screen_picture(screen), "src/panel/testdata/panel.txt");
}

// A block of cells that all hold `text` (one character repeated over the
// block, or one text per row) in one attribute.
struct Block {
  const char* what;
  // Rows and columns count from 1, and both ends belong to the block.
  int row;
  int last_row;
  int column;
  int last_column;
  // Raw character codes as the screen holds them, one byte per cell, so "\xC9" is a single corner
  // cell and not UTF-8.
  std::string text;
  // Low four bits foreground, next three background, top bit blinking: 0x89 is foreground 9 on
  // background 0, blinking.
  std::uint8_t attribute;
};

constexpr std::uint8_t black = 0x07;         // light grey on black
constexpr std::uint8_t box = 0x17;           // light grey on blue
constexpr std::uint8_t frame = 0x19;         // light blue on blue
constexpr std::uint8_t shadow = 0x01;        // blue on black
constexpr std::uint8_t banner = 0x0A;        // light green on black
constexpr std::uint8_t label = 0x0D;         // light magenta on black, steady
constexpr std::uint8_t wait_message = 0x89;  // light blue on black, blinking

// Blank surroundings are listed too, so a stray character outside the pieces fails. Moving or
// resizing a piece means changing its neighbours as well: a first title one character longer would
// end in column 27, and the block after it would start at 28.
const std::vector<Block> panel_blocks = {
    {"row 1", 1, 1, 1, 80, " ", black},
    {"left of the banner", 2, 2, 1, 24, " ", black},
    {"banner with its quotes", 2, 2, 25, 54, test::texts::banner, banner},
    {"right of the banner", 2, 2, 55, 80, " ", black},
    {"row 3", 3, 3, 1, 80, " ", black},
    {"left of the box", 4, 9, 1, 1, " ", black},
    {"box's plain left column", 4, 8, 2, 2, " ", box},
    {"box's plain right column", 4, 8, 42, 42, " ", box},
    {"top-left corner", 4, 4, 3, 3, "\xC9", frame},
    {"top-right corner", 4, 4, 41, 41, "\xBB", frame},
    {"bottom-left corner", 8, 8, 3, 3, "\xC8", frame},
    {"bottom-right corner", 8, 8, 41, 41, "\xBC", frame},
    {"top edge", 4, 4, 4, 40, "\xCD", frame},
    {"bottom edge", 8, 8, 4, 40, "\xCD", frame},
    {"left side", 5, 7, 3, 3, "\xBA", frame},
    {"right side", 5, 7, 41, 41, "\xBA", frame},
    {"inside the frame, left of the titles", 5, 7, 4, 4, " ", box},
    {"first title line", 5, 5, 5, 26, "Ostraplot (Multi-File)", box},
    {"second title line", 6, 6, 5, 27, "Version 1.0  Revision A", box},
    {"third title line", 7, 7, 5, 30, "Kestrune Programming, Inc.", box},
    {"after the first title line", 5, 5, 27, 32, " ", box},
    {"after the second title line", 6, 6, 28, 32, " ", box},
    {"after the third title line", 7, 7, 31, 32, " ", box},
    {"spinner_area, plain blue", 5, 7, 33, 39, " ", box},
    {"between spinner_area and the frame", 5, 7, 40, 40, " ", box},
    {"black above the shadow", 4, 4, 43, 80, " ", black},
    {"shadow right of the box", 5, 8, 43, 44, "\xB0", shadow},
    {"black left of the shadow's row", 9, 9, 2, 3, " ", black},
    {"shadow below the box", 9, 9, 4, 44, "\xB0", shadow},
    {"right of the shadow's row", 9, 9, 45, 80, " ", black},
    {"right of the box on row 5", 5, 5, 45, 80, " ", black},
    {"before the label", 6, 6, 45, 45, " ", black},
    {"label, not blinking", 6, 6, 46, 63, test::texts::processing_label, label},
    {"file_field and beyond, black", 6, 6, 64, 80, " ", black},
    {"before the wait message", 7, 7, 45, 45, " ", black},
    {"wait message, blinking", 7, 7, 46, 69, test::texts::wait_message, wait_message},
    {"after the wait message", 7, 7, 70, 80, " ", black},
    {"right of the shadow on row 8", 8, 8, 45, 80, " ", black},
    {"rows 10 to 25, chart_area included", 10, 25, 1, 80, " ", black},
};

TEST_F(PanelTest, DrawsEveryPieceWhereAndHowItBelongs) {
  for (const Block& block : panel_blocks) {
    const int width = block.last_column - block.column + 1;
    const std::string expected =
        block.text.size() == 1 ? std::string(width, block.text[0]) : block.text;
    // A text of the wrong length is a mistake in the table, so the test stops here. The first
    // title runs from column 5 to 26, which is 22 cells for 22 characters.
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(width)) << block.what;
    for (int row = block.row; row <= block.last_row; ++row) {
      EXPECT_EQ(codes_at(screen, row, block.column, block.last_column), expected)
          << block.what << ", row " << row;
      for (int column = block.column; column <= block.last_column; ++column) {
        EXPECT_EQ(screen.cell(row, column).attribute, block.attribute)
            << block.what << ", row " << row << ", column " << column;
      }
    }
  }
}

TEST_F(PanelTest, CoversTheWholeScreenWithTheBlocksAbove) {
  // Keeps the table above honest: every cell is checked exactly once.
  int checked[Console::rows + 1][Console::columns + 1] = {};
  // Both indexes start at 1, which is why the array has one spare row and column. A count of 0
  // marks a gap in the table, 2 an overlap.
  for (const Block& block : panel_blocks) {
    for (int row = block.row; row <= block.last_row; ++row) {
      for (int column = block.column; column <= block.last_column; ++column) {
        ++checked[row][column];
      }
    }
  }
  for (int row = 1; row <= Console::rows; ++row) {
    for (int column = 1; column <= Console::columns; ++column) {
      EXPECT_EQ(checked[row][column], 1) << "row " << row << ", column " << column;
    }
  }
}

TEST_F(PanelTest, EndsInLightGreyOnBlackWithTheCursorHidden) {
  // Left by draw_panel's last set_colour, which comes after the blinking message; without it,
  // later text would inherit the blinking blue.
  EXPECT_EQ(screen.attribute(), 0x07);
  EXPECT_FALSE(screen.cursor_visible());
  // The wait message's line end left it here.
  EXPECT_EQ(screen.cursor_row(), 8);
  EXPECT_EQ(screen.cursor_column(), 1);
}

TEST_F(PanelTest, ClearsWhateverWasOnTheScreenBefore) {
  // Taken before the screen is spoiled, since `screen` follows the console.
  const std::string panel_picture = test::screen_picture(screen);
  set_colour(12, 4);
  for (int row = 1; row <= Console::rows; ++row) {
    place_cursor(row, 1, 0);
    // One short of the full width, so column 80 is not overwritten. No '#' occurs in the panel, so
    // one that survives the redraw shows up in the comparison.
    put_text(std::string(Console::columns - 1, '#'));
  }
  draw_panel();
  EXPECT_EQ(test::screen_picture(screen), panel_picture);
}

}  // namespace
}  // namespace osplotm
