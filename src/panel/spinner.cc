#include "panel/spinner.h"

#include <array>
#include <string_view>

#include "console/console.h"
#include "panel/colours.h"
#include "panel/panel_fields.h"
#include "state/program_state.h"

namespace osplotm {
namespace {

// Each picture fills all 21 cells of spinner_area, one text of 7 characters
// per row, so nothing of the one before remains. In this order the line turns
// clockwise by an eighth of a circle per step.
using SpinnerPicture = std::array<std::string_view, 3>;
constexpr std::array<SpinnerPicture, 4> spinner_pictures = {{
    {"   |   ", "   |   ", "   |   "},
    {"     / ", "   /   ", " /     "},
    {"       ", "- - - -", "       "},
    {" \\     ", "   \\   ", "     \\ "},
}};

static_assert(spinner_area.last_row - spinner_area.row + 1 == SpinnerPicture{}.size());

constexpr bool pictures_fill_the_area() {
  for (const SpinnerPicture& picture : spinner_pictures) {
    for (std::string_view row : picture) {
      if (row.size() != static_cast<std::size_t>(spinner_area.width())) return false;
    }
  }
  return true;
}
static_assert(pictures_fill_the_area());

}  // namespace

void spinner_step() {
  set_colour(colour::yellow, colour::blue);
  const SpinnerPicture& picture = spinner_pictures[state.spinner_phase - 1];
  int row = spinner_area.row;
  for (std::string_view text : picture) {
    place_cursor(row++, spinner_area.column, 0);
    put_text(text);
  }
  state.spinner_phase = state.spinner_phase + 1;
  if (state.spinner_phase == 5) state.spinner_phase = 1;
}

}  // namespace osplotm
