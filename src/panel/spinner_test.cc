/*
 * Steps the spinner over a freshly drawn panel and reads the cells back from the console's screen
 * model. The expected pictures are written out here a second time, so a change to the spinner's
 * own table shows up as a failure. One test follows state.spinner_phase, which counts from 1 to 4,
 * through the cycle; the other compares the rest of the screen before and after.
 */
#include "panel/spinner.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "console/console.h"
#include "panel/panel.h"
#include "state/program_state.h"
#include "support/panel_test_support.h"

namespace osplotm {
namespace {

using test::codes_at;

// The pictures as they must appear on rows 5 to 7 from column 33.
const std::array<std::array<std::string, 3>, 4> pictures = {{
    {"   |   ", "   |   ", "   |   "},
    {"     / ", "   /   ", " /     "},
    {"       ", "- - - -", "       "},
    {" \\     ", "   \\   ", "     \\ "},
}};

constexpr std::uint8_t yellow_on_blue = 0x1E;
constexpr std::uint8_t box = 0x17;

class SpinnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_start_state();
    draw_panel();
  }
  const Console& screen = console();
};

TEST_F(SpinnerTest, TurnsThroughTheFourPicturesAndStartsAgainAtTheFifthStep) {
  // Nine steps make two full rounds and the first step of a third, so the wrap from 4 to 1 is
  // passed twice.
  for (int step = 1; step <= 9; ++step) {
    // Steps 1 to 4 give phases 1 to 4, and step 5 gives (5 - 1) % 4 + 1 = 1.
    const int phase = (step - 1) % 4 + 1;
    ASSERT_EQ(state.spinner_phase, phase) << "before step " << step;
    spinner_step();
    for (int i = 0; i < 3; ++i) {
      const int row = 5 + i;
      EXPECT_EQ(codes_at(screen, row, 33, 39), pictures[phase - 1][i])
          << "step " << step << ", row " << row;
      for (int column = 33; column <= 39; ++column) {
        EXPECT_EQ(screen.cell(row, column).attribute, yellow_on_blue)
            << "step " << step << ", row " << row << ", column " << column;
      }
      // The box around the area keeps its plain blue cells.
      EXPECT_EQ(screen.cell(row, 32), (Cell{' ', box})) << "step " << step;
      EXPECT_EQ(screen.cell(row, 40), (Cell{' ', box})) << "step " << step;
    }
    EXPECT_EQ(state.spinner_phase, phase % 4 + 1) << "after step " << step;
    EXPECT_EQ(screen.attribute(), yellow_on_blue);
    EXPECT_FALSE(screen.cursor_visible());
  }
}

TEST_F(SpinnerTest, TouchesNothingOutsideItsArea) {
  // This has to be a copy: screen refers to the live console and changes with each step.
  const Console before = screen;
  for (int step = 1; step <= 4; ++step) spinner_step();
  for (int row = 1; row <= Console::rows; ++row) {
    for (int column = 1; column <= Console::columns; ++column) {
      const bool in_area = row >= 5 && row <= 7 && column >= 33 && column <= 39;
      if (!in_area) {
        EXPECT_EQ(screen.cell(row, column), before.cell(row, column))
            << "row " << row << ", column " << column;
      }
    }
  }
}

}  // namespace
}  // namespace osplotm
