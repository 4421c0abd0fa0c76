// The panel as a user's terminal shows it: the console's renderer fed into a
// real terminal emulator, compared with the screen model cell by cell.
#include <gtest/gtest.h>

#include <string>

#include "cases/texts.h"
#include "console/console.h"
#include "console/console_output.h"
#include "console/console_renderer.h"
#include "doubles/recording_streams.h"
#include "panel/chart.h"
#include "panel/panel.h"
#include "panel/panel_fields.h"
#include "panel/spinner.h"
#include "state/program_state.h"
#include "support/installed.h"
#include "support/panel_test_support.h"
#include "support/screen_compare.h"
#include "support/vterm_screen.h"

namespace osplotm {
namespace {

constexpr std::uint32_t every_row = (1u << Console::rows) - 1;

class PanelOnATerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_start_state();
    draw_panel();
  }

  // Sends the terminal what changed in the model since the last call.
  void show(std::uint32_t rows) {
    std::string out;
    renderer.render(console(), rows, out);
    console().clear_changed_rows();
    terminal.feed(out);
  }

  ConsoleRenderer renderer;
  test::VTermScreen terminal;
};

TEST_F(PanelOnATerminalTest, ShowsTheGoldenPanelCellByCell) {
  // The model is the golden picture; the terminal must show exactly it.
  test::expect_golden(test::screen_picture(console()), "src/panel/testdata/panel.txt");
  show(every_row);
  EXPECT_TRUE(test::screens_match(console(), terminal));
  // A few cells read off the terminal itself, in the PC palette.
  EXPECT_EQ(terminal.row_text(2).substr(24, 30), test::texts::banner);
  EXPECT_EQ(terminal.foreground(2, 25), 10);
  EXPECT_EQ(terminal.glyph_utf8(4, 3), "\u2554");
  EXPECT_EQ(terminal.foreground(4, 3), 9);
  EXPECT_EQ(terminal.background(4, 3), 1);
  EXPECT_EQ(terminal.glyph_utf8(9, 44), "\u2591");
  EXPECT_EQ(terminal.foreground(9, 44), 1);
  EXPECT_EQ(terminal.background(9, 44), 0);
  EXPECT_FALSE(terminal.blink(6, 46)) << "the label is steady";
  EXPECT_TRUE(terminal.blink(7, 46)) << "the wait message blinks";
  EXPECT_FALSE(terminal.cursor_visible());
}

TEST_F(PanelOnATerminalTest, FollowsTheSpinnerTheChartAndTheFileNameStepByStep) {
  show(every_row);
  state.chart_preset = 1;
  place_cursor(file_field.row, file_field.column, 0);
  put_text("OSPLOT1.BBS");
  show(console().changed_rows());
  for (int line = 1; line <= 7; ++line) {
    spinner_step();
    chart_step();
    show(console().changed_rows());
    ASSERT_TRUE(test::screens_match(console(), terminal)) << "after line " << line;
  }
}

// The configuration and the first pass over the source come after the panel
// and draw nothing, so the panel must be on the terminal when draw_panel
// returns, not at the next refresh.
TEST(PanelShownAtOnce, TheTerminalHasTheWholePanelWhenDrawPanelReturns) {
  platform::RecordingStreams streams{true};
  ConsoleOutput output{streams};
  console() = Console{};
  {
    test::AttachedOutput attached(output);
    set_start_state();
    draw_panel();
  }

  test::VTermScreen terminal;
  terminal.feed(streams.written);
  EXPECT_TRUE(test::screens_match(console(), terminal));
}

}  // namespace
}  // namespace osplotm
