/*
 * Checks the SVG text of panel_picture_svg, once as a whole against a golden file and otherwise by
 * finding exact fragments and counting pieces. The golden case draws on the program-wide console
 * and changes the global state; the others fill a Console of their own, so their expected
 * coordinates follow from the few cells they write.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "panel/chart.h"
#include "panel/panel.h"
#include "panel/spinner.h"
#include "state/program_state.h"
#include "support/panel_picture.h"
#include "support/panel_test_support.h"

namespace osplotm {
namespace {

// The search resumes one character after each hit, so overlapping occurrences count too.
std::size_t count_of(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
    ++count;
  }
  return count;
}

// The panel part way through a run: the second output file being written.
void show_a_run_in_progress() {
  set_start_state();
  draw_panel();
  state.chart_preset = 1;
  show_in_file_field("OSPLOT1.BBS");
  for (int line = 1; line <= 4; ++line) {
    spinner_step();
    if (line < 4) chart_step();  // the fourth line ends the screen
  }
  show_in_file_field("OSPLOT2.BBS");
  for (int line = 1; line <= 2; ++line) {
    spinner_step();
    chart_step();
  }
}

// The picture in the docs is itself the golden file, so a changed look of the panel fails here
// until that file is written afresh.
TEST(PanelPictureTest, MatchesThePictureInTheDocs) {
  show_a_run_in_progress();
  test::expect_golden(panel_picture_svg(console()), "docs/panel.svg");
}

TEST(PanelPictureTest, DrawsEachGlyphCentredInItsCellInItsColour) {
  Console screen;
  screen.set_colour(14, 0);
  screen.place_cursor(3, 5, 0);
  screen.put_text("A\xC9");
  const std::string svg = panel_picture_svg(screen);
  // Column 5 starts at x 36, row 3 at y 32; the baseline is 12 below.
  EXPECT_EQ(count_of(svg, "<text x=\"40.5\" y=\"44\">A</text>"), 1u) << svg;
  // Code 0xC9 is a double-line corner in CP437. It stands in column 6, so its centre is 45 + 4.5 =
  // 49.5.
  EXPECT_EQ(count_of(svg, "<text x=\"49.5\" y=\"44\">\u2554</text>"), 1u) << svg;
  EXPECT_EQ(count_of(svg, "<text "), 2u);
  EXPECT_EQ(count_of(svg, "<g fill=\"#ffff55\">"), 1u);
  EXPECT_EQ(count_of(svg, "<animate"), 0u);
}

TEST(PanelPictureTest, PaintsRunsOfBackgroundAsRectangles) {
  Console screen;
  screen.set_colour(7, 1);
  screen.place_cursor(2, 5, 0);
  screen.put_text("   ");
  // The cursor has moved on past the three blue blanks, so the red one falls in column 8, at x = 7
  // * 9 = 63.
  screen.set_colour(7, 4);
  screen.put_text(" ");
  const std::string svg = panel_picture_svg(screen);
  const std::size_t blue = svg.find(
      "<g fill=\"#0000aa\">\n<rect x=\"36\" y=\"16\" width=\"27\" "
      "height=\"16\"/>\n</g>");
  EXPECT_NE(blue, std::string::npos) << svg;
  EXPECT_NE(svg.find("<g fill=\"#aa0000\">\n<rect x=\"63\" y=\"16\" width=\"9\" height=\"16\"/>"),
            std::string::npos)
      << svg;
  EXPECT_EQ(count_of(svg, "<rect"), 3u) << "the page and the two runs";
  EXPECT_EQ(count_of(svg, "<text "), 0u) << "blanks draw no glyph";
}

TEST(PanelPictureTest, AnimatesBlinkingTextOnly) {
  Console screen;
  screen.set_colour(9, 0);
  screen.place_cursor(1, 1, 0);
  screen.put_text("S");
  // Colour 25 is 16 + 9: the same foreground as the S, so blinking alone puts the B in another
  // group.
  screen.set_colour(25, 0);
  screen.put_text("B");
  const std::string svg = panel_picture_svg(screen);
  const std::size_t animate = svg.find("<animate");
  ASSERT_NE(animate, std::string::npos);
  EXPECT_EQ(count_of(svg, "<animate"), 1u);
  // The last group opened before the animation is the blinking one, and the S must come ahead of
  // it.
  EXPECT_LT(svg.find("S</text>"), svg.rfind("<g ", animate)) << "the steady S is not animated";
  EXPECT_GT(svg.find("B</text>"), animate);
  // The text B</text> has 8 characters and a newline follows, so the closing tag is expected 9
  // further on.
  EXPECT_EQ(svg.find("</g>", animate), svg.find("B</text>") + 9) << "B closes the blinking group";
}

TEST(PanelPictureTest, EscapesTheCharactersThatXmlReserves) {
  Console screen;
  screen.place_cursor(1, 1, 0);
  screen.put_text("<&>");
  const std::string svg = panel_picture_svg(screen);
  EXPECT_NE(svg.find(">&lt;</text>"), std::string::npos);
  EXPECT_NE(svg.find(">&amp;</text>"), std::string::npos);
  EXPECT_NE(svg.find(">&gt;</text>"), std::string::npos);
  EXPECT_EQ(svg.find("><</text>"), std::string::npos);
}

}  // namespace
}  // namespace osplotm
