// The command line. The program takes no arguments: it answers a few
// options (--help, -h, --version and --check, and the host's own help options),
// wherever they stand, before it touches a file; --show and --html take
// the display files after them (see show_screens.h); any other argument (a
// board's event batch may pass a node number or a switch) is named in one
// warning line on standard error and the split runs as without it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace osplotm {

// --show and --html: the screens of display files, drawn or written out.
enum class ScreensWanted { none, show, html };

struct CommandLineAnswer {
  bool run = true;     // the split runs (after the warning, if any)
  bool check = false;  // --check: the plan, nothing written
  ScreensWanted screens = ScreensWanted::none;
  std::vector<std::string> files;  // for --show and --html
  int status = 0;                  // else the exit status, with
  std::string to_output;           // what goes to standard output
  std::string to_errors;           // and to standard error (for a run: the warning)
};

// The arguments after the program's name. The first answered option among
// them gives the answer, and nothing else is said; --show and --html take
// every argument after them as a file (at least one, else status 1 and a
// line on standard error); without any, the run, with a warning that names
// every argument.
CommandLineAnswer answer_arguments(std::span<const std::string_view> arguments);

// The usage that --help prints.
std::string usage_text();
// What --version prints: the version, the copyright and the licence.
std::string version_text();

}  // namespace osplotm
