// osplotm --show FILE... and osplotm --html FILE...: the screens of display
// files as callers see them (see show/display_screen.h), read through the
// host's file system as they lie on disk.
//
// --show on a terminal draws each screen through the console, as the panel
// is drawn (a smaller terminal shows the top-left part), and after each
// screen that ends at a @PAUSE@, and each but the last, shows a prompt on
// the bottom row and waits for a key: q, Q or Esc ends, any other key shows
// the next screen; an end signal (Ctrl-C) ends as it ends a run. The
// terminal is given back as after a run, the last screen left on it.
// --show to anything else writes the screens as UTF-8 text in colour;
// --html writes one HTML page.
#pragma once

#include <span>
#include <string>

#include "run/arguments.h"

namespace osplotm {

// The files are the arguments, a pattern with * or ? standing for the files
// it matches (see show/host_file.h). The exit status: 0, 1 when a pattern
// matches nothing or a file cannot be read (one line on standard error says
// which and why, and nothing is shown) or standard output takes the screens
// no more, or 128 + n after an end signal n.
int show_screens(ScreensWanted wanted, std::span<const std::string> arguments);

}  // namespace osplotm
