#include "run/arguments.h"

namespace osplotm {
namespace {

constexpr std::string_view usage =
    "Usage: osplotm [--help | --version]\n"
    "       osplotm --check\n"
    "\n"
    "Splits the multi-screen display file that OSPLOTM.CFG names into one\n"
    "display file per screen, OSPLOT1.BBS, OSPLOT2.BBS, ..., while it shows\n"
    "a status panel. Run it without arguments in the directory that holds\n"
    "OSPLOTM.CFG.\n"
    "\n"
    "OSPLOTM.CFG, read from the current directory: pairs of lines, the path\n"
    "of the source display file, then the output directory; the last pair\n"
    "counts. Its lines, and those of the source, end in CR LF (an LF alone\n"
    "ends no line).\n"
    "\n"
    "Exit status:\n"
    "  0        the screens were written\n"
    "  1        OSPLOTM.CFG or the source file is missing (logged in OSPLOTM.ERR)\n"
    "  2        an argument it does not know\n"
    "  255      any other error, reported on one line\n"
    "  128 + n  ended by signal n (the lines written so far are kept)\n"
    "\n"
    "      --check    read OSPLOTM.CFG and the source as a run would, write\n"
    "                 nothing, print the files a run would write, its warnings\n"
    "                 and its error; status 0 when a run would succeed cleanly\n"
    "  -h, --help     show this help and end\n"
    "      --version  show the version and end\n"
    "\n"
    "For the whole story, see osplotm(1).\n";

CommandLineAnswer refused(std::string_view argument) {
  CommandLineAnswer answer;
  answer.run = false;
  answer.status = 2;
  answer.to_errors = "osplotm: unknown argument '";
  answer.to_errors += argument;
  answer.to_errors += "'; see 'osplotm --help'\n";
  return answer;
}

}  // namespace

std::string usage_text() {
  return std::string(usage);
}

// One argument at most: a second one, even a known one, is refused by name.
CommandLineAnswer answer_arguments(std::span<const std::string_view> arguments) {
  if (arguments.empty()) return {};
  if (arguments.size() > 1) return refused(arguments[1]);
  const std::string_view argument = arguments[0];
  CommandLineAnswer answer;
  answer.run = false;
  if (argument == "--help" || argument == "-h") {
    answer.to_output = usage_text();
  } else if (argument == "--check") {
    answer.check = true;
  } else if (argument == "--version") {
    answer.to_output = "osplotm " OSPLOTM_VERSION "\n";
  } else {
    return refused(argument);
  }
  return answer;
}

}  // namespace osplotm
