/*
 * Runs the bar chart on the in-memory console and reads the result back cell by cell. Each test
 * starts from a freshly drawn panel with preset 1; chart_step then draws a frame and moves to the
 * next preset. Bars are turned back into heights to compare the presets, and markers painted
 * beside the chart show any write outside its columns. The remaining tests cover the scale and
 * grid, the rest of the panel and a stored picture.
 */
#include "panel/chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "console/console.h"
#include "panel/panel.h"
#include "state/program_state.h"
#include "support/panel_test_support.h"

namespace osplotm {
namespace {

using test::codes_at;
using Heights = std::array<int, 11>;

// The first of each bar's three columns. These and the attributes below repeat the bars table in
// chart.cc, which is local to that file, so a change there has to be made here too.
constexpr std::array<int, 11> bar_columns = {9, 15, 21, 27, 33, 39, 45, 51, 57, 63, 69};
// The low four bits are the text colour and the high four the background, so 0x0A is light green
// on black.
constexpr std::array<std::uint8_t, 11> bar_attributes = {0x0A, 0x0B, 0x0C, 0x0E, 0x0F, 0x0A,
                                                         0x0B, 0x0C, 0x0E, 0x0F, 0x0A};
constexpr std::uint8_t white = 0x0F;
constexpr std::uint8_t light_blue = 0x09;
// Light grey on black, which the blank cells left of the two-digit labels keep because no frame
// writes them.
constexpr std::uint8_t black = 0x07;
constexpr char shade = '\xB0';

// Preset 1 as heights in rows: 22 minus each top row.
constexpr Heights preset_1_heights = {3, 8, 7, 1, 9, 2, 5, 7, 4, 6, 9};

// What no frame may write: column 7 and columns 74 to 80 of rows 12 to 22.
constexpr Cell marker{'#', 0x4C};

class ChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_start_state();
    draw_panel();
    state.chart_preset = 1;  // as the splitter sets it before its copy pass
  }

  void paint_markers() {
    // Colour 12 on 4 gives the attribute 0x4C of marker. The chart uses no such background, so
    // even a "#" rewritten in a chart colour would be noticed.
    set_colour(12, 4);
    for (int row = 12; row <= 22; ++row) {
      place_cursor(row, 7, 0);
      put_text("#");
      place_cursor(row, 74, 0);
      put_text("#######");
    }
  }

  // Only meaningful after paint_markers, since the panel itself has no markers there.
  void expect_markers_intact(int frame) {
    for (int row = 12; row <= 22; ++row) {
      EXPECT_EQ(screen.cell(row, 7), marker) << "frame " << frame << ", row " << row;
      for (int column = 74; column <= 80; ++column) {
        EXPECT_EQ(screen.cell(row, column), marker)
            << "frame " << frame << ", row " << row << ", column " << column;
      }
    }
  }

  // Each bar's height read off the screen: shades in its colour from row 21
  // up, light-blue grid dashes above them; -1 for a bar that is not that.
  Heights bar_heights() {
    Heights heights{};
    for (int k = 0; k < 11; ++k) {
      const int column = bar_columns[k];
      int row = 21;
      // Climbs from row 21 while all three cells are shades. For a top row of 19 it passes 21, 20
      // and 19 and stops at 18, which makes the height 21 - 18 = 3.
      while (row >= 12 && codes_at(screen, row, column, column + 2) == std::string(3, shade)) {
        for (int c = column; c < column + 3; ++c) {
          if (screen.cell(row, c).attribute != bar_attributes[k]) heights[k] = -1;
        }
        --row;
      }
      // Everything from there up to row 12 must be grid, so remains of a taller bar from the frame
      // before turn the height into -1.
      for (int above = row; above >= 12; --above) {
        for (int c = column; c < column + 3; ++c) {
          if (screen.cell(above, c) != Cell{'-', light_blue}) heights[k] = -1;
        }
      }
      // A -1 set above is kept; only a bar without a fault gets its height.
      if (heights[k] == 0) heights[k] = 21 - row;
    }
    return heights;
  }

  // A reference, so it shows each frame as soon as it is drawn.
  const Console& screen = console();
};

TEST_F(ChartTest, FirstFrameShowsPresetOne) {
  paint_markers();
  chart_step();
  const Heights heights = bar_heights();
  EXPECT_EQ(heights, preset_1_heights);
  EXPECT_EQ(heights[3], 1) << "bar 4: row 21 only, 10 %";
  EXPECT_EQ(heights[4], 9) << "bar 5: rows 13 to 21, 90 %";
  EXPECT_EQ(heights[10], 9) << "bar 11: rows 13 to 21, 90 %";
  expect_markers_intact(1);
  EXPECT_EQ(state.chart_preset, 2);
  // The last bar drawn is light green, and its colour stays set.
  EXPECT_EQ(screen.attribute(), 0x0A);
  EXPECT_FALSE(screen.cursor_visible());
}

