// The screens of display files written out: as UTF-8 text with SGR
// colours for a pipe (less -R), and as one self-contained HTML page.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "show/display_screen.h"

namespace osplotm {

// A display file's screens and the name they are titled by.
struct FileScreens {
  std::string name;
  std::vector<DisplayScreen> screens;
};

// Each row as UTF-8 glyphs, the colours in SGR sequences ("\x1b[0;94;41m"),
// reset at the row's end; blanks on black at the end of a row and rows of
// them at the end of a screen left out; a form feed on a line of its own
// between two screens (also between two files).
std::string screens_as_text(std::span<const FileScreens> files);

// One HTML page, with nothing outside it: each screen an 80 x 25 grid of
// cells in the 16 PC colours, CP437 glyphs as Unicode, blinking by CSS
// (held still for a reader who asks for reduced motion), titled by its
// file and number.
std::string screens_as_html(std::span<const FileScreens> files);

// Bytes of a host name made fit for the page: valid UTF-8 kept, any other
// byte read as CP437; then & < > " ' escaped.
std::string html_escaped_name(std::string_view name);

// Whether the bytes are valid UTF-8 from `at`: the length of the sequence
// that starts there (2 to 4), 0 when none does.
std::size_t utf8_sequence_at(std::string_view bytes, std::size_t at);

}  // namespace osplotm
