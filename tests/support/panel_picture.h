// A picture of the screen for people to look at: the 80 x 25 cells of a
// Console as an SVG image, with their CP437 glyphs in the VGA text colours.
#pragma once

#include <string>

#include "console/console.h"

namespace osplotm {

// Cells of 9 x 16 pixels, as on a VGA text screen; blinking text is animated.
// The cursor is not drawn.
std::string panel_picture_svg(const Console& screen);

}  // namespace osplotm