TEST_F(ChartTest, EachPresetIsTheOneBeforeMovedLeftAndTheSixthFrameIsTheFirstAgain) {
  paint_markers();
  std::vector<Heights> frames;
  std::vector<std::string> pictures;
  for (int frame = 1; frame <= 6; ++frame) {
    chart_step();
    frames.push_back(bar_heights());
    pictures.push_back(test::screen_picture(screen));
    expect_markers_intact(frame);
    // Frames 1 to 4 lead to presets 2 to 5, frame 5 back to 1 and frame 6 to 2.
    EXPECT_EQ(state.chart_preset, frame % 5 + 1) << "after frame " << frame;
  }
  EXPECT_EQ(frames[0], preset_1_heights);
  // Stops at the fifth frame; the step to the sixth is the jump back, checked by the pictures
  // below.
  for (int frame = 1; frame < 5; ++frame) {
    Heights moved = frames[frame - 1];
    // The leftmost height goes to the right end: 3, 8, 7, ..., 9 becomes 8, 7, ..., 9, 3.
    std::rotate(moved.begin(), moved.begin() + 1, moved.end());
    EXPECT_EQ(frames[frame], moved) << "frame " << frame + 1;
  }
  EXPECT_EQ(pictures[5], pictures[0]);
}

TEST_F(ChartTest, DrawsTheScaleTheAxisAndTheGrid) {
  paint_markers();
  for (int frame = 1; frame <= 5; ++frame) {
    chart_step();
    // Row 12: "100%", the axis top and dashes only; no bar reaches it.
    EXPECT_EQ(codes_at(screen, 12, 3, 6), "100%");
    EXPECT_EQ(codes_at(screen, 12, 8, 8), "\xC2");
    EXPECT_EQ(codes_at(screen, 12, 9, 73), std::string(65, '-'));
    for (int row = 13; row <= 21; ++row) {
      const std::string label = std::to_string(10 * (22 - row)) + "%";
      EXPECT_EQ(codes_at(screen, row, 4, 6), label);
      EXPECT_EQ(screen.cell(row, 3), (Cell{' ', black})) << "row " << row;
      EXPECT_EQ(codes_at(screen, row, 8, 8), "\xC5") << "row " << row;
    }
    EXPECT_EQ(codes_at(screen, 22, 3, 6), "  0%");
    EXPECT_EQ(codes_at(screen, 22, 8, 73), "\xC0" + std::string(65, '\xC4'));
    for (int row = 12; row <= 22; ++row) {
      for (int column = 3; column <= 6; ++column) {
        // Blanks are skipped because those beside the shorter labels do not have the label colour.
        if (screen.cell(row, column).code != ' ') {
          EXPECT_EQ(screen.cell(row, column).attribute, white) << row << "," << column;
        }
      }
      EXPECT_EQ(screen.cell(row, 8).attribute, light_blue) << "row " << row;
    }
    for (int column = 9; column <= 73; ++column) {
      EXPECT_EQ(screen.cell(22, column).attribute, light_blue) << "column " << column;
    }
    // The plot between the bars holds nothing but grid.
    for (int row = 12; row <= 21; ++row) {
      for (int column = 9; column <= 73; ++column) {
        // Bars start every 6 columns from 9 and are 3 wide: column 17 gives 2 and is in a bar,
        // column 18 gives 3 and is grid.
        const bool in_bar = (column - 9) % 6 < 3;
        if (!in_bar) {
          EXPECT_EQ(screen.cell(row, column), (Cell{'-', light_blue}))
              << "frame " << frame << ", row " << row << ", column " << column;
        }
      }
    }
  }
  expect_markers_intact(5);
}

TEST_F(ChartTest, LeavesTheRestOfThePanelAlone) {
  // A copy, not a reference, so it keeps the panel as it was before the frames.
  const Console before = screen;
  for (int frame = 1; frame <= 5; ++frame) chart_step();
  for (int row = 1; row <= Console::rows; ++row) {
    for (int column = 1; column <= Console::columns; ++column) {
      // Column 7 counts as chart area here although no frame writes it; the marker tests watch
      // that column.
      const bool in_area = row >= 12 && row <= 22 && column >= 3 && column <= 73;
      if (!in_area) {
        EXPECT_EQ(screen.cell(row, column), before.cell(row, column))
            << "row " << row << ", column " << column;
      }
    }
  }
}

TEST_F(ChartTest, FirstFrameMatchesTheGoldenPicture) {
  chart_step();
  // Only rows 12 to 22 are compared, so changes to panel rows above or below leave the stored
  // picture valid.
  test::expect_golden(test::screen_picture(screen, 12, 22), "src/panel/testdata/chart_frame.txt");
}

}  // namespace
}  // namespace osplotm
